#include "platform/render/Volume.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EnabledList.h"
#include "platform/core/InsertionSort.h"
#include "platform/data/Registry.h"

namespace eng {

namespace {

EnabledList<Volume>& Enabled() {
  static EnabledList<Volume>& v = *new EnabledList<Volume>();  // never destroyed: see Engine::Shutdown
  return v;
}

// Scene data may hold anything: out-of-range values are clamped, non-finite ones give `def`.
float Clean(float v, float lo, float hi, float def) { return std::isfinite(v) ? std::clamp(v, lo, hi) : def; }

struct Look {
  float exposure = 0, contrast = 0, saturation = 0;
  float filter[3] = {1, 1, 1};
};

}  // namespace

Color ColorGrade::Apply(Color c) const {
  return {m[0] * c.r + m[3] * c.g + m[6] * c.b + offset[0], m[1] * c.r + m[4] * c.g + m[7] * c.b + offset[1],
          m[2] * c.r + m[5] * c.g + m[8] * c.b + offset[2], c.a};
}

const std::vector<Volume*>& Volume::all() { return Enabled().items(); }

ColorGrade Volume::Blended() {
  // Parameters blend (each volume pulls the running values towards its own by its weight), and
  // the grade is built from the result, as a volume stack does.
  Look look;
  static std::vector<Volume*> vols;  // kept: a frame allocates nothing
  vols.clear();
  for (Volume* v : Enabled().items())
    if (v && v->isGlobal) vols.push_back(v);
  InsertionSort(vols.begin(), vols.end(), [](Volume* a, Volume* b) { return a->priority < b->priority; });
  for (Volume* v : vols) {
    float w = Clean(v->weight, 0, 1, 0);
    if (w <= 0) continue;
    auto mix = [w](float a, float b) { return a + (b - a) * w; };
    look.exposure = mix(look.exposure, Clean(v->postExposure, -10, 10, 0));
    look.contrast = mix(look.contrast, Clean(v->contrast, -100, 100, 0));
    look.saturation = mix(look.saturation, Clean(v->saturation, -100, 100, 0));
    const float f[3] = {v->colorFilter.r, v->colorFilter.g, v->colorFilter.b};
    for (int i = 0; i < 3; ++i) look.filter[i] = mix(look.filter[i], Clean(f[i], 0, 16, 1));
  }
  // out = S * (K * (E * F * c - mid) + mid): exposure and filter scale each channel, contrast
  // scales about mid grey, saturation mixes with the luma (rows of S sum to 1, so it keeps grey).
  const float e = std::exp2(look.exposure), k = 1 + look.contrast / 100, s = 1 + look.saturation / 100;
  const float luma[3] = {0.2126f, 0.7152f, 0.0722f};
  const float mid = 0.5f;
  ColorGrade g;
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) {
      float sat = (1 - s) * luma[col] + (row == col ? s : 0);
      g.m[col * 3 + row] = sat * k * e * look.filter[col];
    }
  for (int i = 0; i < 3; ++i) g.offset[i] = mid * (1 - k);
  return g;
}

void Volume::OnEnable() { Enabled().Add(this); }
void Volume::OnDisable() { Enabled().Remove(this); }
void Volume::OnDestroy() { Enabled().Remove(this); }

REGISTER_COMPONENT(Volume)
    .field("weight", &Volume::weight)
    .field("priority", &Volume::priority)
    .field("isGlobal", &Volume::isGlobal)
    .field("postExposure", &Volume::postExposure)
    .field("colorFilter", &Volume::colorFilter)
    .field("contrast", &Volume::contrast)
    .field("saturation", &Volume::saturation);

}  // namespace eng
