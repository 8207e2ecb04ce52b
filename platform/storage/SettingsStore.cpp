#include "platform/storage/SettingsStore.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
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
  bool refused = false;  // the last write was refused as too large (nothing written)
};

State& St() {
  static State s;
  return s;
}

// The values of a document, one by one; a value of no kind of ours is skipped with an error line.
void Take(State& s, const nlohmann::json& doc) {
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

// The top-level values of a damaged file that can still be read. The store writes one value a
// line, so each line is tried alone; a file in another layout gives what precedes the damage.
nlohmann::json Recover(const std::string& text) {
  nlohmann::json kept = nlohmann::json::object();
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + begin, end - begin);
    begin = end + 1;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
      line.remove_suffix(1);
    if (!line.empty() && line.back() == ',') line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t{");
    if (first == std::string_view::npos || line[first] != '"') continue;
    line.remove_prefix(first);
    if (!line.empty() && line.back() == '}') line.remove_suffix(1);
    nlohmann::json one = nlohmann::json::parse("{" + std::string(line) + "}", nullptr, false);
    if (one.is_discarded() || !one.is_object() || one.size() != 1) continue;
    // An iterator of the object itself: items() hands out a proxy that dies with the statement.
    auto item = one.begin();
    if (item.value().is_structured()) continue;
    kept[item.key()] = item.value();
  }
  if (!kept.empty()) return kept;
  // One line (or another layout): the values before the first damaged byte.
  struct Prefix : nlohmann::json_sax<nlohmann::json> {
    nlohmann::json* out;
    int depth = 0;
    std::string current;
    explicit Prefix(nlohmann::json* o) : out(o) {}
    bool Put(nlohmann::json v) {
      if (depth == 1 && !current.empty()) (*out)[current] = std::move(v);
      return true;
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t v) override { return Put(v); }
    bool number_unsigned(number_unsigned_t v) override { return Put(v); }
    bool number_float(number_float_t v, const string_t&) override { return Put(v); }
    bool string(string_t& v) override { return Put(v); }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { ++depth; current.clear(); return true; }
    bool key(string_t& k) override {
      if (depth == 1) current = k;
      return true;
    }
    bool end_object() override { --depth; current.clear(); return true; }
    bool start_array(std::size_t) override { ++depth; return true; }
    bool end_array() override { --depth; current.clear(); return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
      return false;
    }
  } sax(&kept);
  nlohmann::json::sax_parse(text, &sax);
  return kept;
}

bool Write(State& s);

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
    // Keep what can still be read (job progress, language...) before setting the file aside.
    nlohmann::json kept = Recover(*text);
    AtomicFile::SetAside(s.path, (doc.is_discarded() ? "settings are not valid JSON"
                                                     : "settings are not a JSON object") +
                                     std::string("; ") + std::to_string(kept.size()) +
                                     " value(s) recovered");
    Take(s, kept);
    // The recovered values replace the file now, so a start without changes keeps them too.
    if (!kept.empty()) Write(s);
    return;
  }
  Take(s, doc);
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
  s.refused = text.size() > kFileLimit;
  if (s.refused) {
    // The reader would refuse this file and start empty: the change is refused instead.
    Log::Error("Settings not saved: they would take " + std::to_string(text.size()) +
               " bytes, over the limit of " + std::to_string(kFileLimit));
    return false;
  }
  if (s.path.empty()) s.path = DataFolder::PathFor(SettingsStore::kFileName);
  Status st = AtomicFile::WriteAll(s.path, text);
  s.unsaved = !st;
  if (!st) Log::Error("Settings could not be saved: " + st.error());
  return st.ok();
}

void Put(std::string_view key, Value v) {
  State& s = Loaded();
  auto it = s.values.find(key);
  std::optional<Value> before;
  if (it != s.values.end()) {
    if (it->second == v && !s.unsaved) return;  // unchanged: spare the disk
    before = it->second;
    it->second = std::move(v);
  } else {
    it = s.values.emplace(std::string(key), std::move(v)).first;
  }
  if (Write(s) || !s.refused) return;  // a failed disk write keeps the value for the retry
  // Refused as too large: the old value stays.
  if (before) it->second = std::move(*before);
  else s.values.erase(it);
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
