// Synthesises the game's own sounds into assets/audio/ as mono 22050 Hz 16-bit WAV files.
// The output is the same on every run (a fixed-seed noise source, no clock), so the files can be
// regenerated and compared.
//
//   gen_sounds [output folder]      (default: the source tree's assets/audio)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/storage/AtomicFile.h"
#include "tools/WavFile.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<double>;

// [SECTION] building blocks

// xorshift32: the same noise on every machine.
struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
  double Next() {  // -1..1
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<double>(s) / 2147483648.0 - 1.0;
  }
};

Buffer Make(double seconds) { return Buffer(static_cast<size_t>(std::lround(seconds * kRate)), 0.0); }
double T(size_t i) { return static_cast<double>(i) / kRate; }
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// One-pole low-pass; `cutoff` in Hz.
struct LowPass {
  double a, y = 0;
  explicit LowPass(double cutoff) : a(1.0 - std::exp(-2.0 * kPi * cutoff / kRate)) {}
  double operator()(double x) { return y += a * (x - y); }
};

// State-variable band-pass with a centre that may move per sample.
struct BandPass {
  double low = 0, band = 0, q;
  explicit BandPass(double q_) : q(q_) {}
  double operator()(double x, double centre) {
    double f = 2.0 * std::sin(kPi * std::min(centre, kRate * 0.45) / kRate);
    low += f * band;
    double high = x - low - q * band;
    band += f * high;
    return band;
  }
};

// Adds `tone(t)` with an envelope at `start`, wrapping around the end when `wrap` (loops).
void AddNote(Buffer& b, double start, double seconds, const std::function<double(double)>& tone,
             const std::function<double(double)>& env, bool wrap) {
  size_t n = static_cast<size_t>(seconds * kRate);
  size_t s0 = static_cast<size_t>(std::lround(start * kRate));
  for (size_t i = 0; i < n; ++i) {
    size_t at = s0 + i;
    if (at >= b.size()) {
      if (!wrap) break;
      at %= b.size();
    }
    double t = T(i);
    b[at] += tone(t) * env(t);
  }
}

// Filters `b` as a loop: a first pass warms the filter with the end of the sound, so the
// sample after the last one follows on without a click.
template <class F>
void FilterLooped(Buffer& b, F f) {
  for (double x : b) f(x);
  for (double& x : b) x = f(x);
}

void Normalize(Buffer& b, double peak) {
  double m = 0;
  for (double x : b) m = std::max(m, std::fabs(x));
  if (m > 0)
    for (double& x : b) x *= peak / m;
}

// Short fades at both ends of a one-time sound, so it starts and stops without a click.
void FadeEnds(Buffer& b, double inSec = 0.002, double outSec = 0.01) {
  size_t in = std::min(b.size(), static_cast<size_t>(inSec * kRate));
  size_t out = std::min(b.size(), static_cast<size_t>(outSec * kRate));
  for (size_t i = 0; i < in; ++i) b[i] *= static_cast<double>(i) / static_cast<double>(in);
  for (size_t i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(out);
}

std::function<double(double)> Decay(double tau, double attack = 0.002) {
  return [=](double t) { return (t < attack ? t / attack : 1.0) * std::exp(-t / tau); };
}

// A soft plucked tone: a few harmonics, the upper ones dying sooner.
std::function<double(double)> Pluck(double freq, double brightness) {
  return [=](double t) {
    double v = std::sin(2 * kPi * freq * t);
    v += brightness * 0.5 * std::sin(2 * kPi * 2 * freq * t) * std::exp(-t * 6);
    v += brightness * 0.25 * std::sin(2 * kPi * 3 * freq * t) * std::exp(-t * 10);
    return v;
  };
}

// [SECTION] the sounds

Buffer ButtonClick() {
  Buffer b = Make(0.06);
  Noise n(11);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = T(i);
    b[i] = 0.8 * std::sin(2 * kPi * 1800 * t) * std::exp(-t / 0.008) + 0.5 * n.Next() * std::exp(-t / 0.0015);
  }
  FadeEnds(b, 0.0005, 0.005);
  Normalize(b, 0.7);
  return b;
}

Buffer TrashThud() {
  Buffer b = Make(0.35);
  Noise n(23);
  LowPass lp(380);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = T(i);
    double f = 45 + 75 * std::exp(-t / 0.05);  // the pitch falls as the bin settles
    phase += 2 * kPi * f / kRate;
    b[i] = std::sin(phase) * std::exp(-t / 0.08) + 1.6 * lp(n.Next()) * std::exp(-t / 0.03);
  }
  FadeEnds(b);
  Normalize(b, 0.9);
  return b;
}

Buffer GarbageWhoosh() {
  Buffer b = Make(0.55);
  Noise n(37);
  BandPass bp(0.7);
  for (size_t i = 0; i < b.size(); ++i) {
    double u = T(i) / 0.55;
    double centre = 300 + 2200 * std::sin(kPi * std::min(1.0, u * 1.2));
    double env = std::pow(std::sin(kPi * u), 2.0);
    b[i] = bp(n.Next(), centre) * env;
  }
  FadeEnds(b);
  Normalize(b, 0.75);
  return b;
}

Buffer TaskComplete() {
  Buffer b = Make(0.9);
  auto bell = [](double freq) {
    return [=](double t) {
      return std::sin(2 * kPi * freq * t) + 0.35 * std::sin(2 * kPi * 2.76 * freq * t) * std::exp(-t * 8) +
             0.15 * std::sin(2 * kPi * 5.4 * freq * t) * std::exp(-t * 16);
    };
  };
  AddNote(b, 0.0, 0.9, bell(Midi(88)), Decay(0.25), false);   // E6
  AddNote(b, 0.12, 0.78, bell(Midi(95)), Decay(0.3), false);  // B6
  FadeEnds(b);
  Normalize(b, 0.8);
  return b;
}

Buffer LevelComplete() {
  Buffer b = Make(2.2);
  const double notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int k = 0; k < 4; ++k) AddNote(b, 0.15 * k, 0.6, Pluck(Midi(notes[k]), 1.0), Decay(0.18), false);
  for (double note : notes) AddNote(b, 0.65, 1.55, Pluck(Midi(note), 0.6), Decay(0.55, 0.01), false);
  AddNote(b, 0.65, 1.55, Pluck(Midi(48), 0.3), Decay(0.6, 0.01), false);  // C3 under the chord
  FadeEnds(b, 0.002, 0.05);
  Normalize(b, 0.85);
  return b;
}

// 8 bars of 4 beats at 96 beats a minute: 20 seconds, I-V-vi-IV twice in C major. Every note is
// written around the end of the buffer, so the loop point is seamless.
Buffer BackgroundMusic() {
  const double beat = 60.0 / 96.0, bar = 4 * beat;
  Buffer b = Make(8 * bar);
  struct Chord { int root; int third; int fifth; };
  const Chord prog[] = {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}};
  Noise n(53);
  for (int k = 0; k < 8; ++k) {
    const Chord& c = prog[k % 4];
    double t0 = k * bar;
    // Pad: soft sustained triad that swells in and fades into the next bar.
    auto padEnv = [bar](double t) {
      double a = std::min(1.0, t / 0.5);
      double r = t > bar ? std::max(0.0, 1.0 - (t - bar) / 0.6) : 1.0;
      return 0.12 * a * r;
    };
    for (int note : {c.root, c.third, c.fifth}) {
      double f = Midi(note);
      AddNote(b, t0, bar + 0.6,
              [f](double t) {
                return std::sin(2 * kPi * f * t) + 0.25 * std::sin(2 * kPi * 2 * f * t + 0.3) +
                       0.08 * std::sin(2 * kPi * 3 * f * t);
              },
              padEnv, true);
    }
    // Bass on beats 1 and 3.
    for (int beatNo : {0, 2})
      AddNote(b, t0 + beatNo * beat, 1.0, Pluck(Midi(c.root - 24), 0.4), Decay(0.35, 0.005), true);
    // Arpeggio in eighths over the chord, up then down.
    const int pattern[] = {c.root + 12, c.third + 12, c.fifth + 12, c.root + 24,
                           c.fifth + 12, c.third + 12, c.root + 12, c.third + 12};
    for (int e = 0; e < 8; ++e) {
      double level = (e % 2 == 0) ? 0.22 : 0.16;
      AddNote(b, t0 + e * beat / 2, 0.6, Pluck(Midi(pattern[e]), 0.7),
              [level](double t) { return level * Decay(0.14, 0.004)(t); }, true);
    }
    // A quiet shaker on the off-beats.
    for (int e = 1; e < 8; e += 2) {
      Buffer hiss = Make(0.08);
      double prev = 0;
      for (size_t i = 0; i < hiss.size(); ++i) {
        double x = n.Next();
        hiss[i] = (x - prev) * 0.04 * std::exp(-T(i) / 0.02);  // first difference: a bright hiss
        prev = x;
      }
      size_t s0 = static_cast<size_t>(std::lround((t0 + e * beat / 2) * kRate));
      for (size_t i = 0; i < hiss.size(); ++i) b[(s0 + i) % b.size()] += hiss[i];
    }
  }
  Normalize(b, 0.6);
  return b;
}

Buffer PaintRoller() {
  Buffer b = Make(1.2);
  Noise n(71);
  for (double& x : b) x = n.Next();
  LowPass lp(700), lp2(1400);
  FilterLooped(b, [&](double x) { return lp2(lp(x)); });
  for (size_t i = 0; i < b.size(); ++i) {
    double t = T(i);
    // Five turns a second, a whole number per loop, so the rhythm wraps cleanly.
    double turn = 0.65 + 0.35 * std::sin(2 * kPi * 5 * t);
    double squish = 0.85 + 0.15 * std::sin(2 * kPi * 12.5 * t);
    b[i] *= turn * squish;
  }
  Normalize(b, 0.6);
  return b;
}

Buffer WaterSpray() {
  Buffer b = Make(1.5);
  Noise n(89);
  for (double& x : b) x = n.Next();
  BandPass bp(0.9);
  double prev = 0;
  FilterLooped(b, [&](double x) {
    double high = x - prev;  // tilt towards the hiss of a spray
    prev = x;
    return 0.6 * high + bp(x, 4800);
  });
  for (size_t i = 0; i < b.size(); ++i) b[i] *= 0.9 + 0.1 * std::sin(2 * kPi * 4 * T(i));
  Normalize(b, 0.55);
  return b;
}

Buffer TilePlace() {
  Buffer b = Make(0.25);
  Noise n(97);
  BandPass bp(0.4);
  auto knock = [&](double start, double level) {
    size_t s0 = static_cast<size_t>(start * kRate);
    for (size_t i = 0; s0 + i < b.size(); ++i) {
      double t = T(i);
      double v = bp(n.Next(), 2500) * std::exp(-t / 0.004) +
                 0.5 * std::sin(2 * kPi * 1900 * t) * std::exp(-t / 0.025) +
                 0.3 * std::sin(2 * kPi * 3100 * t) * std::exp(-t / 0.015);
      b[s0 + i] += level * v;
    }
  };
  knock(0.0, 1.0);
  knock(0.04, 0.55);
  FadeEnds(b, 0.0005);
  Normalize(b, 0.8);
  return b;
}

Buffer Coin() {
  Buffer b = Make(0.45);
  // A band-limited square wave: odd harmonics below the Nyquist frequency.
  auto square = [](double f) {
    return [f](double t) {
      double v = 0;
      for (int h = 1; h * f < kRate * 0.45; h += 2) v += std::sin(2 * kPi * h * f * t) / h;
      return v;
    };
  };
  AddNote(b, 0.0, 0.08, square(Midi(83)), [](double t) { return t < 0.075 ? 1.0 : 0.0; }, false);  // B5
  AddNote(b, 0.08, 0.37, square(Midi(88)), Decay(0.12), false);                                    // E6
  FadeEnds(b);
  Normalize(b, 0.5);
  return b;
}

// A soft step on a floor: a low thump and a short brushed scuff; `seed` varies the two feet.
Buffer Footstep(uint32_t seed, double pitch) {
  Buffer b = Make(0.16);
  Noise n(seed);
  LowPass thump(220 * pitch), scuff(2400 * pitch);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = T(i);
    double x = n.Next();
    b[i] = 1.4 * thump(x) * std::exp(-t / 0.025) + 0.35 * (scuff(x) - thump(x)) * std::exp(-t / 0.012) +
           0.3 * std::sin(2 * kPi * 70 * pitch * t) * std::exp(-t / 0.03);
  }
  FadeEnds(b, 0.001, 0.02);
  Normalize(b, 0.5);
  return b;
}
Buffer FootstepA() { return Footstep(301, 1.0); }
Buffer FootstepB() { return Footstep(302, 0.9); }

// A short bright blip for each step of a task's progress.
Buffer TaskTick() {
  Buffer b = Make(0.12);
  AddNote(b, 0.0, 0.12, Pluck(Midi(86), 0.6), Decay(0.035, 0.001), false);  // D6
  AddNote(b, 0.03, 0.09, Pluck(Midi(93), 0.4), Decay(0.03, 0.001), false);  // A6
  FadeEnds(b, 0.0005, 0.01);
  Normalize(b, 0.45);
  return b;
}

// The complete panel's cheer: a rising major arpeggio with a sparkle on top.
Buffer Celebration() {
  Buffer b = Make(1.1);
  const double notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) AddNote(b, i * 0.09, 0.9, Pluck(Midi(notes[i]), 0.8), Decay(0.35), false);
  Noise n(401);
  for (int k = 0; k < 12; ++k) {
    double start = 0.35 + 0.05 * k;
    double f = Midi(96 + (k * 5) % 12);
    AddNote(b, start, 0.25, [f](double t) { return std::sin(2 * kPi * f * t); }, Decay(0.05, 0.001), false);
  }
  FadeEnds(b);
  Normalize(b, 0.6);
  return b;
}

// [SECTION] output

std::string Wav(const Buffer& b) { return tools::WavBytes(b, kRate); }

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : std::string(VOSTREL_SOURCE_DIR) + "/assets/audio";
  struct Item {
    const char* file;
    Buffer (*make)();
  };
  const Item items[] = {
      {"btn_click.wav", ButtonClick},       {"trash_thud.wav", TrashThud},
      {"garbage_whoosh.wav", GarbageWhoosh}, {"task_complete.wav", TaskComplete},
      {"level_complete.wav", LevelComplete}, {"bg_music.wav", BackgroundMusic},
      {"paint_roller.wav", PaintRoller},     {"water_spray.wav", WaterSpray},
      {"tile_place.wav", TilePlace},         {"coin.wav", Coin},
      {"footstep_a.wav", FootstepA},         {"footstep_b.wav", FootstepB},
      {"task_tick.wav", TaskTick},           {"celebration.wav", Celebration},
  };
  int failures = 0;
  for (const Item& it : items) {
    Buffer b = it.make();
    std::string path = dir + "/" + it.file;
    eng::Status st = eng::AtomicFile::WriteAll(path, Wav(b));
    if (!st) {
      std::fprintf(stderr, "gen_sounds: %s: %s\n", path.c_str(), st.error().c_str());
      ++failures;
      continue;
    }
    std::printf("%-20s %6.2f s\n", it.file, static_cast<double>(b.size()) / kRate);
  }
  return failures ? 1 : 0;
}
