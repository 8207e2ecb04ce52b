/*
 * Bakes the shading of a normal map into a colour texture and caches the results. The cache looks
 * up an entry by the identity of both textures and the normal scale, bakes when the entry is new
 * or a texture's version has moved on, and returns the entry's texture. Baking shades texel by
 * texel and stores the colour divided by kGain, which drawing has to multiply back.
 */
#include "platform/render/NormalRelief.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Material.h"

namespace eng {

namespace relief {

// A flat texel decodes to (0, 0, 1), so its light is kLight.z and the division gives exactly 1.
// The 0.05 floor on z also keeps the vector from having zero length when it is normalised.
float Shade(Color t, float normalScale) {
  // The surface shader's bent normal: stored 0..1 to -1..1, tilt scaled, z kept off zero.
  Vector3 n{(t.r * 2 - 1) * normalScale, (t.g * 2 - 1) * normalScale, std::max(t.b * 2 - 1, 0.05f)};
  n = n.Normalized();
  float lit = std::max(Vector3::Dot(n, kLight), 0.0f);
  return lit / kLight.z;
}

void Bake(const Texture* albedo, const Texture& normalMap, float normalScale, Texture& out) {
  const int nw = normalMap.width(), nh = normalMap.height();
  const int w = albedo && albedo->width() > 0 ? albedo->width() : nw;
  const int h = albedo && albedo->height() > 0 ? albedo->height() : nh;
  if (out.width() != w || out.height() != h) out.Resize(w, h);
  std::vector<uint8_t>& px = out.pixels();
  // An albedo that has a size but too few pixels still sets the output size, but is baked as
  // white. The size_t casts keep the products from overflowing int.
  const bool haveAlbedo = albedo && albedo->width() == w && albedo->height() == h &&
                          albedo->pixels().size() >= static_cast<size_t>(w) * h * 4;
  const bool haveNormal = nw > 0 && nh > 0 && normalMap.pixels().size() >= static_cast<size_t>(nw) * nh * 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = (static_cast<size_t>(y) * w + x) * 4;
      uint8_t c[4] = {255, 255, 255, 255};
      if (haveAlbedo) std::copy_n(&albedo->pixels()[i], 4, c);
      float k = 1;
      // For a map 2 texels wide and an output 4 wide, x = 1 gives 1.5 * 2 / 4 = 0.75, texel 0, and
      // x = 2 gives 1.25, texel 1. The min guards against rounding past the last texel.
      if (haveNormal) {
        // Texel centres map across sizes: the normal map may be smaller or larger.
        const int sx = std::min(nw - 1, static_cast<int>((x + 0.5f) * nw / w));
        const int sy = std::min(nh - 1, static_cast<int>((y + 0.5f) * nh / h));
        const uint8_t* n = &normalMap.pixels()[(static_cast<size_t>(sy) * nw + sx) * 4];
        k = Shade(Color(n[0] / 255.0f, n[1] / 255.0f, n[2] / 255.0f, 1), normalScale);
      }
      // kGain is about 1.34, so a flat white texel is stored as 190 and one facing the light as
      // 255. Alpha is copied unshaded.
      k /= kGain;
      for (int ch = 0; ch < 3; ++ch) px[i + ch] = static_cast<uint8_t>(std::min(255.0f, c[ch] * k + 0.5f));
      px[i + 3] = c[3];
    }
  const Texture& like = haveAlbedo ? *albedo : normalMap;
  out.mipmaps = like.mipmaps;
  out.repeat = like.repeat;
  out.filterPoint = like.filterPoint;
  out.Apply();
}

}  // namespace relief

namespace {
// Compares ownership rather than addresses, so an expired entry cannot match a new texture that
// happens to reuse the old one's memory.
template <class T>
bool Same(const std::weak_ptr<T>& a, const std::shared_ptr<T>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}
}  // namespace

// The returned texture belongs to its cache entry. It stays valid until a later call that adds an
// entry finds one of the source textures gone and drops the bake. A changed normalScale makes
// another entry instead of rebaking this one.
Texture* NormalReliefCache::For(const Material& m) {
  if (!m.normalMap) return nullptr;
  const bool hasAlbedo = m.mainTexture != nullptr;
  Entry* e = nullptr;
  for (Entry& x : entries_)
    if (x.hasAlbedo == hasAlbedo && x.scale == m.normalScale && Same(x.normal, m.normalMap) &&
        (!hasAlbedo || Same(x.albedo, m.mainTexture))) {
      e = &x;
      break;
    }
  // Forces the first bake: a new entry's versions start at 0 and could otherwise equal the
  // textures' own.
  bool stale = false;
  if (!e) {
    // New pair: drop the bakes of textures that are gone first.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& x) { return x.normal.expired() || (x.hasAlbedo && x.albedo.expired()); }),
                   entries_.end());
    e = &entries_.emplace_back();
    e->albedo = m.mainTexture;
    e->normal = m.normalMap;
    e->hasAlbedo = hasAlbedo;
    e->scale = m.normalScale;
    e->baked = std::make_shared<Texture>();
    e->baked->name = (hasAlbedo ? m.mainTexture->name : std::string("white")) + " relief";
    stale = true;
  }
  const uint32_t av = hasAlbedo ? m.mainTexture->version : 0;
  if (stale || e->albedoVersion != av || e->normalVersion != m.normalMap->version) {
    relief::Bake(m.mainTexture.get(), *m.normalMap, m.normalScale, *e->baked);
    e->albedoVersion = av;
    e->normalVersion = m.normalMap->version;
  }
  return e->baked.get();
}

}  // namespace eng
