#pragma once
// A normal map's relief baked into a surface's colour, for a level drawn without normal maps (a
// CPU rasteriser's Medium): each texel is shaded by how its bent normal faces a light from the
// texture's top left, against a flat texel's share, so embossed patterns (wallpaper,
// tiles, planks) still show, fixed in the surface instead of following the lights.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace eng {

class Material;

namespace relief {
// Tangent-space direction of the baking light: from the texture's top left, 40 degrees off the
// surface's normal (lower and a wall's emboss shows more, but a floor's weave turns harsh).
inline const Vector3 kLight = Vector3{-0.4f, 0.8f, 1}.Normalized();
// The most a texel can be brightened (a normal facing the light). Baked colours are stored
// divided by it, so near-white textures keep their highlights in 8 bits; the surface's colour is
// multiplied by it when drawn.
inline const float kGain = 1 / kLight.z;
// The factor a texel of a normal map (as stored, 0..1 per channel) scales the colour by; 1 for
// a flat texel, more where the bump faces the light, less where it faces away (0 .. 1 / kLight.z).
float Shade(Color normalTexel, float normalScale);
// `albedo` (or white where null, at the normal map's size) shaded by `normalMap` and divided by
// kGain, into `out` (resized to the albedo's size, sampled like it).
void Bake(const Texture* albedo, const Texture& normalMap, float normalScale, Texture& out);
}  // namespace relief

// Baked textures by material textures, made on first use and again when either texture changes.
class NormalReliefCache {
 public:
  // The colour texture `m` is drawn with in place of its main texture and normal map; null when
  // it has no normal map.
  Texture* For(const Material& m);
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<Texture> albedo, normal;
    bool hasAlbedo = false;
    float scale = 1;
    uint32_t albedoVersion = 0, normalVersion = 0;
    std::shared_ptr<Texture> baked;
  };
  std::vector<Entry> entries_;
};

}  // namespace eng
