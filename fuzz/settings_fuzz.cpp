// libFuzzer target for the settings store's file: any bytes in settings.json must load as some
// values (or an empty store, the file set aside), never a crash; and whatever loaded must be
// written back and read again unchanged.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <variant>

#include "ScratchDir.h"
#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsStore.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

std::string g_dir;

using Value = std::variant<int, float, std::string>;

std::map<std::string, Value> Snapshot() {
  std::map<std::string, Value> out;
  for (auto& k : SettingsStore::Keys()) {
    switch (SettingsStore::KindOf(k)) {
      case SettingsStore::Kind::Int: {
        int v = SettingsStore::GetInt(k, 0);
        if (SettingsStore::GetFloat(k, 0) != static_cast<float>(v)) std::abort();
        if (SettingsStore::GetString(k, "fallback") != "fallback") std::abort();
        out[k] = v;
        break;
      }
      case SettingsStore::Kind::Float: {
        float v = SettingsStore::GetFloat(k, 0);
        if (!std::isfinite(v)) std::abort();
        if (SettingsStore::GetInt(k, -7) != -7) std::abort();
        out[k] = v;
        break;
      }
      case SettingsStore::Kind::String:
        out[k] = SettingsStore::GetString(k);
        break;
      case SettingsStore::Kind::None:
        std::fprintf(stderr, "listed key without a value\n");
        std::abort();
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // FUZZ_LOG=1 shows the error lines, for looking into one input.
  if (!std::getenv("FUZZ_LOG")) Log::SetSink([](LogLevel, std::string_view) {});
  g_dir = fuzz::MakeScratchDir("settings-fuzz");
  DataFolder::SetOverride(g_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::error_code ec;
  for (auto& e : fs::directory_iterator(g_dir, ec)) fs::remove(e.path(), ec);  // set-aside files
  {
    std::ofstream out(g_dir + "/" + SettingsStore::kFileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  SettingsStore::Reload();
  auto loaded = Snapshot();

  // Written through by a change, the file must read back as the same values.
  SettingsStore::SetInt("\x01probe", 1);
  SettingsStore::DeleteKey("\x01probe");
  SettingsStore::Reload();
  auto again = Snapshot();
  if (again != loaded) {
    std::fprintf(stderr, "values changed across a write: %zu keys before, %zu after\n", loaded.size(),
                 again.size());
    std::abort();
  }
  return 0;
}
