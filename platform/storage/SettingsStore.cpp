#include "platform/storage/SettingsStore.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"

namespace eng {
namespace {

using Value = std::variant<int, float, std::string>;

// Far above anything the game stores; a bigger file is treated as damaged.
constexpr size_t kFileLimit = 4u << 20;

struct State {
  std::map<std::string, Value, std::less<>> values;
  uint64_t loadedGeneration = 0;  // DataFolder generation the values were read from
  std::string path;
  bool unsaved = false;  // the last write failed
};

State& St() {
  static State s;
  return s;
}

void LoadFrom(State& s) {
  s.values.clear();
  s.unsaved = false;
  s.path = DataFolder::PathFor(SettingsStore::kFileName);
  s.loadedGeneration = DataFolder::generation();
  AtomicFile::RemoveStaleTemps(s.path);
  if (!AtomicFile::Exists(s.path)) return;

  auto text = AtomicFile::ReadAll(s.path, kFileLimit);
  if (!text) {
    AtomicFile::SetAside(s.path, text.error());
    return;
  }
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    AtomicFile::SetAside(s.path, doc.is_discarded() ? "settings are not valid JSON"
                                                    : "settings are not a JSON object");
    return;
  }
  for (auto& [key, v] : doc.items()) {
    if (v.is_number_integer()) {
      // Signed and unsigned JSON integers both land here; only 32-bit values are ours.
      bool fits = v.is_number_unsigned()
                      ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                      : (v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                         v.get<int64_t>() <= std::numeric_limits<int>::max());
      if (fits) {
        s.values[key] = static_cast<int>(v.get<int64_t>());
        continue;
      }
    } else if (v.is_number_float()) {
      float f = static_cast<float>(v.get<double>());
      if (std::isfinite(f)) {
        s.values[key] = f;
        continue;
      }
    } else if (v.is_string()) {
      s.values[key] = v.get<std::string>();
      continue;
    }
    Log::Error("Settings value of \"" + key + "\" is not an integer, float or string; ignored");
  }
}

State& Loaded() {
  State& s = St();
  if (s.loadedGeneration != DataFolder::generation()) LoadFrom(s);
  return s;
}

bool Write(State& s) {
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [key, v] : s.values) {
    if (auto* i = std::get_if<int>(&v)) doc[key] = *i;
    else if (auto* f = std::get_if<float>(&v)) doc[key] = static_cast<double>(*f);
    else doc[key] = std::get<std::string>(v);
  }
  // Replacement keeps a key or value with broken UTF-8 from making the dump fail.
  std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (s.path.empty()) s.path = DataFolder::PathFor(SettingsStore::kFileName);
  Status st = AtomicFile::WriteAll(s.path, text);
  s.unsaved = !st;
  if (!st) Log::Error("Settings could not be saved: " + st.error());
  return st.ok();
}

void Put(std::string_view key, Value v) {
  State& s = Loaded();
  auto it = s.values.find(key);
  if (it != s.values.end()) {
    if (it->second == v && !s.unsaved) return;  // unchanged: spare the disk
    it->second = std::move(v);
  } else {
    s.values.emplace(std::string(key), std::move(v));
  }
  Write(s);
}

template <class T>
const T* Find(std::string_view key) {
  State& s = Loaded();
  auto it = s.values.find(key);
  return it == s.values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

int SettingsStore::GetInt(std::string_view key, int fallback) {
  const int* v = Find<int>(key);
  return v ? *v : fallback;
}

void SettingsStore::SetInt(std::string_view key, int value) { Put(key, value); }

float SettingsStore::GetFloat(std::string_view key, float fallback) {
  if (const float* v = Find<float>(key)) return *v;
  if (const int* v = Find<int>(key)) return static_cast<float>(*v);
  return fallback;
}

void SettingsStore::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    Log::Warning("Settings value of \"" + std::string(key) + "\" is not a finite number; not stored");
    return;
  }
  Put(key, value);
}

std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string(fallback);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}

bool SettingsStore::HasKey(std::string_view key) { return KindOf(key) != Kind::None; }

SettingsStore::Kind SettingsStore::KindOf(std::string_view key) {
  State& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) return Kind::None;
  switch (it->second.index()) {
    case 0: return Kind::Int;
    case 1: return Kind::Float;
    default: return Kind::String;
  }
}

void SettingsStore::DeleteKey(std::string_view key) {
  State& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) return;
  s.values.erase(it);
  Write(s);
}

void SettingsStore::DeleteAll() {
  State& s = Loaded();
  s.values.clear();
  Write(s);
}

bool SettingsStore::Save() {
  State& s = Loaded();
  if (!s.unsaved && AtomicFile::Exists(s.path)) return true;
  return Write(s);
}

std::vector<std::string> SettingsStore::Keys() {
  State& s = Loaded();
  std::vector<std::string> keys;
  keys.reserve(s.values.size());
  for (auto& kv : s.values) keys.push_back(kv.first);
  return keys;
}

void SettingsStore::Reload() { LoadFrom(St()); }

std::string SettingsStore::FilePath() { return Loaded().path; }

}  // namespace eng
