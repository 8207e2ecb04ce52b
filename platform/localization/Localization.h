#pragma once
// The localisation package: a table of languages and of terms (keys, usually the English text)
// with one text per language, the current language, and the right-to-left fix-up of texts in
// right-to-left languages. The table is read from JSON files (docs/localization.md); the current
// language is kept across launches in a small file of the data folder.
//
//   auto& loc = eng::Localization::Main();
//   label->SetText(loc.Translate("PICK"));          // "ВЗЯТЬ" in Russian, shaped Arabic in Arabic
//   loc.SetCurrentLanguage("Arabic");                // fires OnLanguageChanged, stored for next run
//
// Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

struct LanguageInfo {
  std::string name;        // "English", "Portuguese (Brazil)": what language setters name
  std::string code;        // "en", "pt-BR"
  std::string nativeName;  // the name in the language itself, for language lists
  bool rtl = false;        // written right to left: translations get the fix-up
};

// Listeners of a language change, called after the new language is current.
class LanguageChangedEvent {
 public:
  // Adds a listener; the id removes it.
  int AddListener(std::function<void()> fn);
  void RemoveListener(int id);
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  // Calls every listener; listeners may add or remove listeners meanwhile.
  void Invoke() const;

 private:
  std::vector<std::pair<int, std::function<void()>>> listeners_;
};

class Localization {
 public:
  // File in the data folder that keeps the current language.
  static constexpr const char* kStateFileName = "localization.json";

  // The package the game and the components use. On first use it loads the folder
  // "localization" of the main asset database and restores the stored language.
  static Localization& Main();
  // Drops the main package; the next Main() builds a new one (tests: a new launch).
  static void ResetMain();

  Localization() = default;

  // [SECTION] table
  // Merges one table file ({"languages": [...], "terms": {...}}); false with `error` on a bad file
  // (nothing of it is kept then).
  bool LoadFile(const std::string& path, std::string* error = nullptr);
  // Merges an already parsed table; `source` names it in messages.
  bool LoadJson(const nlohmann::json& doc, const std::string& source, std::string* error = nullptr);
  // Merges every *.json file of `folder` in name order; answers how many loaded (bad ones are logged).
  int LoadFolder(const std::string& folder);
  // Adds or replaces one text at run time (languageCode must be a known language).
  bool AddTerm(const std::string& term, const std::string& languageCode, const std::string& text);
  // Forgets every language and term (the current language goes too).
  void Clear();

  // [SECTION] languages
  const std::vector<LanguageInfo>& languages() const { return languages_; }
  std::vector<std::string> languageNames() const;
  // Index of a language by name or code, ignoring case; with allowDiscardRegion a region part
  // ("English (Canada)", "en-CA") may be dropped on either side. -1 when unknown.
  int FindLanguage(std::string_view nameOrCode, bool allowDiscardRegion = true) const;
  bool HasLanguage(std::string_view nameOrCode, bool allowDiscardRegion = true) const {
    return FindLanguage(nameOrCode, allowDiscardRegion) >= 0;
  }

  // [SECTION] current language
  // Index into languages(); -1 only while the table has no language.
  int currentIndex() const { return current_; }
  const LanguageInfo* current() const;
  // Name and code of the current language ("" without a table).
  std::string currentLanguage() const;
  std::string currentLanguageCode() const;
  bool isRightToLeft() const;
  // Makes a known language current (by name or code, region part may be dropped), stores it for
  // the next launch and fires OnLanguageChanged if it changed. False (and nothing changes) when
  // the language is unknown.
  bool SetCurrentLanguage(std::string_view nameOrCode);
  bool SetCurrentLanguage(int index);

  LanguageChangedEvent OnLanguageChanged;

  // [SECTION] translation
  // The current language's text of `term`, fixed up for right-to-left languages when asked.
  // A term the table lacks comes back as itself; a term without a text in the current language
  // falls back to the first language's text. Each such gap is logged once.
  std::string Translate(std::string_view term, bool fixForRtl = true) const;
  // The text of `term` in the current language only; false when there is none.
  bool TryTranslate(std::string_view term, std::string& out, bool fixForRtl = true) const;
  bool HasTerm(std::string_view term) const { return terms_.find(term) != terms_.end(); }
  // Every term key, sorted.
  std::vector<std::string> Terms() const;

  // [SECTION] persistence
  // Keeps the current language in `path` instead of the data folder's file ("" = not kept).
  void SetStateFile(std::string path);
  // The file in use now (the data folder's unless set).
  std::string stateFile() const;
  // Makes the stored language current, if there is one and the table knows it. Answers whether
  // it did. A damaged file is set aside and the current language stays.
  bool RestoreLanguage();

 private:
  void SaveLanguage() const;
  std::string FixUp(const std::string& text) const;
  bool Merge(const nlohmann::json& doc, const std::string& source, bool languages, bool terms,
             std::string* error);

  std::vector<LanguageInfo> languages_;
  // term -> language code -> text
  std::map<std::string, std::map<std::string, std::string>, std::less<>> terms_;
  int current_ = -1;
  std::optional<std::string> stateFileOverride_;
  mutable std::set<std::string, std::less<>> reported_;
  mutable std::unordered_map<std::string, std::string> fixedCache_;
};

}  // namespace eng
