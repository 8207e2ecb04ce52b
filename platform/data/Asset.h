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
