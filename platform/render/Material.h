#pragma once
// How a surface looks: a shader kind, a colour, a texture and a few lighting knobs. Materials are
// data assets (assets/data/*.json with "type": "Material"), inline objects in a renderer's
// material list, or made in code. Renderers share them; Clone() gives a private copy to edit.
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/data/Asset.h"
#include "platform/render/Texture.h"

namespace eng {

// Opaque draws first; Cutout drops texels under alphaCutoff; Transparent blends, back to front.
enum class MaterialRenderMode { Opaque, Cutout, Transparent };

class Material : public Asset {
  VOSTREL_ASSET(Material)

  // "Standard" (lit by the scene's lights) or "Unlit"; an unknown name draws as "Standard".
  std::string shader = "Standard";
  Color color = Color::white();
  std::shared_ptr<Texture> mainTexture;  // nullptr: plain colour
  Vector2 mainTextureScale{1, 1};
  Vector2 mainTextureOffset{0, 0};
  // Tangent-space normal map (green towards the image's top), with mainTexture's scale and
  // offset; needs mesh tangents (made on upload when the mesh has none). nullptr: flat.
  std::shared_ptr<Texture> normalMap;
  float normalScale = 1;  // strength of the map's tilt
  Color emissionColor = Color::black();  // added after lighting
  MaterialRenderMode renderMode = MaterialRenderMode::Opaque;
  float alphaCutoff = 0.5f;
  float smoothness = 0.2f;  // 0 matte .. 1 glossy highlight
  bool doubleSided = false;
  // A layer drawn over the surface by its own alpha, in the mesh's texture coordinates (not moved
  // by mainTextureScale/Offset): paint and dirt masks that code changes at run time.
  std::shared_ptr<Texture> overlayTexture;

  // True for the "Unlit" shader kind.
  bool unlit() const { return shader == "Unlit"; }
  // A copy that can be changed without touching the renderers sharing this one.
  std::shared_ptr<Material> Clone() const;
  // The grey material drawn for empty slots (shared).
  static std::shared_ptr<Material> Default();
  // A fresh material of one colour (and shader kind).
  static std::shared_ptr<Material> FromColor(Color c, const std::string& shader = "Standard");
};

}  // namespace eng
