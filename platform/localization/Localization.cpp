/*
 * Keeps languages and term texts read from JSON, translates terms into the current language and
 * remembers the chosen language in a small state file. Table files all go through Merge, which
 * checks a document before applying it. Lookups go through TryTranslate; Translate adds fallbacks
 * and one-time warnings. The current language is an index into the language list, and when a
 * setter or a restore changes it, the cache of right-to-left fix-ups is cleared before the
 * listeners run. Tables have to be loaded before a language can be set or restored.
 */
#include "platform/localization/Localization.h"

#include "platform/data/Registry.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "platform/core/Log.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonFile.h"
#include "platform/localization/RtlFixer.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"

namespace eng {
namespace {

using Json = nlohmann::json;

// The state file is a few dozen bytes; anything big is not ours.
constexpr size_t kMaxStateBytes = 4096;

// Folds case byte by byte, so in the default C locale only ASCII letters match across case; other
// UTF-8 bytes must be equal.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Returns a view into the caller's text, which must outlive the result.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// "English (United States)" -> "English", "pt-BR" / "pt_BR" -> "pt".
std::string_view WithoutRegion(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && s.back() == ')') {
    // An opening bracket at position 0 is not a region: cutting there would leave an empty name.
    if (size_t open = s.rfind('('); open != std::string_view::npos && open > 0)
      return Trim(s.substr(0, open));
  }
  if (size_t dash = s.find_first_of("-_"); dash != std::string_view::npos && dash > 0)
    return s.substr(0, dash);
  return s;
}

// Language codes become part of nothing but lookups, yet a strict shape catches typos early.
bool ValidCode(std::string_view c) {
  // Counts the leading letters, which must number 2 or 3. "pt-BR" gives i = 2 and a rest of 2, so
  // it passes; "english" gives i = 7 and fails, and "en-" fails with a rest of 0.
  size_t i = 0;
  while (i < c.size() && std::isalpha(static_cast<unsigned char>(c[i]))) ++i;
  if (i < 2 || i > 3) return false;
  if (i == c.size()) return true;
  if (c[i] != '-' && c[i] != '_') return false;
  size_t rest = c.size() - i - 1;
  if (rest < 2 || rest > 8) return false;
  for (size_t k = i + 1; k < c.size(); ++k)
    if (!std::isalnum(static_cast<unsigned char>(c[k]))) return false;
  return true;
}

// Never destroyed: components that stop listening during exit must still find it.
std::unique_ptr<Localization>& MainSlot() {
  static auto* main = new std::unique_ptr<Localization>();
  return *main;
}

// Ids are unique across packages, so a component still holding an id of a package that was
// replaced (ResetMain) cannot remove somebody else's listener.
int NextListenerId() {
  static int next = 0;
  // The first id is 1, so 0 is never handed out.
  return ++next;
}

}  // namespace

// [SECTION] event

int LanguageChangedEvent::AddListener(std::function<void()> fn) {
  int id = NextListenerId();
  listeners_.emplace_back(id, std::move(fn));
  return id;
}

// An id that is not in the list removes nothing, so removing twice does no harm.
void LanguageChangedEvent::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void LanguageChangedEvent::Invoke() const {
  // A listener may remove itself or others (a text destroyed by a relayout): walk a copy of the
  // ids and skip those gone since.
  std::vector<int> ids;
  ids.reserve(listeners_.size());
  for (auto& l : listeners_) ids.push_back(l.first);
  for (int id : ids) {
    // Searched afresh for each id, because the previous listener may have changed the vector and
    // invalidated any iterator into it. Listeners added during the walk are not in ids and wait
    // for the next change.
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; });
    if (it == listeners_.end()) continue;
    // The copy keeps the function alive while it runs, even if it removes its own entry.
    auto fn = it->second;
    if (fn) fn();
  }
}

// [SECTION] main instance

Localization& Localization::Main() {
  auto& slot = MainSlot();
  // Built on first use, and again on the first call after ResetMain.
  if (!slot) {
    slot = std::make_unique<Localization>();
    std::string folder = AssetDatabase::Main().root() + "/localization";
    if (slot->LoadFolder(folder) == 0) Log::Warning("Localization: no table found in " + folder);
    // Comes after the load because the stored language is looked up among the loaded ones.
    slot->RestoreLanguage();
  }
  return *slot;
}

// Destroys the package together with its listeners; references obtained from Main before this are
// no longer valid.
void Localization::ResetMain() { MainSlot().reset(); }

// [SECTION] table

bool Localization::LoadFile(const std::string& path, std::string* error) {
  Json doc;
  std::string err;
  if (!data::ReadJsonFile(path, doc, err)) {
    if (error) *error = path + ": " + err;
    return false;
  }
  return LoadJson(doc, path, error);
}

bool Localization::LoadJson(const Json& doc, const std::string& source, std::string* error) {
  return Merge(doc, source, true, true, error);
}

// Returns how many files had their terms merged. A file that fails is logged and skipped without
// stopping the others, and a folder that cannot be opened gives 0.
int Localization::LoadFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  // Directory order is unspecified; sorting fixes which file wins when two give the same text,
  // namely the later one.
  std::sort(files.begin(), files.end());

  // Languages of every file first, so that a file of terms may sort before the file that
  // declares the languages.
  std::vector<std::pair<std::string, Json>> docs;
  for (auto& p : files) {
    Json doc;
    std::string err;
    if (!data::ReadJsonFile(p.string(), doc, err)) {
      Log::Error("Localization: " + p.string() + ": " + err);
      continue;
    }
    // Languages only. A file that fails here is not kept in docs, so its terms are not tried in
    // the second pass either.
    if (!Merge(doc, p.string(), true, false, &err)) {
      Log::Error("Localization: " + err);
      continue;
    }
    docs.emplace_back(p.string(), std::move(doc));
  }
  int loaded = 0;
  for (auto& [path, doc] : docs) {
    std::string err;
    if (Merge(doc, path, false, true, &err))
      ++loaded;
    else
      Log::Error("Localization: " + err);
  }
  return loaded;
}

// The two flags choose which halves of the document are read, which lets LoadFolder make one pass
// for languages and one for terms. On false, the tables are as they were before the call.
bool Localization::Merge(const Json& doc, const std::string& source, bool withLanguages,
                         bool withTerms, std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = source + ": " + m;
    return false;
  };
  if (!doc.is_object()) return fail("a localisation table is an object with \"languages\" and \"terms\"");

  // Check everything before changing anything, so a bad file leaves no half of itself behind.
  std::vector<LanguageInfo> newLanguages;
  if (withLanguages && doc.contains("languages")) {
    const Json& langs = doc["languages"];
    if (!langs.is_array()) return fail("\"languages\" must be a list");
    for (size_t i = 0; i < langs.size(); ++i) {
      const Json& l = langs[i];
      std::string where = "languages[" + std::to_string(i) + "]";
      if (!l.is_object()) return fail(where + " must be an object");
      LanguageInfo info;
      // An absent optional key passes and leaves out as it was. A value of the wrong type fails
      // even for an optional key, and a required one must also hold more than spaces.
      auto str = [&](const char* key, std::string& out, bool required) {
        auto it = l.find(key);
        if (it == l.end()) return !required;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return !required || !Trim(out).empty();
      };
      if (!str("name", info.name, true)) return fail(where + ".name must be a non-empty text");
      if (!str("code", info.code, true) || !ValidCode(info.code))
        return fail(where + ".code must be a language code like \"en\" or \"pt-BR\"");
      if (!str("nativeName", info.nativeName, false)) return fail(where + ".nativeName must be a text");
      if (info.nativeName.empty()) info.nativeName = info.name;
      if (auto it = l.find("rtl"); it != l.end()) {
        if (!it->is_boolean()) return fail(where + ".rtl must be true or false");
        info.rtl = it->get<bool>();
      }
      // True when exactly one of code and name matches. Beside English/en, a new English/fr
      // clashes, while English/EN matches on both and counts as the same language.
      auto clash = [&](const LanguageInfo& o) {
        return EqualsNoCase(o.code, info.code) != EqualsNoCase(o.name, info.name);
      };
      // Against languages already loaded, a match on both code and name is allowed and becomes an
      // update below; within one document it is a duplicate and is refused.
      for (auto& o : languages_)
        if (clash(o)) return fail(where + " (" + info.name + ") clashes with language " + o.name + " (" + o.code + ")");
      for (auto& o : newLanguages)
        if (clash(o) || EqualsNoCase(o.code, info.code))
          return fail(where + " (" + info.name + ") is declared twice");
      newLanguages.push_back(std::move(info));
    }
  }
  // Codes are kept as written here and resolved only after the new languages are in, so a document
  // can declare a language and use it in its own terms.
  std::vector<std::tuple<std::string, std::string, std::string>> newTexts;
  if (withTerms && doc.contains("terms")) {
    const Json& terms = doc["terms"];
    if (!terms.is_object()) return fail("\"terms\" must be an object of term -> {code: text}");
    for (auto& [term, texts] : terms.items()) {
      if (term.empty()) return fail("a term key is empty");
      if (!texts.is_object()) return fail("term \"" + term + "\" must map language codes to texts");
      for (auto& [code, text] : texts.items()) {
        if (!text.is_string()) return fail("term \"" + term + "\"." + code + " must be a text");
        newTexts.emplace_back(term, code, text.get<std::string>());
      }
    }
  }

  for (auto& l : newLanguages) {
    // An existing entry is overwritten in its place, so positions in the list, and with them
    // current_, keep their meaning.
    auto it = std::find_if(languages_.begin(), languages_.end(),
                           [&](const LanguageInfo& o) { return EqualsNoCase(o.code, l.code); });
    if (it == languages_.end())
      languages_.push_back(std::move(l));
    else
      *it = std::move(l);  // a later file may refine the native name or the direction
  }
  // Gathered in a set so that each unknown code is warned about once per document, not once per
  // text.
  std::set<std::string> unknownCodes;
  for (auto& [term, code, text] : newTexts) {
    int li = -1;
    for (size_t i = 0; i < languages_.size(); ++i)
      if (EqualsNoCase(languages_[i].code, code)) li = static_cast<int>(i);
    if (li < 0) {
      unknownCodes.insert(code);
      continue;
    }
    // Stored under the code as the language declares it: texts given for "PT-br" go under "pt-BR",
    // which is the key TryTranslate asks for.
    terms_[term][languages_[static_cast<size_t>(li)].code] = text;
  }
  for (auto& c : unknownCodes)
    Log::Warning("Localization: " + source + ": texts for unknown language code \"" + c + "\" are ignored");
  // The first declared language is the default. Choosing it here neither writes the state file nor
  // calls the listeners.
  if (current_ < 0 && !languages_.empty()) current_ = 0;
  fixedCache_.clear();
  return true;
}

// Adds or replaces one text. An empty term or an undeclared language gives false and changes
// nothing.
bool Localization::AddTerm(const std::string& term, const std::string& languageCode,
                           const std::string& text) {
  if (term.empty()) return false;
  for (auto& l : languages_)
    if (EqualsNoCase(l.code, languageCode)) {
      terms_[term][l.code] = text;
      fixedCache_.clear();
      return true;
    }
  return false;
}

void Localization::Clear() {
  languages_.clear();
  terms_.clear();
  // Back to no language, which current() reports as null. Listeners stay registered and are not
  // called.
  current_ = -1;
  reported_.clear();
  fixedCache_.clear();
}

// [SECTION] languages

std::vector<std::string> Localization::languageNames() const {
  std::vector<std::string> out;
  for (auto& l : languages_) out.push_back(l.name);
  return out;
}

// Exact matches are tried over the whole list before regions are dropped, so a close match cannot
// hide an exact one further down. With "en" and "pt-BR" loaded, "pt-PT" fails the first pass,
// shrinks to "pt" and finds "pt-BR". When several languages share a base, the first in the list
// wins.
int Localization::FindLanguage(std::string_view q, bool allowDiscardRegion) const {
  q = Trim(q);
  if (q.empty()) return -1;
  for (size_t i = 0; i < languages_.size(); ++i)
    if (EqualsNoCase(languages_[i].name, q) || EqualsNoCase(languages_[i].code, q)) return static_cast<int>(i);
  if (!allowDiscardRegion) return -1;
  std::string_view base = WithoutRegion(q);
  for (size_t i = 0; i < languages_.size(); ++i)
    if (EqualsNoCase(WithoutRegion(languages_[i].name), base) ||
        EqualsNoCase(WithoutRegion(languages_[i].code), base))
      return static_cast<int>(i);
  return -1;
}

// [SECTION] current language

const LanguageInfo* Localization::current() const {
  // The pointer leads into languages_, so do not hold it across a load or Clear.
  return current_ >= 0 && current_ < static_cast<int>(languages_.size())
             ? &languages_[static_cast<size_t>(current_)]
             : nullptr;
}

std::string Localization::currentLanguage() const { return current() ? current()->name : ""; }
std::string Localization::currentLanguageCode() const { return current() ? current()->code : ""; }
bool Localization::isRightToLeft() const { return current() && current()->rtl; }

// Accepts a name or a code and may fall back to another region of the same language. The index
// overload does the actual change.
bool Localization::SetCurrentLanguage(std::string_view nameOrCode) {
  int i = FindLanguage(nameOrCode, true);
  if (i < 0) {
    Log::Warning("Localization: unknown language \"" + std::string(nameOrCode.substr(0, 64)) + "\"");
    return false;
  }
  return SetCurrentLanguage(i);
}

bool Localization::SetCurrentLanguage(int index) {
  if (index < 0 || index >= static_cast<int>(languages_.size())) return false;
  bool changed = index != current_;
  current_ = index;
  // Saved even when the index is the same, so picking the default language explicitly is still
  // recorded. Both the index and the save come before the listeners, which therefore already see
  // the new language.
  SaveLanguage();
  if (changed) {
    fixedCache_.clear();
    OnLanguageChanged.Invoke();
  }
  return true;
}

// [SECTION] translation

std::string Localization::FixUp(const std::string& text) const {
  // Keyed by the source text, not the term, so terms with equal texts share one entry.
  auto it = fixedCache_.find(text);
  if (it != fixedCache_.end()) return it->second;
  // Buttons are rewired every frame the player looks at something; the fix-up runs once per text.
  std::string fixed = RtlFixer::Fix(text);
  // Bounds the cache by dropping it whole. The test runs before the insert, so it can reach 4097
  // entries before the next new text empties it.
  if (fixedCache_.size() > 4096) fixedCache_.clear();
  fixedCache_.emplace(text, fixed);
  return fixed;
}

// Logs nothing and leaves out untouched on false, so a caller can probe for a term or keep its own
// default.
bool Localization::TryTranslate(std::string_view term, std::string& out, bool fixForRtl) const {
  const LanguageInfo* lang = current();
  if (!lang) return false;
  auto t = terms_.find(term);
  if (t == terms_.end()) return false;
  auto x = t->second.find(lang->code);
  if (x == t->second.end()) return false;
  out = fixForRtl && lang->rtl ? FixUp(x->second) : x->second;
  return true;
}

// Falls back in steps: the current language's text, then the first language's text, then the term
// itself, so a gap in the table still shows something.
std::string Localization::Translate(std::string_view term, bool fixForRtl) const {
  std::string out;
  if (TryTranslate(term, out, fixForRtl)) return out;
  const LanguageInfo* lang = current();
  auto report = [&](std::string key, const std::string& line) {
    // The insert succeeds only the first time a key is seen, which keeps a text asked for every
    // frame from flooding the log.
    if (reported_.insert(std::move(key)).second) Log::Warning(line);
  };
  // Shortened for the log line only; the report key and the returned text use the whole term.
  std::string shown(term.substr(0, 80));
  if (!lang) {
    report("", "Localization: no languages loaded; terms are shown as they are");
    return std::string(term);
  }
  auto t = terms_.find(term);
  if (t == terms_.end()) {
    report(std::string(term), "Localization: no term \"" + shown + "\"");
    return std::string(term);
  }
  // The language code is part of the key, so a term missing in two languages is reported once for
  // each.
  report(std::string(term) + '\n' + lang->code,
         "Localization: term \"" + shown + "\" has no " + lang->name + " text");
  // front() is valid because a non-null lang means the list is not empty. When the current
  // language is itself the first, this lookup misses again and the term is returned.
  auto first = t->second.find(languages_.front().code);
  if (first == t->second.end()) return std::string(term);
  // The first language's text is shown as it is: fixing a left-to-right text changes nothing.
  return fixForRtl && languages_.front().rtl ? FixUp(first->second) : first->second;
}

std::vector<std::string> Localization::Terms() const {
  std::vector<std::string> out;
  out.reserve(terms_.size());
  for (auto& [k, v] : terms_) out.push_back(k);
  return out;
}

// [SECTION] persistence

void Localization::SetStateFile(std::string path) { stateFileOverride_ = std::move(path); }

// An override wins even when it is empty; an empty path makes both SaveLanguage and
// RestoreLanguage return early, which turns persistence off.
std::string Localization::stateFile() const {
  if (stateFileOverride_) return *stateFileOverride_;
  return DataFolder::PathFor(kStateFileName);
}

// A failed write is only logged; the language stays changed for this run.
void Localization::SaveLanguage() const {
  const LanguageInfo* lang = current();
  std::string path = stateFile();
  if (!lang || path.empty()) return;
  Json j = {{"language", lang->name}, {"code", lang->code}};
  if (Status s = AtomicFile::WriteAll(path, j.dump() + "\n"); !s)
    Log::Error("Localization: the current language cannot be kept: " + s.error());
}

bool Localization::RestoreLanguage() {
  std::string path = stateFile();
  // No record yet is the normal case on a first run, so it is not logged.
  if (path.empty() || !AtomicFile::Exists(path)) return false;
  auto bytes = AtomicFile::ReadAll(path, kMaxStateBytes);
  if (!bytes) {
    Log::Error("Localization: " + bytes.error());
    return false;
  }
  Json j;
  std::string err;
  // Either field alone is enough. The object test has to come before value(), which throws on
  // other JSON types.
  if (!data::ParseJsonText(*bytes, j, err) || !j.is_object() ||
      !(j.value("code", Json()).is_string() || j.value("language", Json()).is_string())) {
    AtomicFile::SetAside(path, "not a language record" + (err.empty() ? "" : ": " + err));
    return false;
  }
  int i = -1;
  // The code must match exactly at first; only the stored name may then drop its region. A record
  // of "pt-PT" and "Portuguese (Portugal)" misses on the code but finds "Portuguese (Brazil)" by
  // name.
  if (auto c = j.find("code"); c != j.end() && c->is_string()) i = FindLanguage(c->get<std::string>(), false);
  if (auto n = j.find("language"); i < 0 && n != j.end() && n->is_string())
    i = FindLanguage(n->get<std::string>(), true);
  // The record stays on disk, so it can match again once a table with that language is loaded.
  if (i < 0) {
    Log::Warning("Localization: the stored language is not in the table; keeping " + currentLanguage());
    return false;
  }
  // Nothing is saved here, since the choice came from the file.
  if (i != current_) {
    current_ = i;
    fixedCache_.clear();
    OnLanguageChanged.Invoke();
  }
  return true;
}

}  // namespace eng
