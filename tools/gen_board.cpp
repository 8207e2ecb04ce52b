// Writes the slot board's art and sound: four character portraits, the slot's frame in its
// normal and highlighted look, and each character's four-second sound loop (120 bpm, two bars,
// so the loops line up whichever slots play together).
//
//   gen_board [ASSETS_DIR]   (default: the source tree's assets/)
#include <algorithm>
#include <filesystem>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/storage/AtomicFile.h"
#include "tools/WavFile.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979;
constexpr double kBeat = 0.5;  // seconds at 120 bpm
// 4 s, or 88200 samples at kRate; every loop buffer has this length, which keeps the loops in step
// when repeated.
constexpr double kLoop = 8 * kBeat;

// Raised by Write and turned into the exit status by main, so one failed file doesn't stop the
// others from being written.
int failures = 0;

void Write(const std::string& path, const std::string& bytes) {
  eng::Status st = eng::AtomicFile::WriteAll(path, bytes);
  if (!st) {
    std::fprintf(stderr, "gen_board: %s: %s\n", path.c_str(), st.error().c_str());
    ++failures;
  }
}

// [SECTION] pictures

struct Rgba {
  float r, g, b, a;
};

// RGBA with row 0 on top and colour not multiplied by alpha; it starts fully transparent.
struct Picture {
  int w, h;
  std::vector<uint8_t> px;
  Picture(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_ * h_ * 4), 0) {}
  // Lays c over the pixel, weighted by its alpha and by cover; points outside the picture are
  // dropped, so shapes may overhang. Opaque red at cover 0.5 on an empty pixel gives a = 0.5 and
  // out = 0.5, so the colour stays full red and alpha becomes 128.
  void Blend(int x, int y, Rgba c, float cover) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
    float a = c.a * std::clamp(cover, 0.f, 1.f);
    float base = p[3] / 255.f;
    float out = a + base * (1 - a);
    auto mix = [&](int i, float v) {
      float dst = p[i] / 255.f;
      // Dividing by the resulting alpha undoes the weighting; the test avoids 0 / 0 when both
      // layers are transparent.
      float res = out > 0 ? (v * a + dst * base * (1 - a)) / out : 0;
      p[i] = static_cast<uint8_t>(std::lround(std::clamp(res, 0.f, 1.f) * 255));
    };
    mix(0, c.r);
    mix(1, c.g);
    mix(2, c.b);
    p[3] = static_cast<uint8_t>(std::lround(out * 255));
  }
  // Anti-aliased filled circle / rounded rectangle by signed distance.
  void Circle(float cx, float cy, float r, Rgba c) {
    // Cover is the depth inside the edge plus half a pixel: 0.5 for a pixel centre right on the
    // rim, and full from half a pixel inward.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Blend(x, y, c, r - std::hypot(x + 0.5f - cx, y + 0.5f - cy) + 0.5f);
  }
  void RoundRect(float x0, float y0, float x1, float y1, float rad, Rgba c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // qx and qy measure how far the pixel centre lies outside the rectangle shrunk by rad, and
        // are 0 within it. With x0 = 8 and rad = 36, pixel 8 at mid-height has qx = 35.5, so its
        // cover is 36 - 35.5 + 0.5 = 1; only the corners get a soft rim.
        float qx = std::max({x0 + rad - (x + 0.5f), (x + 0.5f) - (x1 - rad), 0.f});
        float qy = std::max({y0 + rad - (y + 0.5f), (y + 0.5f) - (y1 - rad), 0.f});
        float inside = x + 0.5f >= x0 && x + 0.5f <= x1 && y + 0.5f >= y0 && y + 0.5f <= y1;
        if (!inside) continue;
        Blend(x, y, c, rad - std::hypot(qx, qy) + 0.5f);
      }
  }
  std::string Png() const {
    std::string out;
    // The encoder hands its bytes to the callback, which appends them to out through the ctx
    // pointer.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, w, h, 4, px.data(), w * 4);
    return out;
  }
};

// A round figure with a body, a face and one prop that tells the character apart.
Picture Portrait(Rgba body, Rgba prop, int kind) {
  // Later shapes cover earlier ones, so the order runs from the card at the back to the prop in
  // front.
  Picture p(256, 256);
  p.RoundRect(8, 8, 248, 248, 36, {0.97f, 0.95f, 0.9f, 1});
  // This circle reaches down to y = 332; Blend discards the rows past the picture.
  p.Circle(128, 236, 96, body);                       // shoulders
  p.Circle(128, 110, 58, {0.96f, 0.8f, 0.66f, 1});     // head
  p.Circle(106, 104, 7, {0.15f, 0.12f, 0.1f, 1});      // eyes
  p.Circle(150, 104, 7, {0.15f, 0.12f, 0.1f, 1});
  p.RoundRect(110, 132, 146, 140, 4, {0.6f, 0.25f, 0.2f, 1});  // mouth
  switch (kind) {
    case 0:  // drummer: sticks
      p.RoundRect(30, 150, 44, 240, 6, prop);
      p.RoundRect(212, 150, 226, 240, 6, prop);
      break;
    case 1:  // bassist: a cap
      p.RoundRect(70, 46, 186, 76, 14, prop);
      break;
    case 2:  // singer: a microphone
      p.Circle(200, 150, 18, prop);
      p.RoundRect(194, 160, 206, 230, 4, {0.2f, 0.2f, 0.22f, 1});
      break;
    default:  // keys: glasses
      // Drawn over the eyes at 0.55 alpha, so they still show through the lenses.
      p.Circle(106, 104, 16, {prop.r, prop.g, prop.b, 0.55f});
      p.Circle(150, 104, 16, {prop.r, prop.g, prop.b, 0.55f});
      break;
  }
  return p;
}

// The inner panel, inset by 12 pixels, leaves the edge colour visible as a rim. Both looks share
// the same geometry, so swapping them moves nothing.
Picture Slot(bool highlight) {
  Picture p(256, 256);
  Rgba edge = highlight ? Rgba{1, 0.78f, 0.2f, 1} : Rgba{0.55f, 0.6f, 0.68f, 1};
  p.RoundRect(4, 4, 252, 252, 40, edge);
  p.RoundRect(16, 16, 240, 240, 30, highlight ? Rgba{0.3f, 0.27f, 0.18f, 1} : Rgba{0.17f, 0.19f, 0.23f, 1});
  p.Circle(128, 128, 28, {edge.r, edge.g, edge.b, 0.35f});  // the "drop here" mark
  return p;
}

// [SECTION] sound loops

using Buffer = std::vector<double>;

// Equal temperament: 12 semitones double the frequency, so 12 gives 880 Hz and -24 gives 110 Hz.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Mixes one note into b on top of what is there, starting at `at` seconds; a start of 0.5 is
// sample 11025. `wave` gets the time since the note began, and whatever would run past the
// buffer's end is cut off.
void Add(Buffer& b, double at, double len, double amp, auto wave) {
  size_t s0 = static_cast<size_t>(at * kRate), n = static_cast<size_t>(len * kRate);
  for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // A 5 ms rise avoids a click at the start; the decay then falls to exp(-3), about 0.05, by the
    // end of the note, whatever its length.
    double env = std::min(1.0, t / 0.005) * std::exp(-t * 3.0 / len);
    b[s0 + i] += amp * env * wave(t);
  }
}

Buffer Drums() {
  Buffer b(static_cast<size_t>(kLoop * kRate), 0);
  for (int beat = 0; beat < 8; ++beat) {
    double at = beat * kBeat;
    // The sine's pitch starts at 140 Hz and drops quickly as the exponential dies away.
    if (beat % 2 == 0)  // kick: a falling sine
      Add(b, at, 0.3, 0.9, [](double t) { return std::sin(2 * kPi * (50 + 90 * std::exp(-t * 30)) * t); });
    else  // snare: noise with a body
      Add(b, at, 0.2, 0.5, [](double t) {
        // The noise state is static, so it carries on from sample to sample and from hit to hit;
        // the fixed seed gives the same file on each run.
        static uint32_t s = 22222;
        s = s * 1664525u + 1013904223u;
        // The shift leaves 23 bits, 0 to 8388607, which the division and the -1 map to the range
        // from -1 to just under 1.
        return 0.7 * ((s >> 9) / 4194304.0 - 1) + 0.3 * std::sin(2 * kPi * 190 * t);
      });
    // Placed half a beat after each drum; the last one starts at 3.75 s and ends inside the loop.
    Add(b, at + kBeat / 2, 0.05, 0.2, [](double t) {  // hat
      static uint32_t s = 777;
      s = s * 1664525u + 1013904223u;
      return (s >> 9) / 4194304.0 - 1;
    });
  }
  return b;
}

// Spreads count notes evenly over the loop: 8 notes fall 0.5 s apart, 16 fall 0.25 s apart. A len
// below that step leaves a short gap between notes. count must not be 0.
Buffer Voices(const int* notes, int count, double len, double amp, int octave, bool square) {
  Buffer b(static_cast<size_t>(kLoop * kRate), 0);
  double step = kLoop / count;
  for (int i = 0; i < count; ++i) {
    double f = Note(notes[i] + 12 * octave);
    Add(b, i * step, len, amp, [f, square](double t) {
      double s = std::sin(2 * kPi * f * t);
      // The square voice mixes a 0.6 square with a 0.4 sine and so peaks at 1; the other adds a
      // quieter tone one octave up.
      return square ? (s >= 0 ? 0.6 : -0.6) + 0.4 * s : s + 0.3 * std::sin(4 * kPi * f * t);
    });
  }
  return b;
}

std::string Wav(const Buffer& b) { return tools::WavBytes(b, kRate); }

}  // namespace

int main(int argc, char** argv) {
  std::string root = argc > 1 ? argv[1] : std::string(VOSTREL_SOURCE_DIR) + "/assets";
  std::string tex = root + "/textures/board/", audio = root + "/audio/";
  // Folder errors are not reported here; a file that can't be written is counted by Write.
  std::error_code ec;
  std::filesystem::create_directories(tex, ec);
  std::filesystem::create_directories(audio, ec);
  Write(tex + "drummer.png", Portrait({0.85f, 0.3f, 0.25f, 1}, {0.55f, 0.35f, 0.18f, 1}, 0).Png());
  Write(tex + "bassist.png", Portrait({0.25f, 0.45f, 0.8f, 1}, {0.15f, 0.2f, 0.45f, 1}, 1).Png());
  Write(tex + "singer.png", Portrait({0.7f, 0.35f, 0.75f, 1}, {0.3f, 0.3f, 0.32f, 1}, 2).Png());
  Write(tex + "keys.png", Portrait({0.3f, 0.65f, 0.4f, 1}, {0.2f, 0.5f, 0.9f, 1}, 3).Png());
  Write(tex + "slot_default.png", Slot(false).Png());
  Write(tex + "slot_highlight.png", Slot(true).Png());
  const int bass[] = {-24, -24, -17, -19, -22, -22, -17, -15};      // A1 roots, two bars of quarters
  const int lead[] = {0, 3, 7, 10, 12, 10, 7, 3, 0, 3, 7, 12, 15, 12, 7, 3};
  // Three notes for each of the two bars: 0, 4, 7 and then -2, 2, 5.
  const int chords[] = {0, 4, 7, -2, 2, 5};
  Buffer pad(static_cast<size_t>(kLoop * kRate), 0);
  for (int bar = 0; bar < 2; ++bar)
    for (int k = 0; k < 3; ++k) {
      // Played an octave below the table, so the first note is 220 Hz.
      double f = Note(chords[bar * 3 + k] - 12);
      // Each chord sounds for a whole 2 s bar; three notes at 0.22 add up to at most 0.66, which
      // stays clear of the clamp in WavBytes.
      Add(pad, bar * 4 * kBeat, 4 * kBeat, 0.22, [f](double t) { return std::sin(2 * kPi * f * t); });
    }
  Write(audio + "loop_drums.wav", Wav(Drums()));
  Write(audio + "loop_bass.wav", Wav(Voices(bass, 8, 0.45, 0.6, 0, false)));
  Write(audio + "loop_lead.wav", Wav(Voices(lead, 16, 0.22, 0.3, 0, true)));
  Write(audio + "loop_pad.wav", Wav(pad));
  if (!failures) std::printf("gen_board: 6 pictures and 4 loops written under %s\n", root.c_str());
  return failures ? 1 : 0;
}
