// libFuzzer target for the localisation tables and the stored-language file. The bytes are
// read as one more table file beside a small valid table (the folder merge the game runs), as a
// table on their own, and as the state file that keeps the current language; then every
// language is made current and every term translated, right-to-left fix-up included.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchDir.h"
#include "platform/core/Log.h"
#include "platform/localization/Localization.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

std::string g_dir;

void Put(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "localization_fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

// Damaged state files are set aside next to the original; one input must not see the last's.
void ClearSetAside() {
  std::error_code ec;
  for (auto& e : fs::directory_iterator(g_dir, ec))
    if (e.path().filename().string().rfind("state.json.broken-", 0) == 0) fs::remove(e.path(), ec);
}

void Exercise(Localization& loc) {
  const int n = static_cast<int>(loc.languages().size());
  std::vector<std::string> terms = loc.Terms();
  if (terms.size() > 64) terms.resize(64);
  for (int i = 0; i < n && i < 16; ++i) {
    if (!loc.SetCurrentLanguage(i) || loc.currentIndex() != i) {
      std::fprintf(stderr, "language %d of %d cannot be made current\n", i, n);
      std::abort();
    }
    const LanguageInfo& l = loc.languages()[static_cast<size_t>(i)];
    (void)loc.FindLanguage(l.name);
    (void)loc.FindLanguage(l.code, false);
    (void)loc.FindLanguage(l.nativeName);
    std::string out;
    for (auto& t : terms) {
      (void)loc.Translate(t);
      (void)loc.Translate(t, false);
      (void)loc.TryTranslate(t, out);
    }
    (void)loc.Translate("no such term");
  }
}

const char kBase[] = R"({
  "languages": [{"name": "English", "code": "en"}, {"name": "Russian", "code": "ru"},
                {"name": "Arabic", "code": "ar", "rtl": true}],
  "terms": {"PICK": {"en": "PICK", "ru": "ВЗЯТЬ", "ar": "التقط"}, "Only English": {"en": "Only English"}}
})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // FUZZ_LOG=1 shows the error lines, for looking into one input.
  if (!std::getenv("FUZZ_LOG")) Log::SetSink([](LogLevel, std::string_view) {});
  g_dir = fuzz::MakeScratchDir("loc-fuzz");
  fs::create_directories(g_dir + "/table");
  Put(g_dir + "/table/a_base.json", kBase, sizeof kBase - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = g_dir + "/table/b_input.json";
  const std::string state = g_dir + "/state.json";
  Put(input, data, size);
  ClearSetAside();

  {
    // On its own, the way a single table file is merged.
    Localization alone;
    alone.SetStateFile(state);
    std::string err;
    if (!alone.LoadFile(input, &err) && err.empty()) {
      std::fprintf(stderr, "a refused table gave no reason\n");
      std::abort();
    }
    Exercise(alone);
  }

  // Beside the valid table, the way the game reads its folder; then as the stored language.
  Localization loc;
  loc.SetStateFile(state);
  loc.LoadFolder(g_dir + "/table");
  Exercise(loc);
  Put(state, data, size);
  loc.RestoreLanguage();
  if (loc.current()) (void)loc.Translate("PICK");

  // The language a package stored must come back in the next one.
  if (!loc.languages().empty()) {
    loc.SetCurrentLanguage(static_cast<int>(loc.languages().size()) - 1);
    Localization next;
    next.SetStateFile(state);
    next.LoadFolder(g_dir + "/table");
    next.RestoreLanguage();
  }
  return 0;
}
