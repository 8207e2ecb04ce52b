// Makes the short promotional videos of our studio's made-up apps (the ones of the promo
// catalogue, same ids) through the engine's MP4 writer on libav: 3 s at 30 fps with a little
// tune, once at 1280x720 (the full-screen placement) and once at 256x144 (tests, small
// placements), and the video catalogues that list them ("{host}" is replaced by the address the
// program serves assets/promo at). The output is the same on every run.
//
//   gen_videos [output folder]      (default: the source tree's assets/promo)
//   gen_videos --frame VIDEO N PNG  (writes picture N of VIDEO, decoded as the player does)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Renderer.h"
#include "platform/storage/AtomicFile.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoWriter.h"
#include "tools/PromoArt.h"

namespace {

using namespace promoart;

constexpr int kFps = 30;
constexpr int kFrames = 90;
constexpr int kRate = 44100;

float Smooth(float t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}

void Background(Img& im, const App& a, float t) {
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      float v = static_cast<float>(y) / im.h, s = static_cast<float>(x) / im.w;
      // A slow light sweep across the picture.
      float sweep = 0.12f * std::exp(-std::pow((s - (t * 0.6f - 0.1f)) * 5.0f, 2.0f));
      float k = 0.72f + 0.35f * (1 - v) - 0.1f * s + sweep;
      uint8_t* p = &im.px[(static_cast<size_t>(y) * im.w + x) * 4];
      p[0] = static_cast<uint8_t>(Clamp01(a.r * k) * 255);
      p[1] = static_cast<uint8_t>(Clamp01(a.g * k) * 255);
      p[2] = static_cast<uint8_t>(Clamp01(a.b * k) * 255);
      p[3] = 255;
    }
}

void Button(Img& im, float cx, float cy, float w, float h, float alpha) {
  for (int y = static_cast<int>(cy - h / 2); y < cy + h / 2; ++y)
    for (int x = static_cast<int>(cx - w / 2); x < cx + w / 2; ++x) {
      float rx = std::max(0.0f, std::fabs(x + 0.5f - cx) - (w / 2 - h / 2));
      float ry = y + 0.5f - cy;
      float cov = Clamp01((h / 2 - std::sqrt(rx * rx + ry * ry)) / 1.5f);
      im.Blend(x, y, 1, 0.84f, 0.2f, cov * alpha);
    }
}

Img Picture(const App& a, int w, int h, int frame) {
  const float t = static_cast<float>(frame) / kFrames;  // 0..1 over the video
  const float sec = static_cast<float>(frame) / kFps;
  const float u = h / 720.0f;                             // layout unit
  Img im(w, h);
  Background(im, a, t);
  float pop = Smooth(sec / 0.5f) * (1 + 0.06f * std::sin(sec * 6.0f));
  Symbol(im, a, w * 0.24f, h * 0.46f, 170 * u * pop, sec * 0.8f);
  float slide = Smooth((sec - 0.3f) / 0.6f);
  int big = static_cast<int>(96 * u);
  Label(im, a.title, big, w * 0.44f - (1 - slide) * w * 0.3f, h * 0.42f, slide);
  int mid = static_cast<int>(44 * u);
  Label(im, a.tagline, mid, w * 0.44f, h * 0.54f, Smooth((sec - 1.0f) / 0.5f));
  float cta = Smooth((sec - 1.6f) / 0.4f);
  float pulse = 1 + 0.05f * std::sin((sec - 1.6f) * 8.0f) * cta;
  Button(im, w * 0.62f, h * 0.76f, 360 * u * pulse, 96 * u * pulse, cta);
  int btn = static_cast<int>(46 * u);
  std::string play = "PLAY NOW";
  Label(im, play, btn, w * 0.62f - Width(play, btn) / 2, h * 0.76f + btn * 0.35f, cta, 0.25f, 0.18f, 0.05f);
  return im;
}

// Three rising notes and the first again an octave up, each with a soft start and end.
std::vector<float> Tune(const App& a) {
  std::vector<float> s(static_cast<size_t>(kFrames) * kRate / kFps);
  const float steps[] = {1.0f, 1.25f, 1.5f, 2.0f};
  const size_t note = s.size() / 4;
  for (size_t i = 0; i < s.size(); ++i) {
    size_t n = std::min<size_t>(i / note, 3);
    float f = a.tuneRoot * steps[n];
    float local = static_cast<float>(i % note) / note;
    float env = std::min(1.0f, local * 20) * (1 - local) * (1 - local);
    s[i] = 0.35f * env * std::sin(2 * 3.14159265f * f * i / kRate);
  }
  return s;
}

bool Video(const std::string& path, const App& a, int w, int h) {
  eng::VideoWriter writer;
  eng::VideoWriter::Options o;
  o.width = w;
  o.height = h;
  o.frameRate = kFps;
  o.sampleRate = kRate;
  o.quality = 4;
  std::string err;
  bool ok = writer.Open(path, o, err);
  for (int f = 0; ok && f < kFrames; ++f) ok = writer.WriteFrame(Picture(a, w, h, f).Flipped(), err);
  ok = ok && writer.WriteSound(Tune(a), err) && writer.Finish(err);
  if (!ok) std::fprintf(stderr, "gen_videos: %s: %s\n", path.c_str(), err.c_str());
  return ok;
}

bool Catalogue(const std::string& path, const std::string& suffix) {
  std::string j = "{\n  \"Version\": 1,\n  \"AppsList-Android\": [\n";
  for (size_t i = 0; i < std::size(kApps); ++i) {
    const App& a = kApps[i];
    j += std::string("    {\"AppTitle\": \"") + a.title + "\", \"IconUrl\": \"{host}/video_" + Short(a) + suffix +
         ".mp4\", \"Id\": \"" + a.id + "\"}" + (i + 1 < std::size(kApps) ? ",\n" : "\n");
  }
  j += "  ],\n  \"AppsList-iOS\": []\n}\n";
  auto st = eng::AtomicFile::WriteAll(path, j);
  if (!st) std::fprintf(stderr, "gen_videos: %s\n", st.error().c_str());
  return static_cast<bool>(st);
}

}  // namespace

int Preview(const std::string& video, int n, const std::string& png) {
  eng::VideoDecoder dec;
  std::string err;
  std::vector<uint8_t> px;
  double t = 0;
  if (!dec.Open(video, err)) {
    std::fprintf(stderr, "gen_videos: %s: %s\n", video.c_str(), err.c_str());
    return 1;
  }
  const int w = dec.info().width, h = dec.info().height;
  for (int i = 0; i <= n; ++i)
    if (!dec.NextFrame(w, h, px, t, err)) {
      std::fprintf(stderr, "gen_videos: %s has no picture %d %s\n", video.c_str(), n, err.c_str());
      return 1;
    }
  // The decoder gives texture order (bottom row first); a PNG starts at the top.
  std::vector<uint8_t> top(px.size());
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) std::copy_n(&px[y * row], row, &top[(h - 1 - y) * row]);
  std::printf("gen_videos: %s: %lld pictures at %g fps, picture %d at %.3f s\n", video.c_str(),
              static_cast<long long>(dec.info().frameCount), dec.info().frameRate, n, t);
  return eng::WritePng(png, w, h, top) ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--frame") return Preview(argv[2], std::atoi(argv[3]), argv[4]);
  std::string out = argc > 1 ? argv[1] : std::string(VOSTREL_SOURCE_DIR) + "/assets/promo";
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  bool ok = true;
  for (const App& a : kApps) {
    ok &= Video(out + "/video_" + Short(a) + ".mp4", a, 1280, 720);
    ok &= Video(out + "/video_" + Short(a) + "_small.mp4", a, 256, 144);
  }
  ok &= Catalogue(out + "/Videos.json", "");
  ok &= Catalogue(out + "/VideosSmall.json", "_small");
  if (ok) std::printf("gen_videos: wrote %zu apps' videos into %s\n", std::size(kApps), out.c_str());
  return ok ? 0 : 1;
}
