// libFuzzer target for the right-to-left fix-up on arbitrary bytes (UTF-8 or not). The input is
// placed right before an unmapped page, so that a read past its end by the bidi library, which
// the sanitizers do not see into, still stops the run.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/localization/RtlFixer.h"

using eng::RtlFixer;

namespace {

constexpr size_t kMaxInput = 1 << 16;

char* GuardedEnd() {
  static char* end = [] {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t span = (kMaxInput + page - 1) / page * page;
    void* m = mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED || mprotect(static_cast<char*>(m) + span, page, PROT_NONE) != 0) std::abort();
    return static_cast<char*>(m) + span;
  }();
  return end;
}

size_t Lines(std::string_view s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

// Well-formed UTF-8: what a glyph renderer can draw.
bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t more = c < 0x80 ? 0 : c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 9;
    if (more == 9 || (more > 0 && more >= s.size() - i)) return false;
    uint32_t cp = more == 0 ? c : c & (0x3F >> more);
    for (size_t k = 1; k <= more; ++k) {
      auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return -1;
  char* at = GuardedEnd() - size;
  if (size) std::memcpy(at, data, size);
  std::string_view in(at, size);

  bool rtl = RtlFixer::HasRightToLeft(in);
  for (auto base : {RtlFixer::Base::RightToLeft, RtlFixer::Base::Auto}) {
    std::string out = RtlFixer::Fix(in, base);
    if (!rtl && out != in) {
      std::fprintf(stderr, "text without right-to-left letters was changed\n");
      std::abort();
    }
    if (rtl && !ValidUtf8(out)) {
      std::fprintf(stderr, "fixed text is not well-formed UTF-8\n");
      std::abort();
    }
    if (Lines(out) != Lines(in)) {
      std::fprintf(stderr, "lines: %zu in, %zu out\n", Lines(in), Lines(out));
      std::abort();
    }
  }
  return 0;
}
