/*
 * Keeps a paint mask as RGBA bytes, draws strokes into it and shows it as an overlay on the
 * object's material. The mask is built on first use, from the source texture when that has pixels
 * and from the fill colour otherwise, so methods that touch pixels call mask() first. A stroke
 * updates the pixels and the counters' live counts together, while building and clearing have
 * every counter recount. Counters are held as raw pointers and are unlinked when the texture is
 * destroyed.
 */
#include "platform/paint/PaintableTexture.h"
#include "platform/data/Registry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/paint/ChannelCounter.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace eng {

Texture* PaintableTexture::mask() {
  if (!mask_) Build();
  return mask_.get();
}

void PaintableTexture::Build() {
  // Pixel indexing uses these clamped copies, so a later change to the public width or height
  // cannot put it out of step with the mask already built.
  width_ = std::clamp(width, 1, 4096);
  height_ = std::clamp(height, 1, 4096);
  if (width_ != width || height_ != height)
    Log::Error("PaintableTexture on " + gameObject()->name + ": size " + std::to_string(width) + "x" +
               std::to_string(height) + " is outside 1..4096; using " + std::to_string(width_) + "x" +
               std::to_string(height_));
  mask_ = std::make_shared<Texture>(width_, height_, fillColor);
  mask_->name = gameObject()->name + " (paint mask)";
  mask_->repeat = false;
  // The source must hold four bytes for each of its pixels, or the copy below would read past its
  // end.
  if (texture && texture->width() > 0 && texture->height() > 0 &&
      texture->pixels().size() >= static_cast<size_t>(texture->width()) * texture->height() * 4) {
    const auto& src = texture->pixels();
    auto& dst = mask_->pixels();
    const int sw = texture->width(), sh = texture->height();
    for (int y = 0; y < height_; ++y) {
      int sy = std::min(sh - 1, y * sh / height_);
      for (int x = 0; x < width_; ++x) {
        // Takes the nearest source texel without blending: a source 2 wide on a mask 4 wide gives
        // columns 0, 0, 1, 1.
        int sx = std::min(sw - 1, x * sw / width_);
        std::copy_n(&src[(static_cast<size_t>(sy) * sw + sx) * 4], 4, &dst[(static_cast<size_t>(y) * width_ + x) * 4]);
      }
    }
  }
  mask_->Apply();
  for (ChannelCounter* c : counters_) c->Recount();
}

void PaintableTexture::Awake() { mask(); }

void PaintableTexture::OnEnable() { AttachToRenderer(); }

void PaintableTexture::AttachToRenderer() {
  if (attached_) return;
  auto* r = GetComponent<MeshRenderer>();
  if (!r) return;
  // Set before the slot is checked, so a bad slot is reported once and not at each enable. A
  // missing renderer returns earlier and leaves it unset, so a later enable tries again.
  attached_ = true;
  if (materialSlot < 0 || materialSlot > 31) {
    Log::Error("PaintableTexture on " + gameObject()->name + ": materialSlot " + std::to_string(materialSlot) +
               " is outside 0..31; the mask is not drawn");
    return;
  }
  if (static_cast<int>(r->materials.size()) <= materialSlot) r->materials.resize(materialSlot + 1);
  std::shared_ptr<Material>& slot = r->materials[materialSlot];
  // The overlay goes on a clone, since other objects using the same material would otherwise show
  // this mask too.
  auto own = slot ? slot->Clone() : Material::Default()->Clone();
  own->overlayTexture = mask_ ? mask_ : (mask(), mask_);
  slot = own;
}

int PaintableTexture::Stroke(const PaintStroke& s) {
  if (!mask()) return 0;
  auto& pix = mask_->pixels();
  const int W = width_, H = height_;
  // Half a texel at least, which keeps the divisions by rx and ry away from zero. A NaN radius
  // passes through std::max and is caught by the check below.
  const float rx = std::max(s.radius.x * W, 0.5f), ry = std::max(s.radius.y * H, 0.5f);
  if (!std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(s.from.x) || !std::isfinite(s.from.y) ||
      !std::isfinite(s.to.x) || !std::isfinite(s.to.y))
    return 0;
  const float p0x = s.from.x * W, p0y = s.from.y * H, p1x = s.to.x * W, p1y = s.to.y * H;
  // The texels the stroke can reach, clipped to the mask. A stroke wholly off the texture leaves
  // an empty range and changes nothing.
  int x0 = std::max(0, static_cast<int>(std::floor(std::min(p0x, p1x) - rx)));
  int x1 = std::min(W - 1, static_cast<int>(std::ceil(std::max(p0x, p1x) + rx)));
  int y0 = std::max(0, static_cast<int>(std::floor(std::min(p0y, p1y) - ry)));
  int y1 = std::min(H - 1, static_cast<int>(std::ceil(std::max(p0y, p1y) + ry)));
  if (x0 > x1 || y0 > y1) return 0;

  // In units of the radius the brush is round and the stroke a capsule around segment A-B.
  const float ax = p0x / rx, ay = p0y / ry, abx = (p1x - p0x) / rx, aby = (p1y - p0y) / ry;
  const float len2 = abx * abx + aby * aby;
  const float hard = Mathf::Clamp01(s.hardness), op = Mathf::Clamp01(s.opacity);
  const float cr = Mathf::Clamp01(s.color.r) * 255, cg = Mathf::Clamp01(s.color.g) * 255,
              cb = Mathf::Clamp01(s.color.b) * 255, ca = Mathf::Clamp01(s.color.a) * 255;
  int cuts[8];
  const int nCuts = std::min<int>(8, static_cast<int>(counters_.size()));
  for (int i = 0; i < nCuts; ++i) cuts[i] = counters_[i]->cutoff();

  int changed = 0;
  int dx0 = W, dy0 = H, dx1 = -1, dy1 = -1;
  for (int y = y0; y <= y1; ++y) {
    // Measured from the texel's centre, hence the half.
    const float cy = (y + 0.5f) / ry - ay;
    uint8_t* row = &pix[static_cast<size_t>(y) * W * 4];
    for (int x = x0; x <= x1; ++x) {
      const float cx = (x + 0.5f) / rx - ax;
      // The position along A-B of the point nearest the texel. A dot has no length, so it takes 0
      // instead of dividing by zero; the clamp that follows gives a line its round ends.
      float t = len2 > 0 ? (cx * abx + cy * aby) / len2 : 0;
      t = t < 0 ? 0 : (t > 1 ? 1 : t);
      const float ex = cx - abx * t, ey = cy - aby * t;
      const float d2 = ex * ex + ey * ey;
      if (d2 >= 1) continue;
      float f = 1;
      if (hard < 1) {
        float d = std::sqrt(d2);
        if (d > hard) {
          // Full strength up to the hard share of the radius, then a smooth fall to 0 at the rim:
          // with hardness 0.6, a texel at 0.9 gets 0.25 from this line and about 0.16 after the
          // next.
          f = 1 - (d - hard) / (1 - hard);
          f = f * f * (3 - 2 * f);
        }
      }
      const float w = f * op;
      if (w <= 0) continue;
      uint8_t* px = row + x * 4;
      const int oldA = px[3];
      int r = px[0], g = px[1], b = px[2], a = oldA;
      if (s.mode == PaintBlendMode::Erase) {
        // Erasing lowers alpha alone and leaves the colour: 200 at weight 0.5 becomes 100.
        a = oldA - static_cast<int>(std::lround(oldA * w));
      } else {
        r += static_cast<int>(std::lround((cr - r) * w));
        g += static_cast<int>(std::lround((cg - g) * w));
        b += static_cast<int>(std::lround((cb - b) * w));
        a += static_cast<int>(std::lround((ca - a) * w));
      }
      // Texels whose bytes come out the same are not counted as changed: a difference of 4 at
      // weight 0.1 rounds to a step of 0.
      if (r == px[0] && g == px[1] && b == px[2] && a == oldA) continue;
      px[0] = static_cast<uint8_t>(r);
      px[1] = static_cast<uint8_t>(g);
      px[2] = static_cast<uint8_t>(b);
      px[3] = static_cast<uint8_t>(a);
      ++changed;
      // A counter moves only when alpha crosses its cutoff: from 120 to 130 with a cutoff of 127
      // adds 1, and the way back takes 1 off.
      if (a != oldA)
        for (int i = 0; i < nCuts; ++i) counters_[i]->live_ += (a > cuts[i]) - (oldA > cuts[i]);
      dx0 = std::min(dx0, x);
      dx1 = std::max(dx1, x);
      dy0 = std::min(dy0, y);
      dy1 = std::max(dy1, y);
    }
  }
  // More than eight counters on one texture: the rest are counted again (never seen in play).
  for (size_t i = nCuts; i < counters_.size() && changed; ++i) counters_[i]->live_ = static_cast<int>(CountAbove(counters_[i]->cutoff()));
  // The bounds are inclusive, hence the + 1. With nothing changed they are still inverted and must
  // not be used.
  if (changed) mask_->ApplyRegion(dx0, dy0, dx1 - dx0 + 1, dy1 - dy0 + 1);
  return changed;
}

// The recount is the one loop over whole textures; vectorised even where the build is -O2.
__attribute__((optimize("O3"))) long long PaintableTexture::CountAbove(int cut) {
  // No alpha byte exceeds 255, so the answer is 0 without a loop.
  if (!mask() || cut >= 255) return 0;
  const uint8_t* p = mask_->pixels().data();
  const size_t n = static_cast<size_t>(width_) * height_;
  // Whole pixels as words (little-endian: alpha in the top byte), counted in 32-bit blocks so
  // the loop widens into vector compares.
  const uint32_t limit = static_cast<uint32_t>(std::clamp(cut, -1, 254) + 1) << 24;
  long long count = 0;
  for (size_t start = 0; start < n; start += 65536) {
    const size_t end = std::min(n, start + 65536);
    uint32_t block = 0;
    for (size_t i = start; i < end; ++i) {
      uint32_t w;
      // Copying the bytes reads a word without relying on the buffer's alignment or breaking
      // aliasing rules.
      std::memcpy(&w, p + i * 4, 4);
      block += w >= limit ? 1u : 0u;
    }
    count += block;
  }
  return count;
}

void PaintableTexture::Clear(Color c) {
  if (!mask()) return;
  mask_->Fill(c);
  // The fill bypasses the stroke's bookkeeping, so the live counts have to be taken again.
  for (ChannelCounter* k : counters_) k->Recount();
}

void PaintableTexture::OnDestroy() {
  // Emptying the counters' references keeps them from reaching back into this list later, and lets
  // them attach to another texture.
  for (ChannelCounter* c : counters_) c->attached_ = Ref<PaintableTexture>();
  counters_.clear();
}

REGISTER_ENUM(PaintBlendMode, {{"Paint", PaintBlendMode::Paint}, {"Erase", PaintBlendMode::Erase}});

REGISTER_COMPONENT(PaintableTexture)
    .field("width", &PaintableTexture::width)
    .field("height", &PaintableTexture::height)
    .field("fillColor", &PaintableTexture::fillColor)
    .field("texture", &PaintableTexture::texture)
    .field("materialSlot", &PaintableTexture::materialSlot)
    .field("group", &PaintableTexture::group)
    .op("Clear", &PaintableTexture::Clear);

}  // namespace eng
