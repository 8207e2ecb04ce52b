#pragma once
// What the promotion generators share (gen_promo's pictures, gen_videos' videos): our studio's
// made-up apps, an RGBA picture to draw into, each app's mark and text in the engine's font.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Texture.h"

namespace promoart {

struct App {
  const char* title;
  const char* id;
  const char* tagline;
  float r, g, b;   // main colour
  int symbol;      // 0 ring, 1 diamond, 2 drop, 3 checker
  float tuneRoot;  // Hz of the video tune's first note
};

inline const App kApps[] = {
    {"Tidy Tiles", "com.vostrel.tidytiles", "Lay every tile just right", 0.16f, 0.55f, 0.85f, 3, 392.0f},
    {"Paint Pals", "com.vostrel.paintpals", "Colour the whole town", 0.90f, 0.38f, 0.22f, 0, 440.0f},
    {"Wash Wizard", "com.vostrel.washwizard", "Make it sparkle", 0.20f, 0.70f, 0.55f, 2, 523.25f},
    {"Garden Fixer", "com.vostrel.gardenfixer", "Grow a dream garden", 0.55f, 0.40f, 0.80f, 1, 349.23f},
};

// "tidytiles" for "com.vostrel.tidytiles": the file names' part.
inline std::string Short(const App& a) { return std::string(a.id).substr(std::string("com.vostrel.").size()); }

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

struct Img {
  int w, h;
  std::vector<uint8_t> px;  // RGBA, row 0 on top
  Img(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 4, 255) {}
  void Blend(int x, int y, float r, float g, float b, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    a = std::min(a, 1.0f);
    p[0] = static_cast<uint8_t>(p[0] * (1 - a) + r * 255 * a);
    p[1] = static_cast<uint8_t>(p[1] * (1 - a) + g * 255 * a);
    p[2] = static_cast<uint8_t>(p[2] * (1 - a) + b * 255 * a);
  }
  // Bottom row first, as the video writer takes it.
  std::vector<uint8_t> Flipped() const {
    std::vector<uint8_t> out(px.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::copy_n(&px[y * row], row, &out[(h - 1 - y) * row]);
    return out;
  }
};

// The app's mark in white, centred at (cx, cy) with radius rad, turned by `turn` (radians).
inline void Symbol(Img& im, const App& a, float cx, float cy, float rad, float turn = 0) {
  const float cs = std::cos(turn), sn = std::sin(turn);
  for (int y = static_cast<int>(cy - rad * 1.5f); y <= cy + rad * 1.5f; ++y)
    for (int x = static_cast<int>(cx - rad * 1.5f); x <= cx + rad * 1.5f; ++x) {
      float ux = (x + 0.5f - cx) / rad, uy = (y + 0.5f - cy) / rad;
      float dx = ux * cs - uy * sn, dy = ux * sn + uy * cs;
      float d = std::sqrt(dx * dx + dy * dy), cov = 0;
      float aa = 1.5f / rad;
      switch (a.symbol) {
        case 0: cov = Clamp01((0.18f - std::fabs(d - 0.72f)) / aa); break;
        case 1: cov = Clamp01((0.9f - (std::fabs(dx) + std::fabs(dy))) / aa); break;
        case 2: {
          float yy = dy - 0.2f;
          float body = Clamp01((0.62f - std::sqrt(dx * dx + yy * yy)) / aa);
          float tip = (dy < 0.2f && dy > -0.95f && std::fabs(dx) < (dy + 0.95f) * 0.55f) ? 1.0f : 0.0f;
          cov = std::max(body, tip);
          break;
        }
        default: {
          bool in = std::fabs(dx) < 0.85f && std::fabs(dy) < 0.85f;
          int cell = static_cast<int>(std::floor((dx + 0.85f) / 0.57f)) + static_cast<int>(std::floor((dy + 0.85f) / 0.57f));
          cov = in && (cell % 2 == 0) ? 1.0f : (in ? 0.35f : 0.0f);
        }
      }
      im.Blend(x, y, 1, 1, 1, cov);
    }
}

inline float Width(const std::string& text, int px) {
  auto font = eng::Font::DefaultStyled(true, false);
  float w = 0;
  for (char c : text) w += font->Advance(static_cast<unsigned char>(c), px);
  return w;
}

// Text at `alpha` in colour (r, g, b), its baseline starting at (x, baseline).
inline void Label(Img& im, const std::string& text, int px, float x, float baseline, float alpha = 1, float r = 1,
                  float g = 1, float b = 1) {
  if (px < 4 || alpha <= 0) return;
  auto font = eng::Font::DefaultStyled(true, false);
  for (char c : text) {
    const eng::GlyphInfo& gl = font->Glyph(static_cast<unsigned char>(c), px);
    eng::Texture* atlas = font->atlas();
    for (int gy = 0; gy < gl.h; ++gy)
      for (int gx = 0; gx < gl.w; ++gx) {
        float cov = atlas->GetPixel(gl.x + gx, gl.y + gy).a * alpha;
        im.Blend(static_cast<int>(x + gl.left) + gx, static_cast<int>(baseline - gl.top) + (gl.h - 1 - gy), r, g, b, cov);
      }
    x += gl.advance;
  }
}

}  // namespace promoart
