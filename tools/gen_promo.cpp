// Draws the cross-promotion pictures of our studio's made-up apps into assets/promo/ (a square
// icon, a wide banner and a landscape full-screen picture per app) and writes the catalogues
// that list them, and this game's own icon (assets/icon.png). The program serves that folder on 127.0.0.1 and replaces "{host}" in the
// catalogues with its address. The output is the same on every run.
//
//   gen_promo [output folder]      (default: the source tree's assets/promo)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>


#include "platform/render/Font.h"
#include "platform/render/Renderer.h"
#include "platform/storage/AtomicFile.h"

namespace {

struct App {
  const char* title;
  const char* id;
  const char* tagline;
  float r, g, b;  // main colour
  int symbol;     // 0 ring, 1 diamond, 2 drop, 3 stripes
};

const App kApps[] = {
    {"Tidy Tiles", "com.vostrel.tidytiles", "Lay every tile just right", 0.16f, 0.55f, 0.85f, 3},
    {"Paint Pals", "com.vostrel.paintpals", "Colour the whole town", 0.90f, 0.38f, 0.22f, 0},
    {"Wash Wizard", "com.vostrel.washwizard", "Make it sparkle", 0.20f, 0.70f, 0.55f, 2},
    {"Garden Fixer", "com.vostrel.gardenfixer", "Grow a dream garden", 0.55f, 0.40f, 0.80f, 1},
};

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
};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

void Background(Img& im, const App& a) {
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      float t = static_cast<float>(y) / im.h, s = static_cast<float>(x) / im.w;
      float k = 0.75f + 0.35f * (1 - t) - 0.1f * s;
      uint8_t* p = &im.px[(static_cast<size_t>(y) * im.w + x) * 4];
      p[0] = static_cast<uint8_t>(Clamp01(a.r * k) * 255);
      p[1] = static_cast<uint8_t>(Clamp01(a.g * k) * 255);
      p[2] = static_cast<uint8_t>(Clamp01(a.b * k) * 255);
      p[3] = 255;
    }
}

// The app's mark, centred at (cx, cy) with radius rad, in white.
void Symbol(Img& im, const App& a, float cx, float cy, float rad) {
  for (int y = static_cast<int>(cy - rad - 2); y <= cy + rad + 2; ++y)
    for (int x = static_cast<int>(cx - rad - 2); x <= cx + rad + 2; ++x) {
      float dx = (x + 0.5f - cx) / rad, dy = (y + 0.5f - cy) / rad;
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

// Text in white, its baseline starting at (x, baseline).
void Label(Img& im, const std::string& text, int px, float x, float baseline) {
  auto font = eng::Font::DefaultStyled(true, false);
  eng::Texture* atlas = font->atlas();
  for (char c : text) {
    const eng::GlyphInfo& g = font->Glyph(static_cast<unsigned char>(c), px);
    atlas = font->atlas();
    for (int gy = 0; gy < g.h; ++gy)
      for (int gx = 0; gx < g.w; ++gx) {
        eng::Color col = atlas->GetPixel(g.x + gx, g.y + gy);
        float cov = col.a;
        int ix = static_cast<int>(x + g.left) + gx;
        int iy = static_cast<int>(baseline - g.top) + (g.h - 1 - gy);
        im.Blend(ix, iy, 1, 1, 1, cov);
      }
    x += g.advance;
  }
}

float Width(const std::string& text, int px) {
  auto font = eng::Font::DefaultStyled(true, false);
  float w = 0;
  for (char c : text) w += font->Advance(static_cast<unsigned char>(c), px);
  return w;
}

bool Write(const std::string& path, const Img& im) {
  if (!eng::WritePng(path, im.w, im.h, im.px)) {
    std::fprintf(stderr, "gen_promo: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

std::string Short(const App& a) { return std::string(a.id).substr(std::string("com.vostrel.").size()); }

bool Catalogue(const std::string& path, const char* picture) {
  std::string j = "{\n  \"Version\": 1,\n  \"AppsList-Android\": [\n";
  for (size_t i = 0; i < std::size(kApps); ++i) {
    const App& a = kApps[i];
    j += std::string("    {\"AppTitle\": \"") + a.title + "\", \"IconUrl\": \"{host}/" + picture + "_" + Short(a) +
         ".png\", \"Id\": \"" + a.id + "\"}" + (i + 1 < std::size(kApps) ? ",\n" : "\n");
  }
  j += "  ],\n  \"AppsList-iOS\": []\n}\n";
  auto st = eng::AtomicFile::WriteAll(path, j);
  if (!st) std::fprintf(stderr, "gen_promo: %s\n", st.error().c_str());
  return static_cast<bool>(st);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : std::string(VOSTREL_SOURCE_DIR) + "/assets/promo";
  bool ok = true;
  for (const App& a : kApps) {
    Img icon(256, 256);
    Background(icon, a);
    Symbol(icon, a, 128, 128, 84);
    ok &= Write(out + "/icon_" + Short(a) + ".png", icon);

    Img banner(640, 100);
    Background(banner, a);
    Symbol(banner, a, 52, 50, 34);
    Label(banner, a.title, 40, 104, 48);
    Label(banner, a.tagline, 22, 106, 82);
    std::string play = "PLAY";
    Label(banner, play, 28, 640 - 24 - Width(play, 28), 60);
    ok &= Write(out + "/banner_" + Short(a) + ".png", banner);

    Img full(640, 360);
    Background(full, a);
    Symbol(full, a, 320, 140, 90);
    Label(full, a.title, 52, 320 - Width(a.title, 52) / 2, 290);
    Label(full, a.tagline, 26, 320 - Width(a.tagline, 26) / 2, 332);
    ok &= Write(out + "/full_" + Short(a) + ".png", full);
  }
  {
    // This game's own icon, which the app-open panel shows beside its name (asset "icon").
    const App self{"Vostrel", "com.vostrel.vostrel", "", 0.95f, 0.62f, 0.18f, 0};
    Img icon(256, 256);
    Background(icon, self);
    Label(icon, "V", 170, 128 - Width("V", 170) / 2, 188);
    ok &= Write(out + "/../icon.png", icon);
  }
  ok &= Catalogue(out + "/Icons.json", "icon");
  ok &= Catalogue(out + "/Banners.json", "banner");
  ok &= Catalogue(out + "/FullScreen.json", "full");
  return ok ? 0 : 1;
}
