// Builds the game's furniture and props as glTF 2.0 binaries (assets/models/*.glb) and the
// surface textures with their normal maps (assets/textures/materials/*.png), all from parameters
// in this file: boxes, cylinders and cones sized in metres, a material per part, tiling texture
// coordinates in world units, and ambient occlusion baked into the vertex colours by casting
// rays against the model's own parts and the floor. The output is the same on every run (fixed
// seeds, no clock), so the files can be regenerated and compared.
//
//   gen_models [assets folder]      (default: the source tree's assets)
//
// Models stand on y = 0, centred in x and z, their front towards +z (glTF's axes; the loader
// mirrors x into the game's world, which keeps +z forward).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/storage/AtomicFile.h"

namespace {

using Json = nlohmann::json;
// Being a double, this pulls the angle expressions below into double precision; they are narrowed
// only when stored in a float.
constexpr double kPi = 3.14159265358979323846;

struct V3 {
  float x = 0, y = 0, z = 0;
  V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  V3 operator-(V3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  V3 operator*(float s) const { return {x * s, y * s, z * s}; }
  float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A vector shorter than about 1e-6 has no usable direction, so straight up is returned instead of
// dividing by almost nothing. BakeOcclusion has to pick its helper axis so that it does not land
// on this fallback.
V3 Norm(V3 a) {
  float l = std::sqrt(Dot(a, a));
  return l > 1e-12f ? a * (1.0f / l) : V3{0, 1, 0};
}

// xorshift32: the same numbers on every machine.
struct Rng {
  uint32_t s;
  // Xorshift maps a state of zero to zero, so a zero seed would give nothing but zeros. It is
  // replaced by 1.
  explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // The low 24 bits fit a float's mantissa exactly, so the quotient is not rounded and the result
  // stays below 1: the largest is 0xFFFFFF / 0x1000000, about 0.99999994. Code that scales this to
  // an index or a range can rely on the open upper end.
  float Unit() { return (Next() & 0xFFFFFF) / float(0x1000000); }  // 0..1
};

// [SECTION] textures

struct Image {
  // These are declared before the vectors because members are initialised in declaration order and
  // the vector sizes are computed from w and h. Alpha starts at 1, so a texture that leaves it
  // alone is opaque; the colours and the height start at 0.
  int w, h;
  std::vector<float> r, g, b, a, height;  // row 0 at the top, as PNG stores it
  Image(int w_, int h_) : w(w_), h(h_), r(w * h), g(w * h), b(w * h), a(w * h, 1), height(w * h) {}
  // The second modulo is needed because % keeps the sign of a negative operand. With w = 128, x =
  // -1 gives -1, then 127, so the left neighbour of column 0 is the last column. SaveTexture steps
  // over the borders this way.
  int I(int x, int y) const { return ((y % h + h) % h) * w + ((x % w + w) % w); }
};

// Tileable value noise: a lattice of `period` cells across the image, wrapped.
struct Noise {
  std::vector<float> lattice;
  int period;
  Noise(int period_, uint32_t seed) : lattice(period_ * period_), period(period_) {
    Rng r(seed);
    for (auto& v : lattice) v = r.Unit();
  }
  // Wraps like Image::I, so lattice column `period` is column 0 again. That is what lets Sample
  // ask for x0 + 1 in the last cell.
  float At(int x, int y) const { return lattice[((y % period + period) % period) * period + ((x % period + period) % period)]; }
  // u, v in 0..1 over the tile.
  float Sample(float u, float v) const {
    // Finds the lattice cell, eases the position inside it and blends the four corners. With
    // period 4 and u = 0.3, fx is 1.2, so x0 is 1 and tx is 0.2, which eases to 0.104. At u =
    // 0.99, x0 is 3 and the right-hand corners come from column 0, so the value runs into the
    // other side of the tile without a step.
    float fx = u * period, fy = v * period;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    // The easing has zero slope at both ends of a cell. With plain linear weights the lattice
    // lines would show as creases, most of all in the normal map, which is built from differences.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = At(x0, y0) + (At(x0 + 1, y0) - At(x0, y0)) * tx;
    float b = At(x0, y0 + 1) + (At(x0 + 1, y0 + 1) - At(x0, y0 + 1)) * tx;
    return a + (b - a) * ty;
  }
};

// Several octaves of tileable noise, 0..1.
float Fbm(float u, float v, int basePeriod, int octaves, uint32_t seed) {
  // Each octave doubles the lattice and halves the weight. A base period of 4 with three octaves
  // gives lattices of 4, 8 and 16 with weights 0.5, 0.25 and 0.125, and dividing by their sum
  // 0.875 brings the result back to 0..1. Doubling keeps the periods whole, which the wrap depends
  // on.
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // The lattice is rebuilt from its seed on each call, so the result depends on the arguments
    // alone and not on the order of calls. The step of 101 gives the octaves of one call different
    // lattices.
    Noise n(basePeriod << o, seed + o * 101);
    sum += amp * n.Sample(u, v);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// Eases from 0 at e0 to 1 at e1 and is flat outside. The two edges must differ, since their
// distance is the divisor.
float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// A failed write is reported and counted, but the run goes on, so one bad path does not keep the
// other files from being made. Main turns the count into the exit code.
void Write(const std::string& path, const std::vector<uint8_t>& bytes, int& failures) {
  eng::Status st = eng::AtomicFile::WriteAll(path, std::span<const uint8_t>(bytes.data(), bytes.size()));
  if (!st) {
    std::fprintf(stderr, "gen_models: %s: %s\n", path.c_str(), st.error().c_str());
    ++failures;
  }
}

std::vector<uint8_t> Png(int w, int h, int comps, const std::vector<uint8_t>& px) {
  std::vector<uint8_t> out;
  // The encoder hands its output to the callback, which appends it, so the result is right whether
  // it comes in one piece or several. The last argument is the row stride in bytes; w * comps
  // means rows packed without padding, which is how SaveTexture fills px.
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<uint8_t>*>(ctx);
        o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, w, h, comps, px.data(), w * comps);
  return out;
}

// Clamping comes before the conversion because a value outside 0..255 would wrap in a byte.
// Rounding to nearest sends 0.5 to 128, the middle value a flat normal map has in x and y.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255)); }

// The colour image, and (when `normals`) a tangent-space normal map from the height field:
// x along +u (right), y towards the image's top, strength `bump`.
void SaveTexture(const std::string& dir, const std::string& name, const Image& im, bool alpha, float bump,
                 int& failures) {
  std::vector<uint8_t> px;
  int comps = alpha ? 4 : 3;
  // Pixels are interleaved in row order. The alpha byte must be pushed exactly when comps is 4, or
  // the pixels after the first would shift against the stride.
  for (int i = 0; i < im.w * im.h; ++i) {
    px.push_back(Byte(im.r[i]));
    px.push_back(Byte(im.g[i]));
    px.push_back(Byte(im.b[i]));
    if (alpha) px.push_back(Byte(im.a[i]));
  }
  Write(dir + "/" + name + ".png", Png(im.w, im.h, comps, px), failures);
  // The masks pass a bump of 0 and get no normal map. kHasNormals has to list just those textures
  // that are saved with a bump above 0, because Glb uses it to decide whether to refer to an _n
  // file.
  if (bump <= 0) return;
  std::vector<uint8_t> n;
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      float dx = (im.height[im.I(x + 1, y)] - im.height[im.I(x - 1, y)]) * 0.5f * bump;
      // Row y - 1 is above row y in the file.
      float dy = (im.height[im.I(x, y - 1)] - im.height[im.I(x, y + 1)]) * 0.5f * bump;
      // The normal leans away from the rising side. With heights 0.4 on the left and 0.6 on the
      // right and a bump of 2, dx is 0.2, the normalised x is about -0.196 and z about 0.981,
      // stored as 102 and 253 with y at 128. As z starts at 1, the vector has a length of at least
      // 1.
      V3 nn = Norm({-dx, -dy, 1});
      n.push_back(Byte(nn.x * 0.5f + 0.5f));
      n.push_back(Byte(nn.y * 0.5f + 0.5f));
      n.push_back(Byte(nn.z * 0.5f + 0.5f));
    }
  Write(dir + "/" + name + "_n.png", Png(im.w, im.h, 3, n), failures);
}

void Grey(Image& im, int i, float v) { im.r[i] = im.g[i] = im.b[i] = v; }

// Each texture is greyish or tinted lightly so one texture serves several colours (the material
// colour multiplies it).
void MakeTextures(const std::string& dir, int& failures) {
  // With u = x / S running from 0 to just under 1, a pattern closes on itself when it has a whole
  // number of cycles or lattice cells across the tile. Keep such counts whole when changing them,
  // or a line appears where the texture repeats.
  const int S = 128;
  {  // wood grain for furniture: stretched noise rings along u
    Image im(S, S);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        float u = x / float(S), v = y / float(S);
        // The warp shifts the phase by up to 1.5 rings. It changes slowly over the tile, so the
        // twelve lines bend instead of running straight.
        float warp = Fbm(u, v, 2, 3, 11) * 1.5f;
        float ring = 0.5f + 0.5f * std::sin((v * 12 + warp) * 2 * kPi);
        // A period of 64 on 128 pixels puts one lattice point on every second pixel, about the
        // finest detail this image size can hold.
        float fine = Fbm(u, v, 64, 1, 12);
        // Ring and fine lie in 0..1, so t stays between 0.86 and 0.98. The texture only shades the
        // material colour and neither clips at white nor darkens it much.
        float t = 0.86f + 0.07f * ring + 0.05f * fine;
        int i = im.I(x, y);
        im.r[i] = t, im.g[i] = t * 0.97f, im.b[i] = t * 0.93f;
        im.height[i] = ring * 0.5f + fine * 0.5f;
      }
    SaveTexture(dir, "wood_grain", im, false, 0.8f, failures);
  }
  {  // floor planks: four boards a tile, staggered joints, grooves between them
    Image im(S, S);
    const int boards = 4;
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        float u = x / float(S), v = y / float(S);
        // v stays below 1, so the board number is 0 to 3, and bv is the position across that board
        // from 0 to 1.
        int board = static_cast<int>(v * boards);
        float bv = v * boards - board;
        // Shifts are 0, 0.63, 0.26 and 0.89 for the four boards. The end joint sits where bu wraps
        // to 0, so it falls at u = 0, 0.37, 0.74 and 0.11, and no two neighbouring boards share
        // one.
        float shift = (board % 2) * 0.5f + board * 0.13f;
        float bu = std::fmod(u + shift, 1.0f);
        // One lattice value per board, read without interpolation, so the tone is even along a
        // board and changes at its edge. It ranges from 0.74 to 0.90.
        float tone = 0.82f + 0.16f * (Noise(boards, 7).At(board, 0) - 0.5f);
        float grain = Fbm(u, v * 4, 8, 3, 21 + board);
        float ring = 0.5f + 0.5f * std::sin((v * 24 + grain * 5) * 2 * kPi);
        float t = tone * (0.88f + 0.08f * ring + 0.06f * grain);
        // The nearest of the four edges decides: 0 at an edge, 1 on the board. A board is 32
        // pixels wide and 128 long, so 0.04 across and 0.01 along both come to about 1.3 pixels
        // and the grooves look equally wide both ways.
        float groove = std::min({Smooth(0.0f, 0.04f, bv), Smooth(0.0f, 0.04f, 1 - bv), Smooth(0.0f, 0.01f, bu),
                                 Smooth(0.0f, 0.01f, 1 - bu)});
        t *= 0.55f + 0.45f * groove;
        int i = im.I(x, y);
        im.r[i] = t, im.g[i] = t * 0.96f, im.b[i] = t * 0.9f;
        // The groove outweighs the grain by more than ten to one, so in the normal map the gaps
        // stand out and the grain is only a faint relief.
        im.height[i] = groove * 1.0f + ring * 0.08f;
      }
    SaveTexture(dir, "wood_planks", im, false, 3.0f, failures);
  }
  {  // plaster: soft blotches and fine trowel bumps
    Image im(S, S);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        float u = x / float(S), v = y / float(S);
        float big = Fbm(u, v, 4, 3, 31), fine = Fbm(u, v, 32, 2, 32);
        int i = im.I(x, y);
        Grey(im, i, 0.9f + 0.06f * big + 0.04f * fine);
        im.height[i] = big * 0.6f + fine * 0.4f;
      }
    SaveTexture(dir, "plaster", im, false, 2.0f, failures);
  }
  {  // wallpaper: vertical stripes with a small diamond pattern, lightly embossed
    Image im(S, S);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        float u = x / float(S), v = y / float(S);
        float stripe = std::fmod(u * 4, 1.0f) < 0.5f ? 1.0f : 0.0f;
        // Splits the tile into 8 x 8 cells and measures from each cell's centre. Comparing the sum
        // du + dv with a limit gives a diamond; a root of squares would give a circle.
        float du = std::fabs(std::fmod(u * 8, 1.0f) - 0.5f), dv = std::fabs(std::fmod(v * 8, 1.0f) - 0.5f);
        float diamond = du + dv < 0.22f ? 1.0f : 0.0f;
        float paper = Fbm(u, v, 32, 2, 41);
        int i = im.I(x, y);
        float t = 0.86f + 0.08f * stripe + 0.04f * paper;
        // Multiplying by stripe drops the diamonds that fall between the stripes, so every other
        // column of cells stays plain. Blue loses the most and green the least, which tints the
        // diamonds as well as darkening them.
        im.r[i] = t - 0.05f * diamond * stripe, im.g[i] = t - 0.02f * diamond * stripe, im.b[i] = t - 0.08f * diamond * stripe;
        im.height[i] = 0.4f * diamond * stripe + 0.2f * paper;
      }
    SaveTexture(dir, "wallpaper", im, false, 1.5f, failures);
  }
  {  // tiles: 4 x 4 glazed squares with grout
    Image im(S, S);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        float u = x / float(S) * 4, v = y / float(S) * 4;
        float fu = u - std::floor(u), fv = v - std::floor(v);
        // Distance to the nearest edge of the square, from 0 on the edge to 0.5 in the middle.
        // Below 0.02 there is only grout, from 0.06 only tile, with a soft change between so that
        // the edge does not look jagged.
        float e = std::min({fu, 1 - fu, fv, 1 - fv});
        float tile = Smooth(0.02f, 0.06f, e);
        // The integer parts of u and v pick one value for the whole square, so each of the sixteen
        // tiles has its own slight shade.
        float var = Noise(4, 51).At(static_cast<int>(u), static_cast<int>(v));
        float speck = Fbm(x / float(S), y / float(S), 32, 1, 52);
        int i = im.I(x, y);
        float t = tile * (0.93f + 0.05f * var + 0.02f * speck) + (1 - tile) * 0.62f;
        Grey(im, i, t);
        // The second term rises between 0.06 and 0.2 from the edge and rounds the rim of each
        // tile. Heights may exceed 1, here up to 1.2, since only their differences reach the
        // normal map.
        im.height[i] = tile + 0.2f * Smooth(0.06f, 0.2f, e) * tile;
      }
    SaveTexture(dir, "tiles", im, false, 4.0f, failures);
  }
  {  // carpet: dense fine fibre noise
    Image im(S, S);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        float u = x / float(S), v = y / float(S);
        float fibre = Fbm(u, v, 64, 1, 61), blotch = Fbm(u, v, 4, 2, 62);
        int i = im.I(x, y);
        Grey(im, i, 0.78f + 0.16f * fibre + 0.06f * blotch);
        im.height[i] = fibre;
      }
    SaveTexture(dir, "carpet", im, false, 2.5f, failures);
  }
  {  // concrete: grey mottling, pits
    Image im(S, S);
    Rng rng(71);
    std::vector<std::array<float, 3>> pits;
    // Position in pixels and a radius from 0.8 to 2.4. Values in braces are evaluated from left to
    // right, so the draws keep their order with every compiler; as function arguments they might
    // not, and the pits would move.
    for (int k = 0; k < 40; ++k) pits.push_back({rng.Unit() * S, rng.Unit() * S, 0.8f + rng.Unit() * 1.6f});
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        float u = x / float(S), v = y / float(S);
        float m = Fbm(u, v, 4, 4, 72);
        float pit = 0;
        for (auto& p : pits) {
          float dx = std::fabs(x - p[0]), dy = std::fabs(y - p[1]);
          // Takes the shorter way round the tile. A pit 120 pixels off in x is really 8 pixels
          // away across the seam, so a pit on the border goes on at the opposite side.
          dx = std::min(dx, S - dx), dy = std::min(dy, S - dy);
          // Full depth at the centre, fading to 0 at the radius. Taking the maximum makes
          // overlapping pits merge instead of adding up to a deeper one.
          pit = std::max(pit, 1 - Smooth(0, p[2], std::sqrt(dx * dx + dy * dy)));
        }
        int i = im.I(x, y);
        Grey(im, i, (0.72f + 0.2f * m) * (1 - 0.25f * pit));
        im.height[i] = m * 0.5f - pit * 0.6f;
      }
    SaveTexture(dir, "concrete", im, false, 2.5f, failures);
  }
  {  // fabric: a woven over-under pattern
    Image im(S, S);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        float wu = 0.5f + 0.5f * std::sin(x / float(S) * 32 * 2 * kPi);
        float wv = 0.5f + 0.5f * std::sin(y / float(S) * 32 * 2 * kPi);
        // Cells of 4 x 4 pixels in a checkerboard: in one kind the height follows x, in the other
        // y. Each cell spans one full wave, so the threads line up with the cells.
        bool over = ((x * 32 / S) + (y * 32 / S)) % 2 == 0;
        float h = over ? wu : wv;
        float fuzz = Fbm(x / float(S), y / float(S), 16, 2, 81);
        int i = im.I(x, y);
        Grey(im, i, 0.82f + 0.12f * h + 0.06f * fuzz);
        im.height[i] = h * 0.7f + fuzz * 0.3f;
      }
    SaveTexture(dir, "fabric", im, false, 1.5f, failures);
  }
  {  // brushed metal: fine streaks along u
    Image im(S, S);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        // Reading the lattice at column 0 for the whole row makes the main part constant along u,
        // which gives the streaks. The small Fbm part lets them vary a little over their length.
        float streak = Fbm(x / float(S), y / float(S), 2, 1, 91) * 0.3f + Noise(S, 92).At(0, y) * 0.7f;
        int i = im.I(x, y);
        Grey(im, i, 0.85f + 0.15f * streak);
        im.height[i] = streak;
      }
    SaveTexture(dir, "metal", im, false, 0.6f, failures);
  }
  {  // cardboard: corrugation lines and fibres
    Image im(S, S);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        float c = 0.5f + 0.5f * std::sin(x / float(S) * 16 * 2 * kPi);
        float f = Fbm(x / float(S), y / float(S), 16, 3, 101);
        int i = im.I(x, y);
        Grey(im, i, 0.85f + 0.1f * f + 0.05f * c);
        im.height[i] = c * 0.3f + f * 0.3f;
      }
    SaveTexture(dir, "cardboard", im, false, 1.0f, failures);
  }
  {  // dirt mask: blotchy dark stains, alpha is the amount
    Image im(S, S);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        float u = x / float(S), v = y / float(S);
        // Noise below 0.45 becomes an alpha of exactly 0, which leaves gaps between the stains;
        // from 0.75 on the stain is full. The colour is the same everywhere, so only alpha carries
        // the pattern.
        float m = Smooth(0.45f, 0.75f, Fbm(u, v, 4, 4, 111));
        int i = im.I(x, y);
        im.r[i] = 0.28f, im.g[i] = 0.22f, im.b[i] = 0.15f;
        im.a[i] = m * (0.7f + 0.3f * Fbm(u, v, 32, 1, 112));
      }
    SaveTexture(dir, "dirt_mask", im, true, 0, failures);
  }
  {  // grime mask: streaks running down (for walls and tiles), alpha is the amount
    Image im(S, S);
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        float u = x / float(S), v = y / float(S);
        // Scaling v by a quarter makes the noise features four times as tall as they are wide,
        // which turns blotches into streaks.
        float streak = Fbm(u, v * 0.25f, 16, 2, 121);
        float m = Smooth(0.5f, 0.8f, streak * 0.7f + Fbm(u, v, 4, 3, 122) * 0.3f);
        int i = im.I(x, y);
        im.r[i] = 0.3f, im.g[i] = 0.3f, im.b[i] = 0.22f;
        im.a[i] = m * 0.85f;
      }
    SaveTexture(dir, "grime_mask", im, true, 0, failures);
  }
}

// [SECTION] materials

struct Mat {
  // Also the key by which Model::M recognises a material. The fields are filled by position in the
  // constants and models below, so a new field belongs at the end.
  std::string name;
  std::array<float, 3> color;  // display values; written linear
  std::string texture;         // "" or a texture above (its _n map is used when it has one)
  float roughness = 0.8f;
  float alpha = 1;
  float emissive = 0;          // share of the colour given off
  bool doubleSided = false;
};

// Glb only asks whether a key is present and does not read the value, so a texture without a
// normal map is left out here.
const std::map<std::string, bool> kHasNormals = {
    {"wood_grain", true}, {"wood_planks", true}, {"plaster", true}, {"wallpaper", true}, {"tiles", true},
    {"carpet", true},     {"concrete", true},    {"fabric", true},  {"metal", true},     {"cardboard", true},
};

// Splits 0xRRGGBB into shares of 255: 0x7A5236 becomes 0.478, 0.322 and 0.212.
std::array<float, 3> Hex(uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f};
}

// [SECTION] geometry

struct Vertex {
  V3 p, n;
  float u, v;
  // Stays 1, fully open, until BakeOcclusion overwrites it; the parts below leave it out when they
  // add a vertex.
  float ao = 1;
};

struct Box {  // an occluder for the occlusion bake
  V3 mn, mx;
};

// mats, verts and tris run in parallel: entry k of each belongs to the same material, and the
// indices in tris[k] count from the start of verts[k]. Parts should be added through the methods
// below, which keep the three in step.
struct Model {
  std::string name;
  std::vector<Mat> mats;
  std::vector<std::vector<Vertex>> verts;    // per material
  std::vector<std::vector<uint32_t>> tris;   // per material
  std::vector<Box> occluders;
  // Adds the plane y = 0 as an occluder in the bake. Models that hang on a wall or ceiling turn it
  // off.
  bool onFloor = true;
  // Applied as each part is added, so a model that wants another value must set it before its
  // first part, as tile_stack does.
  float uvScale = 1.5f;  // texture repeats per metre

  // Returns the slot for a material and creates it on first use. Only the name is compared: a
  // second material with a known name but another colour would be drawn in the first one's colour.
  // Adding a slot can move the outer vectors, so callers take references into verts and tris only
  // after this call.
  int M(const Mat& m) {
    for (size_t i = 0; i < mats.size(); ++i)
      if (mats[i].name == m.name) return static_cast<int>(i);
    mats.push_back(m);
    verts.emplace_back();
    tris.emplace_back();
    return static_cast<int>(mats.size() - 1);
  }

  // A grid quad from corner `o` along edges `eu`, `ev` (counter-clockwise about their cross
  // product, which is the normal), split into cells of about 0.15 m for the occlusion bake.
  void Quad(int mat, V3 o, V3 eu, V3 ev, float u0 = 0, float v0 = 0) {
    V3 n = Norm(Cross(eu, ev));
    float lu = std::sqrt(Dot(eu, eu)), lv = std::sqrt(Dot(ev, ev));
    // Occlusion is stored per vertex, so a large face needs inner vertices to show a gradient. An
    // edge of 0.28 m gets 2 cells and one of 0.9 m gets 6; at 2.0 m the sum would be 14 and the
    // limit of 10 applies. Even the thinnest edge keeps one cell.
    int nu = std::clamp(static_cast<int>(std::ceil(lu / 0.15f)), 1, 10);
    int nv = std::clamp(static_cast<int>(std::ceil(lv / 0.15f)), 1, 10);
    auto& vs = verts[mat];
    uint32_t base = static_cast<uint32_t>(vs.size());
    for (int j = 0; j <= nv; ++j)
      for (int i = 0; i <= nu; ++i) {
        float a = i / float(nu), b = j / float(nv);
        // Texture coordinates come from lengths in metres, so the pattern has the same size on a
        // large face as on a small one.
        vs.push_back({o + eu * a + ev * b, n, (u0 + a * lu) * uvScale, (v0 + b * lv) * uvScale});
      }
    auto& t = tris[mat];
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        // A row holds nu + 1 vertices. With nu = 2 the first cell has a = 0, b = 1, d = 3 and c =
        // 4, which gives the triangles 0 1 4 and 0 4 3, both counter-clockwise like the quad.
        uint32_t a = base + j * (nu + 1) + i, b = a + 1, c = a + nu + 2, d = a + nu + 1;
        t.insert(t.end(), {a, b, c, a, c, d});
      }
  }

  // An axis-aligned box from its centre and size.
  void BoxAt(const Mat& m, V3 c, V3 s, bool occludes = true) {
    // Each face is its own Quad with its own vertices, so normals are not shared over an edge and
    // the edges stay sharp. The start corners and edge vectors are chosen so that their cross
    // product points outwards; swapping the two edges would turn a face inside out.
    int k = M(m);
    V3 h = s * 0.5f, lo = c - h;
    float X = s.x, Y = s.y, Z = s.z;
    Quad(k, lo + V3{0, 0, Z}, {X, 0, 0}, {0, Y, 0});            // +z
    Quad(k, lo + V3{X, 0, 0}, {-X, 0, 0}, {0, Y, 0});           // -z
    Quad(k, lo + V3{X, 0, Z}, {0, 0, -Z}, {0, Y, 0});           // +x
    Quad(k, lo, {0, 0, Z}, {0, Y, 0});                          // -x
    Quad(k, lo + V3{0, Y, Z}, {X, 0, 0}, {0, 0, -Z});           // +y
    Quad(k, lo, {X, 0, 0}, {0, 0, Z});                          // -y
    // With occludes false the box still receives shade but casts none. Thin fronts, handles and
    // screens use this so that they do not darken the surface they sit on.
    if (occludes) occluders.push_back({lo, c + h});
  }

  // A cylinder or cone frustum standing on `base`, radius r0 at the bottom and r1 at the top.
  void Cylinder(const Mat& m, V3 base, float r0, float r1, float height, int seg = 16, bool caps = true,
                bool occludes = true) {
    int k = M(m);
    auto& vs = verts[k];
    auto& t = tris[k];
    // Vertical part of the side normal: 0 for a straight cylinder, positive when the shape narrows
    // upwards. The floor lamp's shade goes from 0.22 to 0.14 over 0.28 m, a slope of 0.286, so its
    // sides face slightly up. The height must not be 0.
    float slope = (r0 - r1) / height;
    uint32_t start = static_cast<uint32_t>(vs.size());
    const int rings = std::clamp(static_cast<int>(std::ceil(height / 0.2f)), 1, 8);
    for (int j = 0; j <= rings; ++j) {
      float b = j / float(rings);
      float r = r0 + (r1 - r0) * b;
      // Runs to seg inclusive, so the first column is repeated at the end. The copy carries the
      // full circumference as its u; sharing the vertices would squeeze the whole texture
      // backwards into the last segment.
      for (int i = 0; i <= seg; ++i) {
        float a = i / float(seg) * 2 * kPi;
        // Counter-clockwise seen from +y: angle runs from +z towards +x.
        V3 dir{std::sin(a), 0, std::cos(a)};
        V3 n = Norm({dir.x, slope, dir.z});
        // Measured at the wider end, so the texture has its true scale there and is compressed
        // towards the narrower one.
        float circ = 2 * kPi * std::max(r0, r1);
        vs.push_back({base + dir * r + V3{0, height * b, 0}, n, i / float(seg) * circ * uvScale, height * b * uvScale});
      }
    }
    for (int j = 0; j < rings; ++j)
      for (int i = 0; i < seg; ++i) {
        uint32_t a = start + j * (seg + 1) + i, b = a + 1, c = a + seg + 2, d = a + seg + 1;
        t.insert(t.end(), {a, b, c, a, c, d});
      }
    if (caps) {
      for (int top = 0; top < 2; ++top) {
        float r = top ? r1 : r0;
        // A cone that ends in a point has nothing to close at that end.
        if (r <= 0) continue;
        V3 n{0, top ? 1.0f : -1.0f, 0};
        V3 c = base + V3{0, top ? height : 0, 0};
        // The caps get their own vertices because their normals are vertical, while the side's
        // vertices at the same place point outwards. Sharing them would shade the rim as if it
        // were rounded.
        uint32_t centre = static_cast<uint32_t>(vs.size());
        vs.push_back({c, n, 0.5f, 0.5f});
        for (int i = 0; i <= seg; ++i) {
          float a = i / float(seg) * 2 * kPi;
          V3 dir{std::sin(a), 0, std::cos(a)};
          vs.push_back({c + dir * r, n, dir.x * r * uvScale, dir.z * r * uvScale});
        }
        for (int i = 0; i < seg; ++i) {
          uint32_t a = centre + 1 + i, b = a + 1;
          // The rim runs from +z towards +x, which is counter-clockwise seen from above. The
          // bottom is seen from below, so its order is reversed.
          if (top) t.insert(t.end(), {centre, a, b});
          else t.insert(t.end(), {centre, b, a});
        }
      }
    }
    // The occluder is a filled box, so an open shape such as a lamp shade passes false; otherwise
    // its hollow middle would stop rays like a solid.
    if (occludes) {
      float r = std::max(r0, r1) * 0.7f;  // the square inside the circle: its own surface stays outside
      occluders.push_back({base - V3{r, 0, r}, base + V3{r, height, r}});
    }
  }

  // A sphere (or squashed ellipsoid) at `c`.
  void Sphere(const Mat& m, V3 c, V3 radii, int seg = 12, bool occludes = true) {
    int k = M(m);
    auto& vs = verts[k];
    auto& t = tris[k];
    uint32_t start = static_cast<uint32_t>(vs.size());
    // About half as many rings as segments, as the rings cover half a turn and the segments a full
    // one: 12 segments give 7 rings.
    int rings = seg / 2 + 1;
    for (int j = 0; j <= rings; ++j) {
      float phi = j / float(rings) * kPi;  // 0 top .. pi bottom
      for (int i = 0; i <= seg; ++i) {
        float th = i / float(seg) * 2 * kPi;
        V3 d{std::sin(phi) * std::sin(th), std::cos(phi), std::sin(phi) * std::cos(th)};
        V3 p{c.x + d.x * radii.x, c.y + d.y * radii.y, c.z + d.z * radii.z};
        // On a squashed sphere the normal is the direction divided by the radii, not multiplied by
        // them. For a leaf with radii 0.16 and 0.12, a point halfway up leans more towards the
        // vertical, as the flatter surface does. No radius may be 0.
        V3 n = Norm({d.x / radii.x, d.y / radii.y, d.z / radii.z});
        vs.push_back({p, n, i / float(seg) * 2 * uvScale, j / float(rings) * uvScale});
      }
    }
    for (int j = 0; j < rings; ++j)
      for (int i = 0; i < seg; ++i) {
        uint32_t a = start + j * (seg + 1) + i, b = a + 1, cc = a + seg + 2, d = a + seg + 1;
        // Rings go from the top down here, the reverse of Cylinder, so the triangle order is
        // reversed too. At each pole one triangle of every pair collapses to no area, because a
        // whole ring meets in one point there.
        t.insert(t.end(), {a, cc, b, a, d, cc});
      }
    // A box of 0.55 times the radii has its corners at 0.55 * 1.73 = 0.95 of the way to the
    // surface, so it stays inside the ellipsoid.
    if (occludes) occluders.push_back({c - radii * 0.55f, c + radii * 0.55f});
  }
};

// [SECTION] ambient occlusion bake

bool HitBox(const Box& b, V3 o, V3 d, float maxT) {
  // Clips the ray to the space between each pair of box planes and keeps the overlap in t0..t1.
  // Starting at 0 ignores boxes behind the origin, and maxT limits the reach; as d has unit
  // length, both are metres. A start inside the box counts as a hit, so the caller sorts that case
  // out first.
  float t0 = 0, t1 = maxT;
  for (int a = 0; a < 3; ++a) {
    // For a ray parallel to the planes the huge factor replaces a division by zero. If the origin
    // lies between them, the limits become a large negative and a large positive number and change
    // nothing; if it lies outside, both have the same sign and the ray misses.
    float inv = std::fabs(d[a]) > 1e-9f ? 1.0f / d[a] : 1e9f;
    float ta = (b.mn[a] - o[a]) * inv, tb = (b.mx[a] - o[a]) * inv;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// The share of a cosine-weighted hemisphere of rays that meets another part within `reach`.
void BakeOcclusion(Model& m) {
  const int kRays = 32;
  const float reach = 0.45f;
  std::vector<V3> dirs;  // fixed directions around +y, cosine-weighted
  // Seeded on each call, so every model and every vertex uses the same 32 directions. Neighbouring
  // vertices then differ by their surroundings and not by chance.
  Rng rng(2024);
  for (int i = 0; i < kRays; ++i) {
    // Each ray draws r1 from its own 1/32 slice of 0..1, which spreads the rays evenly. The root
    // places points uniformly on a disc, and lifting them onto the hemisphere gives the cosine
    // weighting: r1 near 0 points along the normal, near 1 along the surface. The result has unit
    // length.
    float r1 = (i + rng.Unit()) / kRays, r2 = rng.Unit();
    float r = std::sqrt(r1), th = 2 * kPi * r2;
    dirs.push_back({r * std::cos(th), std::sqrt(std::max(0.0f, 1 - r1)), r * std::sin(th)});
  }
  for (auto& vs : m.verts)
    for (auto& v : vs) {
      V3 n = v.n;
      // The helper axis must not be parallel to the normal. For a level face, Cross with the y
      // axis would be zero and Norm would answer with straight up, the normal itself, leaving no
      // usable frame; so steep normals take the x axis.
      V3 t = Norm(std::fabs(n.y) < 0.9f ? Cross({0, 1, 0}, n) : Cross({1, 0, 0}, n));
      V3 b = Cross(n, t);
      // Starts 4 mm off the surface, so that rounding does not make a ray hit the very face it
      // leaves.
      V3 o = v.p + n * 0.004f;
      int hits = 0;
      for (V3 d0 : dirs) {
        V3 d = t * d0.x + n * d0.y + b * d0.z;
        bool hit = false;
        // -o.y / d.y is the distance along the ray to the floor. From 0.2 m up, a ray with d.y =
        // -0.5 meets it after 0.4 m and counts, while one with -0.4 needs 0.5 m and does not. A
        // point just under the floor gets a negative distance, which counts too, so undersides
        // resting on it come out dark. The -1e-4 keeps level rays from being divided by almost
        // zero.
        if (m.onFloor && d.y < -1e-4f && -o.y / d.y < reach) hit = true;
        for (size_t k = 0; !hit && k < m.occluders.size(); ++k) {
          const Box& bx = m.occluders[k];
          // Rays leave a convex part's own face outwards; a box the vertex is buried in (an
          // overlapping part) says nothing about it.
          bool inside = o.x > bx.mn.x && o.x < bx.mx.x && o.y > bx.mn.y && o.y < bx.mx.y && o.z > bx.mn.z &&
                        o.z < bx.mx.z;
          if (!inside && HitBox(bx, o, d, reach)) hit = true;
        }
        hits += hit;
      }
      // Scales the hits so that 16 of 32 give 0.625 and a fully enclosed point still keeps 0.25
      // instead of going black.
      v.ao = 1.0f - 0.75f * hits / float(kRays);
    }
}

// [SECTION] glTF binary

float Linear(float display) { return std::pow(display, 2.2f); }

// Fills the binary part first, one primitive per material, because the JSON needs its offsets and
// sizes; then it writes the materials and finally joins header, JSON and binary. BakeOcclusion has
// to run before this, as the occlusion is stored in the vertex colours here.
std::vector<uint8_t> Glb(const Model& m) {
  std::vector<uint8_t> bin;
  Json views = Json::array(), accessors = Json::array(), prims = Json::array();
  auto align = [&] {
    while (bin.size() % 4) bin.push_back(0);
  };
  // Aligning comes before the offset is taken, so each view starts on a multiple of four as glTF
  // needs for floats. An odd number of 16-bit indices leaves two bytes over, which the next call
  // fills.
  auto view = [&](const void* data, size_t bytes, int target) {
    align();
    size_t off = bin.size();
    bin.insert(bin.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    views.push_back({{"buffer", 0}, {"byteOffset", off}, {"byteLength", bytes}, {"target", target}});
    return static_cast<int>(views.size() - 1);
  };
  for (size_t k = 0; k < m.mats.size(); ++k) {
    const auto& vs = m.verts[k];
    // An empty material gets no primitive, but it is still written to the materials list, so the
    // index k stored in the other primitives keeps pointing at the right one.
    if (vs.empty()) continue;
    std::vector<float> pos, nrm, uv;
    std::vector<uint8_t> col;
    // The bounds start from a real vertex and not from 0, which would stretch them to the origin.
    // glTF requires min and max on the position accessor.
    V3 mn = vs[0].p, mx = vs[0].p;
    for (auto& v : vs) {
      pos.insert(pos.end(), {v.p.x, v.p.y, v.p.z});
      nrm.insert(nrm.end(), {v.n.x, v.n.y, v.n.z});
      // glTF's v runs down the image.
      uv.insert(uv.end(), {v.u, 1.0f - v.v});
      // Vertex colours are multiplied in as linear values, so the display-like occlusion is
      // converted first: 0.625 becomes about 0.356 and is stored as 91, and the lowest value 0.25
      // becomes 12.
      uint8_t a = Byte(Linear(v.ao));
      col.insert(col.end(), {a, a, a, 255});
      mn = {std::min(mn.x, v.p.x), std::min(mn.y, v.p.y), std::min(mn.z, v.p.z)};
      mx = {std::max(mx.x, v.p.x), std::max(mx.y, v.p.y), std::max(mx.z, v.p.z)};
    }
    const int count = static_cast<int>(vs.size());
    // The component code must match the array passed to view: 5126 goes with floats, 5121 with
    // bytes, 5123 with uint16_t and 5125 with uint32_t. Normalized makes readers map the colour
    // bytes to 0..1.
    auto acc = [&](int view, int comp, const char* type, bool normalized = false) {
      Json a = {{"bufferView", view}, {"componentType", comp}, {"count", count}, {"type", type}};
      if (normalized) a["normalized"] = true;
      accessors.push_back(a);
      return static_cast<int>(accessors.size() - 1);
    };
    int aPos = acc(view(pos.data(), pos.size() * 4, 34962), 5126, "VEC3");
    accessors[aPos]["min"] = {mn.x, mn.y, mn.z};
    accessors[aPos]["max"] = {mx.x, mx.y, mx.z};
    int aNrm = acc(view(nrm.data(), nrm.size() * 4, 34962), 5126, "VEC3");
    int aUv = acc(view(uv.data(), uv.size() * 4, 34962), 5126, "VEC2");
    int aCol = acc(view(col.data(), col.size(), 34962), 5121, "VEC4", true);
    const auto& t = m.tris[k];
    int aIdx;
    // With 65535 vertices the highest index is 65534. The value 65535 itself is reserved in glTF
    // for 16-bit indices, so one more vertex switches to 32 bits.
    if (count <= 65535) {
      std::vector<uint16_t> i16(t.begin(), t.end());
      aIdx = static_cast<int>(accessors.size());
      accessors.push_back({{"bufferView", view(i16.data(), i16.size() * 2, 34963)}, {"componentType", 5123},
                           {"count", t.size()}, {"type", "SCALAR"}});
    } else {
      aIdx = static_cast<int>(accessors.size());
      accessors.push_back({{"bufferView", view(t.data(), t.size() * 4, 34963)}, {"componentType", 5125},
                           {"count", t.size()}, {"type", "SCALAR"}});
    }
    prims.push_back({{"attributes", {{"POSITION", aPos}, {"NORMAL", aNrm}, {"TEXCOORD_0", aUv}, {"COLOR_0", aCol}}},
                     {"indices", aIdx},
                     {"material", k}});
  }
  // Pads the end as well, since a chunk's length must be a multiple of four. It comes before the
  // document is built, so the buffer's byteLength includes the padding.
  align();
  Json images = Json::array(), textures = Json::array(), materials = Json::array();
  std::map<std::string, int> texIndex;
  // Gives each file one image and one texture and returns the same index when another material
  // asks again. The paths are relative to the models folder, so main's two output folders must
  // keep their places to each other. Nothing here checks that the image exists.
  auto tex = [&](const std::string& file) {
    if (auto it = texIndex.find(file); it != texIndex.end()) return it->second;
    images.push_back({{"uri", "../textures/materials/" + file + ".png"}});
    textures.push_back({{"source", images.size() - 1}, {"sampler", 0}});
    return texIndex[file] = static_cast<int>(textures.size() - 1);
  };
  for (auto& mt : m.mats) {
    // glTF takes colour factors as linear values, hence the conversion from display values; alpha
    // is a plain share and stays as it is.
    Json pbr = {{"baseColorFactor", {Linear(mt.color[0]), Linear(mt.color[1]), Linear(mt.color[2]), mt.alpha}},
                {"metallicFactor", 0.0},
                {"roughnessFactor", mt.roughness}};
    Json j = {{"name", mt.name}, {"pbrMetallicRoughness", pbr}};
    if (!mt.texture.empty()) {
      j["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", tex(mt.texture)}};
      if (kHasNormals.count(mt.texture)) j["normalTexture"] = {{"index", tex(mt.texture + "_n")}, {"scale", 1.0}};
    }
    // Without this the default mode is opaque and readers ignore alpha. Only the bottle glass, at
    // 0.75, needs it here.
    if (mt.alpha < 1) j["alphaMode"] = "BLEND";
    if (mt.emissive > 0)
      j["emissiveFactor"] = {Linear(mt.color[0]) * mt.emissive, Linear(mt.color[1]) * mt.emissive,
                             Linear(mt.color[2]) * mt.emissive};
    if (mt.doubleSided) j["doubleSided"] = true;
    materials.push_back(j);
  }
  // The brace depth matters: a list of key and value pairs becomes an object, and one more level
  // around it makes an array with one object, which glTF expects for scenes, nodes, meshes and
  // buffers.
  Json doc = {{"asset", {{"version", "2.0"}, {"generator", "vostrel tools/gen_models"}}},
              {"scene", 0},
              {"scenes", {{{"nodes", {0}}}}},
              {"nodes", {{{"name", m.name}, {"mesh", 0}}}},
              {"meshes", {{{"name", m.name}, {"primitives", prims}}}},
              {"materials", materials},
              {"buffers", {{{"byteLength", bin.size()}}}},
              {"bufferViews", views},
              {"accessors", accessors}};
  // glTF does not allow empty arrays, so a model without textures leaves all three out. The
  // textures refer to sampler 0, which is therefore written whenever there is one.
  if (!textures.empty()) {
    doc["textures"] = textures;
    doc["images"] = images;
    // Trilinear from mipmaps: tiled floors and walls seen at a slant do not shimmer.
    doc["samplers"] = {{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 10497}, {"wrapT", 10497}}};
  }
  // The text is padded with spaces, which JSON ignores, so the binary chunk after it starts on a
  // multiple of four. The lengths below are taken after the padding.
  std::string js = doc.dump();
  while (js.size() % 4) js.push_back(' ');
  std::vector<uint8_t> out;
  // Writes the lowest byte first whatever the machine's own byte order, as the format demands.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  u32(0x46546C67);  // "glTF"
  u32(2);
  // Total length: 12 bytes of file header, then 8 bytes of chunk header before each part. With
  // 1000 bytes of JSON and 5000 of binary that is 6028.
  u32(static_cast<uint32_t>(12 + 8 + js.size() + 8 + bin.size()));
  u32(static_cast<uint32_t>(js.size()));
  u32(0x4E4F534A);  // "JSON"
  out.insert(out.end(), js.begin(), js.end());
  u32(static_cast<uint32_t>(bin.size()));
  u32(0x004E4942);  // "BIN"
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

// [SECTION] the furniture

// Shared materials; models take a copy and may tint it.
const Mat kWoodDark{"WoodDark", Hex(0x7A5236), "wood_grain", 0.6f};
const Mat kWoodLight{"WoodLight", Hex(0xD2AE80), "wood_grain", 0.6f};
const Mat kWoodWhite{"PaintedWhite", Hex(0xEDEBE6), "", 0.5f};
const Mat kMetal{"Metal", Hex(0xC4C8CE), "metal", 0.35f};
const Mat kMetalDark{"MetalDark", Hex(0x3C3F45), "metal", 0.45f};
const Mat kCeramic{"Ceramic", Hex(0xF4F4F0), "", 0.12f};
const Mat kBlack{"Black", Hex(0x1E1F22), "", 0.5f};
// The two last values are alpha 1 and an emissive share of 0.15, so screens glow faintly even in
// the dark.
const Mat kScreen{"Screen", Hex(0x1A2533), "", 0.1f, 1, 0.15f};
const Mat kRubber{"Rubber", Hex(0x2A2A2A), "", 0.9f};

Mat Fabric(const char* name, uint32_t rgb) { return {name, Hex(rgb), "fabric", 0.95f}; }
Mat Plastic(const char* name, uint32_t rgb) { return {name, Hex(rgb), "", 0.45f}; }

std::vector<Model> Furniture() {
  std::vector<Model> out;
  // Runs the build function on a fresh model and keeps the result. The name becomes the file name
  // in main, so it must be unique or the later model overwrites the earlier one.
  auto add = [&](const char* name, const std::function<void(Model&)>& build, bool onFloor = true) {
    Model m;
    m.name = name;
    m.onFloor = onFloor;
    build(m);
    out.push_back(std::move(m));
  };

  // Living room
  add("sofa", [](Model& m) {
    Mat f = Fabric("SofaFabric", 0x3F6E78), cushion = Fabric("SofaCushion", 0x4D8290);
    float W = 2.0f, D = 0.9f;
    m.BoxAt(f, {0, 0.26f, 0}, {W, 0.28f, D});                          // base
    m.BoxAt(f, {0, 0.6f, -D / 2 + 0.1f}, {W, 0.55f, 0.2f});             // back
    m.BoxAt(f, {-W / 2 + 0.1f, 0.47f, 0}, {0.2f, 0.35f, D});            // arms
    m.BoxAt(f, {W / 2 - 0.1f, 0.47f, 0}, {0.2f, 0.35f, D});
    // Each cushion is 0.78 m wide and starts 1 cm from its arm, which leaves 2 cm between the two.
    // They rest on the base at 0.40 m, making the seat 0.52 m high.
    for (int i = 0; i < 2; ++i)                                          // seat cushions
      m.BoxAt(cushion, {-0.4f + i * 0.8f, 0.46f, 0.08f}, {0.78f, 0.12f, 0.68f});
    for (int i = 0; i < 2; ++i)
      m.BoxAt(cushion, {-0.4f + i * 0.8f, 0.7f, -0.22f}, {0.76f, 0.38f, 0.14f});
    for (float x : {-0.9f, 0.9f})
      for (float z : {-0.38f, 0.38f}) m.BoxAt(kWoodDark, {x, 0.06f, z}, {0.06f, 0.12f, 0.06f});
  });
  add("armchair", [](Model& m) {
    Mat f = Fabric("ChairFabric", 0xC0892E), cushion = Fabric("ChairCushion", 0xD29B3E);
    m.BoxAt(f, {0, 0.26f, 0}, {0.9f, 0.28f, 0.85f});
    m.BoxAt(f, {0, 0.62f, -0.33f}, {0.9f, 0.6f, 0.2f});
    m.BoxAt(f, {-0.36f, 0.48f, 0.02f}, {0.18f, 0.32f, 0.8f});
    m.BoxAt(f, {0.36f, 0.48f, 0.02f}, {0.18f, 0.32f, 0.8f});
    m.BoxAt(cushion, {0, 0.46f, 0.08f}, {0.54f, 0.12f, 0.62f});
    for (float x : {-0.38f, 0.38f})
      for (float z : {-0.35f, 0.35f}) m.BoxAt(kWoodDark, {x, 0.06f, z}, {0.06f, 0.12f, 0.06f});
  });
  add("coffee_table", [](Model& m) {
    m.BoxAt(kWoodLight, {0, 0.4f, 0}, {1.1f, 0.05f, 0.6f});
    m.BoxAt(kWoodLight, {0, 0.14f, 0}, {1.0f, 0.03f, 0.5f});
    for (float x : {-0.5f, 0.5f})
      for (float z : {-0.25f, 0.25f}) m.BoxAt(kWoodDark, {x, 0.2f, z}, {0.05f, 0.4f, 0.05f});
  });
  add("tv_stand", [](Model& m) {
    m.BoxAt(kWoodWhite, {0, 0.25f, 0}, {1.6f, 0.5f, 0.42f});
    m.BoxAt(kBlack, {0, 0.92f, 0}, {1.3f, 0.78f, 0.05f});              // television
    // The front of the screen ends 3 mm before the black casing. Faces in the same plane would
    // flicker against each other, so details laid on a surface are set slightly proud in the other
    // models too.
    m.BoxAt(kScreen, {0, 0.93f, 0.026f}, {1.24f, 0.72f, 0.004f}, false);
    m.BoxAt(kBlack, {0, 0.52f, 0}, {0.3f, 0.04f, 0.2f});
    m.BoxAt(kBlack, {0, 0.55f, 0}, {0.06f, 0.1f, 0.04f});
  });
  add("bookshelf", [](Model& m) {
    float W = 0.9f, H = 1.9f, D = 0.32f;
    m.BoxAt(kWoodDark, {-W / 2 + 0.02f, H / 2, 0}, {0.04f, H, D});
    m.BoxAt(kWoodDark, {W / 2 - 0.02f, H / 2, 0}, {0.04f, H, D});
    m.BoxAt(kWoodDark, {0, H / 2, -D / 2 + 0.01f}, {W, H, 0.02f});
    Rng r(5);
    const uint32_t books[] = {0x8E3B3B, 0x2F5D8A, 0xC9A227, 0x3C7A4C, 0xE6E1D3, 0x6B4C7A};
    for (int s = 0; s < 5; ++s) {
      // Five boards 0.465 m apart, from 0.02 to 1.88 m. The tallest book is 0.36 m, so it clears
      // the board above.
      float y = 0.02f + s * (H - 0.04f) / 4.0f;
      m.BoxAt(kWoodDark, {0, y, 0}, {W - 0.08f, 0.03f, D});
      if (s == 4) break;
      float x = -W / 2 + 0.06f;
      // Stops at x = 0.30. A book started just before that is at most 0.06 m wide and ends well
      // short of the side panel at 0.41.
      while (x < W / 2 - 0.15f) {
        // The draws for width, height, colour and gap follow a fixed order from one generator.
        // Adding or moving one changes every book after it.
        float bw = 0.025f + r.Unit() * 0.035f, bh = 0.22f + r.Unit() * 0.14f;
        char n[16];
        int c = static_cast<int>(r.Next() % 6);
        // The colour number goes into the name because M tells materials apart by name; with one
        // shared name all books would take the first one's colour.
        std::snprintf(n, sizeof n, "Book%d", c);
        m.BoxAt(Plastic(n, books[c]), {x + bw / 2, y + 0.015f + bh / 2, 0.01f}, {bw, bh, D - 0.08f}, false);
        x += bw + 0.004f;
        if (r.Unit() < 0.1f) x += 0.08f;
      }
    }
  });
  add("rug", [](Model& m) {
    // The border's top is at 10 mm and the inner field's at 12 mm, so the field shows without
    // fighting the border for the same plane.
    m.BoxAt(Fabric("RugBorder", 0xE3D4B6), {0, 0.005f, 0}, {2.0f, 0.01f, 1.4f}, false);
    m.BoxAt(Fabric("Rug", 0xA8554A), {0, 0.007f, 0}, {1.7f, 0.01f, 1.1f}, false);
  });
  add("floor_lamp", [](Model& m) {
    m.Cylinder(kMetalDark, {0, 0, 0}, 0.16f, 0.16f, 0.03f, 20);
    m.Cylinder(kMetalDark, {0, 0.03f, 0}, 0.015f, 0.015f, 1.35f, 8);
    // Double-sided because the shade is an open shell without caps: its inside can be seen from
    // below and would otherwise be culled.
    Mat shade{"LampShade", Hex(0xF3E6C8), "fabric", 0.9f, 1, 0.6f, true};
    m.Cylinder(shade, {0, 1.3f, 0}, 0.22f, 0.14f, 0.28f, 20, false, false);
  });
  add("ceiling_lamp", [](Model& m) {
    // Here y = 0 is the ceiling and the lamp hangs into negative y. The model must be added with
    // onFloor false, since below y = 0 the bake would count each downward ray as hitting the
    // floor.
    m.Cylinder(kMetal, {0, -0.03f, 0}, 0.06f, 0.06f, 0.03f, 12);
    m.Cylinder(kBlack, {0, -0.55f, 0}, 0.005f, 0.005f, 0.52f, 6);
    Mat shade{"LampGlass", Hex(0xFFF4DC), "", 0.2f, 1, 0.9f, true};
    m.Cylinder(shade, {0, -0.75f, 0}, 0.26f, 0.06f, 0.2f, 20, false, false);
  }, false);
  add("plant", [](Model& m) {
    Mat pot{"Pot", Hex(0xB5643C), "", 0.8f}, soil{"Soil", Hex(0x3E2C20), "", 1.0f};
    Mat leaf{"Leaf", Hex(0x4C8A3C), "", 0.6f}, leaf2{"LeafDark", Hex(0x35703A), "", 0.6f};
    m.Cylinder(pot, {0, 0, 0}, 0.15f, 0.2f, 0.36f, 16);
    m.Cylinder(soil, {0, 0.33f, 0}, 0.18f, 0.18f, 0.02f, 16, true, false);
    m.Cylinder(kWoodDark, {0, 0.34f, 0}, 0.015f, 0.01f, 0.45f, 6);
    Rng r(9);
    for (int i = 0; i < 9; ++i) {
      // A step of 2.4 radians is about 137.5 degrees, so successive leaves do not line up above
      // each other. Heights run from 0.55 to 1.0 m and the distance from the stem from 0.05 to
      // 0.21 m.
      float a = i * 2.4f, h = 0.55f + r.Unit() * 0.45f, d = 0.05f + r.Unit() * 0.16f;
      m.Sphere(i % 2 ? leaf : leaf2, {std::sin(a) * d, h, std::cos(a) * d}, {0.16f, 0.12f, 0.16f}, 10);
    }
  });
  add("picture_frame", [](Model& m) {
    // The back of the frame lies at z = 0, ready to sit against a wall. The picture stands 3 mm
    // before the frame and the hill another 1 mm before the picture.
    m.BoxAt(kWoodDark, {0, 0.3f, 0.01f}, {0.6f, 0.45f, 0.02f});
    Mat art{"Painting", Hex(0x6C94B8), "", 0.7f};
    m.BoxAt(art, {0, 0.3f, 0.021f}, {0.52f, 0.37f, 0.004f}, false);
    Mat sun{"PaintingSun", Hex(0xE9B44C), "", 0.7f};
    m.Cylinder(sun, {0.12f, 0.38f, 0.023f}, 0.05f, 0.05f, 0.001f, 16, true, false);
    Mat hill{"PaintingHill", Hex(0x5E8C4A), "", 0.7f};
    m.BoxAt(hill, {0, 0.16f, 0.022f}, {0.52f, 0.09f, 0.004f}, false);
  }, false);

  // Dining and kitchen
  add("dining_table", [](Model& m) {
    m.BoxAt(kWoodLight, {0, 0.74f, 0}, {1.6f, 0.05f, 0.9f});
    for (float x : {-0.72f, 0.72f})
      for (float z : {-0.38f, 0.38f}) m.BoxAt(kWoodLight, {x, 0.36f, z}, {0.07f, 0.72f, 0.07f});
    m.BoxAt(kWoodLight, {0, 0.66f, 0}, {1.4f, 0.08f, 0.03f});
  });
  add("chair", [](Model& m) {
    m.BoxAt(kWoodLight, {0, 0.45f, 0}, {0.44f, 0.04f, 0.44f});
    for (float x : {-0.19f, 0.19f})
      for (float z : {-0.19f, 0.19f}) m.BoxAt(kWoodLight, {x, 0.22f, z}, {0.035f, 0.44f, 0.035f});
    for (float x : {-0.19f, 0.19f}) m.BoxAt(kWoodLight, {x, 0.7f, -0.19f}, {0.035f, 0.46f, 0.035f});
    for (int i = 0; i < 3; ++i) m.BoxAt(kWoodLight, {0, 0.62f + i * 0.12f, -0.19f}, {0.36f, 0.05f, 0.02f});
    m.BoxAt(Fabric("ChairPad", 0x9E4B3F), {0, 0.48f, 0.01f}, {0.38f, 0.03f, 0.38f});
  });
  add("kitchen_counter", [](Model& m) {
    // Three cabinets, a worktop with a sink on the left and a stove on the right.
    Mat front{"CabinetFront", Hex(0xE8E4DA), "", 0.4f};
    Mat top{"Worktop", Hex(0x5A5550), "concrete", 0.35f};
    float W = 1.8f, D = 0.6f;
    m.BoxAt(kBlack, {0, 0.05f, 0.02f}, {W, 0.1f, D - 0.06f});
    m.BoxAt(front, {0, 0.48f, 0}, {W, 0.76f, D});
    for (int i = 0; i < 3; ++i) {
      // Centres at -0.6, 0 and 0.6; fronts 0.56 m wide leave 4 cm between them, which shows the
      // cabinet's three parts.
      float x = -W / 2 + 0.3f + i * 0.6f;
      m.BoxAt(front, {x, 0.48f, D / 2 + 0.01f}, {0.56f, 0.72f, 0.02f}, false);
      m.BoxAt(kMetal, {x, 0.78f, D / 2 + 0.03f}, {0.2f, 0.02f, 0.02f}, false);
    }
    // Worktop around the sink hole.
    m.BoxAt(top, {0.25f, 0.88f, 0}, {W - 0.5f + 0.0f, 0.04f, D + 0.02f});
    m.BoxAt(top, {-W / 2 + 0.04f, 0.88f, 0}, {0.08f, 0.04f, D + 0.02f});
    m.BoxAt(top, {-0.5f, 0.88f, 0.25f}, {0.44f, 0.04f, 0.12f});
    m.BoxAt(top, {-0.5f, 0.88f, -0.25f}, {0.44f, 0.04f, 0.12f});
    // Sink basin: a floor and four walls below the worktop.
    m.BoxAt(kMetal, {-0.5f, 0.72f, 0}, {0.44f, 0.02f, 0.38f}, false);
    m.BoxAt(kMetal, {-0.72f, 0.79f, 0}, {0.01f, 0.16f, 0.38f}, false);
    m.BoxAt(kMetal, {-0.28f, 0.79f, 0}, {0.01f, 0.16f, 0.38f}, false);
    m.BoxAt(kMetal, {-0.5f, 0.79f, 0.19f}, {0.44f, 0.16f, 0.01f}, false);
    m.BoxAt(kMetal, {-0.5f, 0.79f, -0.19f}, {0.44f, 0.16f, 0.01f}, false);
    m.Cylinder(kMetal, {-0.5f, 0.9f, -0.26f}, 0.02f, 0.02f, 0.28f, 8);
    m.BoxAt(kMetal, {-0.5f, 1.17f, -0.17f}, {0.03f, 0.03f, 0.2f});
    // Stove: black glass top with four rings and knobs.
    m.BoxAt(kBlack, {0.5f, 0.905f, 0}, {0.58f, 0.01f, 0.52f}, false);
    Mat ring{"HobRing", Hex(0x55555A), "", 0.3f};
    for (float x : {0.36f, 0.64f})
      for (float z : {-0.12f, 0.12f}) m.Cylinder(ring, {x, 0.91f, z}, 0.08f, 0.08f, 0.003f, 20, true, false);
    for (int i = 0; i < 4; ++i) m.Cylinder(kBlack, {0.32f + i * 0.12f, 0.8f, D / 2 + 0.02f}, 0.018f, 0.018f, 0.02f, 10);
  });
  add("fridge", [](Model& m) {
    Mat body{"FridgeBody", Hex(0xF1F2F0), "", 0.25f};
    m.BoxAt(body, {0, 0.92f, 0}, {0.7f, 1.84f, 0.66f});
    // The upper door starts at 0.94 m and the lower ends at 0.92, so a 2 cm gap separates them
    // although both have the body's material.
    m.BoxAt(body, {0, 1.38f, 0.34f}, {0.68f, 0.88f, 0.03f}, false);
    m.BoxAt(body, {0, 0.47f, 0.34f}, {0.68f, 0.9f, 0.03f}, false);
    m.BoxAt(kMetal, {-0.28f, 1.1f, 0.37f}, {0.03f, 0.3f, 0.03f}, false);
    m.BoxAt(kMetal, {-0.28f, 0.78f, 0.37f}, {0.03f, 0.3f, 0.03f}, false);
  });

  // Bedroom
  add("bed", [](Model& m) {
    Mat sheet = Fabric("Sheet", 0xEDE9DF), duvet = Fabric("Duvet", 0x7C93B5), pillow = Fabric("Pillow", 0xF7F5F0);
    m.BoxAt(kWoodDark, {0, 0.2f, 0}, {1.5f, 0.25f, 2.1f});
    m.BoxAt(kWoodDark, {0, 0.55f, -1.03f}, {1.56f, 1.1f, 0.06f});
    m.BoxAt(kWoodDark, {0, 0.3f, 1.03f}, {1.56f, 0.5f, 0.05f});
    // The layers overlap by about a centimetre from frame to mattress to duvet, so no gap shows.
    // The duvet starts at z = -0.4, clear of the pillows, which end at -0.6.
    m.BoxAt(sheet, {0, 0.42f, 0}, {1.44f, 0.2f, 2.0f});
    m.BoxAt(duvet, {0, 0.54f, 0.3f}, {1.5f, 0.06f, 1.4f});
    m.BoxAt(pillow, {-0.35f, 0.58f, -0.78f}, {0.6f, 0.12f, 0.36f});
    m.BoxAt(pillow, {0.35f, 0.58f, -0.78f}, {0.6f, 0.12f, 0.36f});
    for (float x : {-0.7f, 0.7f})
      for (float z : {-1.0f, 1.0f}) m.BoxAt(kWoodDark, {x, 0.04f, z}, {0.07f, 0.08f, 0.07f});
  });
  add("wardrobe", [](Model& m) {
    m.BoxAt(kWoodWhite, {0, 1.0f, 0}, {1.2f, 2.0f, 0.6f});
    m.BoxAt(kWoodWhite, {-0.3f, 1.02f, 0.305f}, {0.58f, 1.9f, 0.02f}, false);
    m.BoxAt(kWoodWhite, {0.3f, 1.02f, 0.305f}, {0.58f, 1.9f, 0.02f}, false);
    m.BoxAt(kMetal, {-0.04f, 1.05f, 0.33f}, {0.02f, 0.25f, 0.02f}, false);
    m.BoxAt(kMetal, {0.04f, 1.05f, 0.33f}, {0.02f, 0.25f, 0.02f}, false);
  });
  add("nightstand", [](Model& m) {
    m.BoxAt(kWoodDark, {0, 0.28f, 0}, {0.45f, 0.5f, 0.4f});
    m.BoxAt(kWoodDark, {0, 0.04f, 0}, {0.4f, 0.08f, 0.35f});
    m.BoxAt(kWoodLight, {0, 0.4f, 0.205f}, {0.4f, 0.16f, 0.02f}, false);
    m.BoxAt(kMetal, {0, 0.4f, 0.22f}, {0.1f, 0.02f, 0.02f}, false);
  });
  add("desk_lamp", [](Model& m) {
    m.Cylinder(kMetalDark, {0, 0, 0}, 0.08f, 0.08f, 0.02f, 16);
    m.Cylinder(kMetalDark, {0, 0.02f, 0}, 0.01f, 0.01f, 0.32f, 8);
    Mat shade{"LampShade", Hex(0xF3E6C8), "fabric", 0.9f, 1, 0.6f, true};
    m.Cylinder(shade, {0, 0.28f, 0}, 0.13f, 0.08f, 0.16f, 16, false, false);
  });

  // Bathroom
  add("bathtub", [](Model& m) {
    float W = 1.7f, D = 0.75f, H = 0.58f, t = 0.08f;
    // Built from a floor and four walls so that the inside is really open, for the eye and for the
    // occlusion rays. The end walls are shorter by two wall thicknesses to fit between the long
    // ones.
    m.BoxAt(kCeramic, {0, 0.06f, 0}, {W, 0.12f, D});
    m.BoxAt(kCeramic, {0, H / 2, D / 2 - t / 2}, {W, H, t});
    m.BoxAt(kCeramic, {0, H / 2, -D / 2 + t / 2}, {W, H, t});
    m.BoxAt(kCeramic, {W / 2 - t / 2, H / 2, 0}, {t, H, D - 2 * t});
    m.BoxAt(kCeramic, {-W / 2 + t / 2, H / 2, 0}, {t, H, D - 2 * t});
    m.Cylinder(kMetal, {-W / 2 + 0.14f, H, 0}, 0.025f, 0.025f, 0.18f, 8);
    m.BoxAt(kMetal, {-W / 2 + 0.22f, H + 0.17f, 0}, {0.16f, 0.03f, 0.03f});
  });
  add("toilet", [](Model& m) {
    m.Cylinder(kCeramic, {0, 0, 0.05f}, 0.13f, 0.18f, 0.38f, 16);
    m.Cylinder(kCeramic, {0, 0.38f, 0.08f}, 0.2f, 0.2f, 0.04f, 20);
    m.BoxAt(kCeramic, {0, 0.62f, -0.2f}, {0.42f, 0.42f, 0.18f});
    m.BoxAt(kCeramic, {0, 0.85f, -0.2f}, {0.44f, 0.03f, 0.2f});
    m.BoxAt(kMetal, {0.12f, 0.88f, -0.2f}, {0.06f, 0.02f, 0.04f});
  });
  add("bathroom_sink", [](Model& m) {
    m.Cylinder(kCeramic, {0, 0, 0}, 0.09f, 0.12f, 0.78f, 16);
    m.BoxAt(kCeramic, {0, 0.84f, 0}, {0.56f, 0.12f, 0.44f});
    m.Cylinder(kMetal, {0, 0.9f, -0.15f}, 0.018f, 0.018f, 0.14f, 8);
    m.BoxAt(kMetal, {0, 1.03f, -0.1f}, {0.025f, 0.025f, 0.12f});
    Mat mirror{"Mirror", Hex(0xBFD2DC), "", 0.02f};
    m.BoxAt(mirror, {0, 1.55f, -0.2f}, {0.5f, 0.7f, 0.02f}, false);
  });

  // Office
  add("desk", [](Model& m) {
    m.BoxAt(kWoodLight, {0, 0.74f, 0}, {1.4f, 0.04f, 0.7f});
    m.BoxAt(kWoodWhite, {-0.5f, 0.36f, 0}, {0.4f, 0.72f, 0.66f});
    for (int i = 0; i < 3; ++i) {
      // Fronts 0.2 m high at a spacing of 0.22 m leave 2 cm between the drawers.
      m.BoxAt(kWoodWhite, {-0.5f, 0.14f + i * 0.22f, 0.335f}, {0.38f, 0.2f, 0.02f}, false);
      m.BoxAt(kMetal, {-0.5f, 0.2f + i * 0.22f, 0.35f}, {0.12f, 0.015f, 0.015f}, false);
    }
    m.BoxAt(kMetalDark, {0.66f, 0.36f, -0.3f}, {0.04f, 0.72f, 0.04f});
    m.BoxAt(kMetalDark, {0.66f, 0.36f, 0.3f}, {0.04f, 0.72f, 0.04f});
  });
  add("computer", [](Model& m) {
    // Monitor (screen 0.5 x 0.3 facing +z at 0.27 above the foot), keyboard, mouse.
    m.BoxAt(kBlack, {0, 0.01f, -0.1f}, {0.22f, 0.02f, 0.16f});
    m.BoxAt(kBlack, {0, 0.14f, -0.13f}, {0.04f, 0.24f, 0.03f});
    m.BoxAt(kBlack, {0, 0.3f, -0.1f}, {0.54f, 0.34f, 0.03f});
    m.BoxAt(kScreen, {0, 0.3f, -0.084f}, {0.5f, 0.3f, 0.002f}, false);
    m.BoxAt(Plastic("Keys", 0x2B2D31), {0, 0.012f, 0.15f}, {0.42f, 0.024f, 0.14f});
    // Uses the keyboard's material name and so lands in the same material slot, which saves a
    // primitive.
    m.BoxAt(Plastic("Keys", 0x2B2D31), {0.3f, 0.01f, 0.16f}, {0.06f, 0.02f, 0.1f});
  });
  add("office_chair", [](Model& m) {
    Mat seat = Fabric("SeatFabric", 0x303a48);
    m.Cylinder(kMetalDark, {0, 0.05f, 0}, 0.03f, 0.03f, 0.38f, 8);
    for (int i = 0; i < 5; ++i) {
      // Five feet 72 degrees apart. The castors have their centres at 3 cm with a radius of 3 cm,
      // so they just touch the floor.
      float a = i * 2 * kPi / 5;
      m.BoxAt(kMetalDark, {std::sin(a) * 0.16f, 0.05f, std::cos(a) * 0.16f}, {0.08f, 0.04f, 0.08f});
      m.Sphere(kRubber, {std::sin(a) * 0.28f, 0.03f, std::cos(a) * 0.28f}, {0.03f, 0.03f, 0.03f}, 8);
    }
    m.BoxAt(kMetalDark, {0, 0.05f, 0}, {0.56f, 0.03f, 0.08f});
    m.BoxAt(kMetalDark, {0, 0.05f, 0}, {0.08f, 0.03f, 0.56f});
    m.BoxAt(seat, {0, 0.48f, 0}, {0.5f, 0.08f, 0.48f});
    m.BoxAt(seat, {0, 0.82f, -0.22f}, {0.46f, 0.52f, 0.07f});
    m.BoxAt(kMetalDark, {0, 0.56f, -0.22f}, {0.05f, 0.14f, 0.04f});
  });
  add("filing_cabinet", [](Model& m) {
    Mat body{"CabinetMetal", Hex(0x8C959E), "metal", 0.4f};
    m.BoxAt(body, {0, 0.65f, 0}, {0.46f, 1.3f, 0.6f});
    for (int i = 0; i < 4; ++i) {
      m.BoxAt(body, {0, 0.17f + i * 0.31f, 0.305f}, {0.42f, 0.28f, 0.02f}, false);
      m.BoxAt(kMetalDark, {0, 0.25f + i * 0.31f, 0.32f}, {0.14f, 0.02f, 0.02f}, false);
    }
  });

  // Bins and tools
  add("dustbin", [](Model& m) {
    Mat bin = Plastic("BinGreen", 0x3E7D3A);
    m.Cylinder(bin, {0, 0, 0}, 0.16f, 0.19f, 0.45f, 20, false);
    m.Cylinder(bin, {0, 0, 0}, 0.16f, 0.16f, 0.01f, 20);
    Mat inner = Plastic("BinInner", 0x24401F);
    m.Cylinder(inner, {0, 0.01f, 0}, 0.17f, 0.185f, 0.43f, 20, false, false);
  });
  add("garbage_container", [](Model& m) {
    // An open skip, 0.9 x 0.7 x 0.9 outside with 5 cm walls (the garbage task throws into it),
    // its lid standing open at the back, on four wheels.
    Mat body = Plastic("ContainerGreen", 0x2F6E3E), lid = Plastic("ContainerLid", 0x245A31);
    const float W = 0.9f, H = 0.7f, t = 0.05f, y0 = 0.0f;
    m.BoxAt(body, {0, y0 + t / 2, 0}, {W, t, W});
    m.BoxAt(body, {0, y0 + H / 2, W / 2 - t / 2}, {W, H, t});
    m.BoxAt(body, {0, y0 + H / 2, -W / 2 + t / 2}, {W, H, t});
    // Side walls fit between front and back, 0.8 m long. As each wall is its own occluder, the
    // bake darkens the inside by the real walls and leaves the opening free.
    m.BoxAt(body, {W / 2 - t / 2, y0 + H / 2, 0}, {t, H, W - 2 * t});
    m.BoxAt(body, {-W / 2 + t / 2, y0 + H / 2, 0}, {t, H, W - 2 * t});
    m.BoxAt(lid, {0, y0 + H + 0.015f, W / 2 - t / 2}, {W + 0.04f, 0.03f, t + 0.04f});  // rim
    m.BoxAt(lid, {0, y0 + H + 0.015f, -W / 2 + t / 2}, {W + 0.04f, 0.03f, t + 0.04f});
    m.BoxAt(lid, {0, y0 + H + 0.45f, -W / 2 - 0.03f}, {W + 0.04f, 0.9f, 0.03f});       // open lid
    m.BoxAt(kMetalDark, {0, y0 + H * 0.6f, W / 2 + 0.02f}, {0.6f, 0.04f, 0.04f});      // handle
    for (float x : {-0.36f, 0.36f})
      for (float z : {-0.36f, 0.36f}) m.Cylinder(kRubber, {x, -0.0f, z}, 0.045f, 0.045f, 0.03f, 10);
  });
  add("paint_roller", [](Model& m) {
    Mat nap = Fabric("RollerNap", 0xF2EFE6), handle = Plastic("RollerHandle", 0xD04A2C);
    // Lying along x: the roller sleeve, the wire frame and the handle.
    m.BoxAt(nap, {0, 0.03f, 0}, {0.23f, 0.06f, 0.06f});
    m.BoxAt(kMetal, {0.13f, 0.03f, 0}, {0.02f, 0.01f, 0.01f});
    m.BoxAt(kMetal, {0.14f, 0.06f, 0}, {0.01f, 0.06f, 0.01f});
    m.BoxAt(handle, {0.14f, 0.16f, 0}, {0.03f, 0.16f, 0.03f});
  });
  add("spray_washer", [](Model& m) {
    Mat body = Plastic("WasherBody", 0xE8C02A);
    m.BoxAt(body, {0, 0.28f, 0}, {0.34f, 0.44f, 0.3f});
    m.BoxAt(kBlack, {0, 0.54f, -0.08f}, {0.3f, 0.04f, 0.04f});
    m.BoxAt(kBlack, {-0.13f, 0.57f, -0.08f}, {0.04f, 0.1f, 0.04f});
    m.BoxAt(kBlack, {0.13f, 0.57f, -0.08f}, {0.04f, 0.1f, 0.04f});
    for (float x : {-0.16f, 0.16f}) m.Cylinder(kRubber, {x, 0, 0.1f}, 0.06f, 0.06f, 0.12f, 12);
    m.BoxAt(kBlack, {0.0f, 0.08f, 0.24f}, {0.05f, 0.05f, 0.18f});
  });
  add("tile_stack", [](Model& m) {
    Mat tile{"TileGlaze", Hex(0xDCE6EA), "tiles", 0.2f};
    // Set before the first BoxAt, because the scale goes into the coordinates as each box is
    // added.
    m.uvScale = 2.0f;
    // The small shifts repeat every six tiles and keep the pile from looking like one block. A
    // tile is 10 mm thick at a spacing of 12 mm, so a thin dark gap shows between them.
    for (int i = 0; i < 8; ++i) m.BoxAt(tile, {(i % 2) * 0.008f, 0.006f + i * 0.012f, (i % 3) * 0.006f}, {0.3f, 0.01f, 0.3f});
    m.BoxAt(Mat{"Cardboard", Hex(0xB08A5A), "cardboard", 0.9f}, {0, 0.05f, 0.155f}, {0.32f, 0.1f, 0.005f}, false);
  });

  // Trash
  add("trash_can", [](Model& m) {
    Mat can{"CanRed", Hex(0xC0392B), "metal", 0.3f};
    m.Cylinder(can, {0, 0, 0}, 0.033f, 0.033f, 0.12f, 12);
    m.Cylinder(kMetal, {0, 0.12f, 0}, 0.03f, 0.03f, 0.005f, 12);
  });
  add("trash_bottle", [](Model& m) {
    Mat glass{"BottleGlass", Hex(0x3F8A5A), "", 0.05f, 0.75f};
    m.Cylinder(glass, {0, 0, 0}, 0.035f, 0.035f, 0.17f, 12);
    // The shoulder narrows from the body's radius to the neck's, and each piece starts at the
    // height where the last one ends, so the outline is unbroken.
    m.Cylinder(glass, {0, 0.17f, 0}, 0.035f, 0.013f, 0.05f, 12);
    m.Cylinder(glass, {0, 0.22f, 0}, 0.013f, 0.013f, 0.05f, 8);
  });
  add("trash_paper", [](Model& m) {
    Mat paper{"Paper", Hex(0xEDE8DC), "cardboard", 0.9f};
    Rng r(13);
    for (int i = 0; i < 5; ++i)
      m.Sphere(paper, {(r.Unit() - 0.5f) * 0.04f, 0.04f + (r.Unit() - 0.5f) * 0.03f, (r.Unit() - 0.5f) * 0.04f},
               {0.04f, 0.035f, 0.04f}, 6);
  });
  add("trash_box", [](Model& m) {
    Mat card{"Cardboard", Hex(0xB08A5A), "cardboard", 0.9f};
    m.BoxAt(card, {0, 0.12f, 0}, {0.36f, 0.24f, 0.28f});
    m.BoxAt(Mat{"Tape", Hex(0xC9B27A), "", 0.4f}, {0, 0.241f, 0}, {0.06f, 0.004f, 0.29f}, false);
    m.BoxAt(card, {0.1f, 0.25f, 0.0f}, {0.16f, 0.01f, 0.28f}, false);
  });
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets = argc > 1 ? argv[1] : std::string(VOSTREL_SOURCE_DIR) + "/assets";
  int failures = 0;
  std::string texDir = assets + "/textures/materials", modelDir = assets + "/models";
  // Two codes are needed because the second call would clear an error left by the first. Folders
  // that already exist are not an error.
  std::error_code ec1, ec2;
  std::filesystem::create_directories(texDir, ec1);
  std::filesystem::create_directories(modelDir, ec2);
  if (ec1 || ec2) {
    std::fprintf(stderr, "gen_models: cannot make %s or %s\n", texDir.c_str(), modelDir.c_str());
    return 1;
  }
  MakeTextures(texDir, failures);
  // The bake changes the model in place and has to come before Glb, which reads the occlusion. The
  // models name their textures by path only, so the order of textures and models does not matter.
  for (Model& m : Furniture()) {
    BakeOcclusion(m);
    Write(modelDir + "/" + m.name + ".glb", Glb(m), failures);
    size_t v = 0, t = 0;
    for (size_t k = 0; k < m.verts.size(); ++k) v += m.verts[k].size(), t += m.tris[k].size() / 3;
    std::printf("%-18s %zu materials, %zu vertices, %zu triangles\n", m.name.c_str(), m.mats.size(), v, t);
  }
  // Any failed write makes the exit code 1, so a build step notices it although the other files
  // were written.
  return failures ? 1 : 0;
}
