#pragma once
// Base of every loadable asset (textures, sprites, meshes, audio clips, data assets, templates).
// Assets are not scene objects: the asset database owns the ones it loads for the whole run;
// assets made at run time are held by shared_ptr.
#include <string>

namespace eng {

class Asset {
 public:
  virtual ~Asset() = default;
  std::string name;  // file name without folder and extension
  std::string path;  // path below assets/, with extension ("" when made at run time)
  virtual const char* AssetKind() const { return "Asset"; }
};

}  // namespace eng

// In a data asset's class body: the kind name (registered with REGISTER_ASSET in
// the .cpp, platform/data/Registry.h). Leaves the access public.
#define VOSTREL_ASSET(Name)                                       \
 public:                                                          \
  static constexpr const char* kTypeName = #Name;                 \
  const char* AssetKind() const override { return #Name; }

