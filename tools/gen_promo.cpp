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
#include "tools/PromoArt.h"

namespace {

using namespace promoart;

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

bool Write(const std::string& path, const Img& im) {
  if (!eng::WritePng(path, im.w, im.h, im.px)) {
    std::fprintf(stderr, "gen_promo: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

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
