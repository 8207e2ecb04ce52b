#pragma once
// Draws the mesh of the object's MeshFilter: sub-mesh i with material slot i (the last slot
// repeats when there are fewer materials than sub-meshes; an empty list draws the mesh's own
// materials when it came from a model file, else the default grey).
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace eng {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class MeshRenderer : public Component {
  VOSTREL_COMPONENT(MeshRenderer)

  // One material per sub-mesh. Scene data names assets or writes materials inline.
  std::vector<std::shared_ptr<Material>> materials;
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;

  // Slot 0 (nullptr when the list is empty).
  Material* material() const { return materials.empty() ? nullptr : materials[0].get(); }
  std::shared_ptr<Material> sharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }
  // Replaces slot 0 (adds it to an empty list).
  void SetMaterial(std::shared_ptr<Material> m);
  // The material drawn for sub-mesh `i` (never nullptr).
  Material* MaterialFor(int submesh) const;
  bool castsShadows() const { return shadowCastingMode != ShadowCastingMode::Off; }

  // Renderers enabled in the hierarchy, in the order they were enabled (the renderer walks it).
  static const std::vector<MeshRenderer*>& all();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace eng
