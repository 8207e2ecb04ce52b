/*
 * Turns code points into metrics and atlas pixels through FreeType. The factories fill an ordered
 * list of faces, main face first, and FaceFor sends a code point to the first that has it. Advance
 * and Glyph look in their caches, then set the chosen face's size and load the glyph; Glyph also
 * gets it room from Pack and copies its coverage into the atlas. A FreeType face has one current
 * size, so SetSize has to run before a glyph or line metric is read. The asset loader for ttf and
 * otf is registered during static initialisation.
 */
#include "platform/render/Font.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/core/Log.h"
#include "platform/data/AssetDatabase.h"
#include "platform/core/Math.h"

namespace eng {

// [SECTION] FreeType plumbing

namespace {

// Started on first use and kept; a failed start is kept too, as null, so AddFace then fails each
// time without a retry.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) {
      Log::Error("Font: FreeType could not start");
      return static_cast<FT_Library>(nullptr);
    }
    return l;
  }();
  return lib;
}

// Debian's font packages; the first that opens is the main face.
const char* const kMainFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
};
const char* const kFallbackFonts[] = {
    "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
};

// Size in the high 32 bits, code point in the low: 'A' (0x41) at 16 px gives 0x1000000041.
uint64_t Key(char32_t cp, int px) { return (static_cast<uint64_t>(px) << 32) | cp; }

constexpr int kAtlasWidth = 1024;
constexpr int kAtlasStartHeight = 512;
constexpr int kAtlasMaxHeight = 4096;

}  // namespace

struct Font::Face {
  FT_Face face = nullptr;
  // The size last set on the face; 0 means none yet, and SetSize clamps to at least 1, so its
  // first call gets through to FreeType.
  int px = 0;
  std::string path;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

Font::Font() : atlas_(kAtlasWidth, kAtlasStartHeight, Color(1, 1, 1, 0)) {
  atlas_.name = "FontAtlas";
  atlas_.repeat = false;
}

// Defined here because destroying faces_ needs the complete Face type, which the header only
// declares.
Font::~Font() = default;

bool Font::AddFace(const std::string& path, std::string* error) {
  FT_Library lib = Library();
  if (!lib) {
    if (error) *error = "FreeType is not available";
    return false;
  }
  auto f = std::make_unique<Face>();
  f->path = path;
  if (FT_New_Face(lib, path.c_str(), 0, &f->face) != 0 || !f->face) {
    // Keeps ~Face from releasing a handle that was not opened.
    f->face = nullptr;
    if (error) *error = "cannot open font file " + path;
    return false;
  }
  if (!FT_IS_SCALABLE(f->face)) {
    if (error) *error = "font file " + path + " has no scalable outlines";
    return false;
  }
  // FaceFor looks glyphs up by Unicode code point, and FT_Get_Char_Index reads whichever charmap
  // is selected.
  FT_Select_Charmap(f->face, FT_ENCODING_UNICODE);
  faces_.push_back(std::move(f));
  return true;
}

std::shared_ptr<Font> Font::Default() { return DefaultStyled(false, false); }

std::shared_ptr<Font> Font::DefaultStyled(bool bold, bool italic) {
  static std::shared_ptr<Font> fonts[4];
  int k = (bold ? 1 : 0) + (italic ? 2 : 0);
  if (fonts[k]) return fonts[k];
  std::shared_ptr<Font> f(new Font());
  if (k != 0) {
    static const char* const kStyled[4] = {
        nullptr, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"};
    // The slot then shares the plain default, so the missing file is not tried again.
    if (!f->AddFace(kStyled[k], nullptr)) return fonts[k] = Default();
    f->name = bold && italic ? "Default-BoldItalic" : bold ? "Default-Bold" : "Default-Italic";
    if (bold) f->AddFace("/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf", nullptr);
  } else {
    f->name = "Default";
    for (const char* p : kMainFonts)
      if (f->AddFace(p, nullptr)) break;
    if (!f->valid()) {
      Log::Error("Font: no font file found (install fonts-dejavu-core); text will not be drawn");
      return fonts[k] = f;
    }
  }
  // Either branch above has left at least one face, so faces_[0] exists; the comparison avoids
  // opening the main face twice.
  for (const char* p : kFallbackFonts)
    if (f->faces_[0]->path != p) f->AddFace(p, nullptr);
  return fonts[k] = f;
}

std::shared_ptr<Font> Font::FromFile(const std::string& path, std::string* error) {
  std::shared_ptr<Font> f(new Font());
  if (!f->AddFace(path, error)) return nullptr;
  auto slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  // "Foo.ttf" becomes "Foo"; without a dot the whole file name stays.
  f->name = file.substr(0, file.find_last_of('.'));
  for (const char* p : kMainFonts) f->AddFace(p, nullptr);
  for (const char* p : kFallbackFonts) f->AddFace(p, nullptr);
  return f;
}

bool Font::SetSize(Face& f, int px) {
  px = Mathf::Clamp(px, 1, kMaxPixelSize);
  if (f.px == px) return true;
  if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(px)) != 0) return false;
  // Recorded only after success, so a size that failed is tried again.
  f.px = px;
  return true;
}

// Misses are cached as -1 too. That holds because faces are added only in the factories, before
// the font is handed out.
Font::Face* Font::FaceFor(char32_t cp) {
  auto it = faceOf_.find(cp);
  int idx = -1;
  if (it != faceOf_.end()) {
    idx = it->second;
  } else {
    for (size_t i = 0; i < faces_.size(); ++i)
      if (FT_Get_Char_Index(faces_[i]->face, cp) != 0) {
        idx = static_cast<int>(i);
        break;
      }
    faceOf_[cp] = idx;
  }
  return idx >= 0 ? faces_[idx].get() : nullptr;
}

// [SECTION] metrics

float Font::Ascent(int px) {
  if (!valid() || !SetSize(*faces_[0], px)) return 0;
  // FreeType metrics are in 1/64 pixel: 928 gives 14.5.
  return faces_[0]->face->size->metrics.ascender / 64.0f;
}

float Font::Descent(int px) {
  if (!valid() || !SetSize(*faces_[0], px)) return 0;
  // FreeType counts down from the baseline as negative: -256 gives 4.
  return -faces_[0]->face->size->metrics.descender / 64.0f;
}

float Font::LineHeight(int px) {
  if (!valid() || !SetSize(*faces_[0], px)) return 0;
  return faces_[0]->face->size->metrics.height / 64.0f;
}

bool Font::HasGlyph(char32_t cp) { return valid() && FaceFor(cp) != nullptr; }

float Font::Advance(char32_t cp, int px) {
  if (!valid()) return 0;
  px = Mathf::Clamp(px, 1, kMaxPixelSize);
  uint64_t k = Key(cp, px);
  if (auto it = advances_.find(k); it != advances_.end()) return it->second;
  Face* f = FaceFor(cp);
  FT_UInt gi = f ? FT_Get_Char_Index(f->face, cp) : 0;
  // With no face for the code point, glyph 0 (.notdef) of the main face is measured, the same box
  // Glyph draws.
  if (!f) f = faces_[0].get();
  float adv = 0;
  if (SetSize(*f, px) && FT_Load_Glyph(f->face, gi, FT_LOAD_TARGET_LIGHT) == 0)
    adv = f->face->glyph->advance.x / 64.0f;
  advances_[k] = adv;
  return adv;
}

// [SECTION] atlas

bool Font::Pack(int w, int h, int& x, int& y) {
  const int pad = 1;
  if (w + 2 * pad > atlas_.width()) return false;
  // A full shelf is closed and the next starts above its tallest glyph: at x 1000 a glyph 30 wide
  // needs 1031 of 1024, so a shelf at y 1, 20 high, is followed by one at y 22.
  if (shelfX_ + w + pad > atlas_.width()) {
    shelfY_ += shelfH_ + pad;
    shelfX_ = pad;
    shelfH_ = 0;
  }
  while (shelfY_ + h + pad > atlas_.height()) {
    if (atlas_.height() >= kAtlasMaxHeight) return false;
    Grow();
  }
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + pad;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

void Font::Grow() {
  // Rows count from the bottom, so doubling the height keeps every glyph where it was.
  std::vector<uint8_t> old = atlas_.pixels();
  int w = atlas_.width();
  atlas_.Resize(w, atlas_.height() * 2, Color(1, 1, 1, 0));
  std::memcpy(atlas_.pixels().data(), old.data(), old.size());
  atlas_.Apply();
}

// A returned reference lasts until the atlas is cleared, which a later call for another glyph can
// do; don't hold it across calls.
const GlyphInfo& Font::Glyph(char32_t cp, int px) {
  static const GlyphInfo kNone;
  if (!valid()) return kNone;
  px = Mathf::Clamp(px, 1, kMaxPixelSize);
  uint64_t k = Key(cp, px);
  if (auto it = glyphs_.find(k); it != glyphs_.end()) return it->second;

  GlyphInfo g;
  Face* f = FaceFor(cp);
  g.found = f != nullptr;
  FT_UInt gi = f ? FT_Get_Char_Index(f->face, cp) : 0;
  if (!f) f = faces_[0].get();
  if (!SetSize(*f, px) || FT_Load_Glyph(f->face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
    return glyphs_[k] = g;
  FT_GlyphSlot slot = f->face->glyph;
  // The slot belongs to the face and the next load overwrites it, so everything needed is copied
  // out before returning.
  const FT_Bitmap& bm = slot->bitmap;
  g.advance = slot->advance.x / 64.0f;
  g.left = static_cast<float>(slot->bitmap_left);
  g.top = static_cast<float>(slot->bitmap_top);
  int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
    int x = 0, y = 0;
    if (!Pack(w, h, x, y)) {
      // Full at the largest size: start over. Text drawn earlier this frame may show wrong
      // glyphs for one frame; the next frame rasterises what it needs again.
      Log::Warning("Font: glyph atlas full, clearing it");
      // Cached positions point into the old atlas and must go with it; advances_ holds no
      // positions and stays.
      glyphs_.clear();
      atlas_.Resize(kAtlasWidth, kAtlasStartHeight, Color(1, 1, 1, 0));
      shelfX_ = shelfY_ = 1;
      shelfH_ = 0;
      // Too big even for an empty atlas: cached with its metrics but no ink.
      if (!Pack(w, h, x, y)) return glyphs_[k] = g;
    }
    // Fetched after Pack, which may have resized the atlas.
    auto& pix = atlas_.pixels();
    const int aw = atlas_.width();
    for (int r = 0; r < h; ++r) {
      // Rows are pitch bytes apart, which can be more than the width.
      const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
      // With y = 22 and h = 10, bitmap row 0 lands in atlas row 31 and row 9 in row 22.
      int row = y + (h - 1 - r);  // bitmap rows run top-down, atlas rows bottom-up
      uint8_t* dst = &pix[(static_cast<size_t>(row) * aw + x) * 4];
      // Only alpha is written; the colour stays white from the atlas fill.
      for (int c = 0; c < w; ++c) dst[c * 4 + 3] = src[c];
    }
    atlas_.ApplyRegion(x, y, w, h);
    g.x = x;
    g.y = y;
    g.w = w;
    g.h = h;
  }
  return glyphs_[k] = g;
}

}  // namespace eng

// [SECTION] asset loading

namespace eng {
namespace {

std::shared_ptr<Asset> LoadFontAsset(const AssetFile& f, const std::type_info&, std::string& error) {
  auto font = Font::FromFile(f.fullPath, &error);
  if (font) {
    // Replaces the name FromFile took from the file name.
    font->name = f.name;
    font->path = f.path;
  }
  return font;
}

[[maybe_unused]] const bool kFontLoaders = [] {
  AssetDatabase::RegisterLoader("ttf", LoadFontAsset);
  AssetDatabase::RegisterLoader("otf", LoadFontAsset);
  return true;
}();

}  // namespace
}  // namespace eng
