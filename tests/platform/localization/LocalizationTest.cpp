// The localisation package: the shipped table, lookups, language changes and their storage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/localization/Localization.h"
#include "platform/storage/DataFolder.h"

namespace {

using namespace eng;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// This is the real shipped data, so a failure in a test that uses it may come from an edited table
// and not from the code.
const std::string kTableFolder = std::string(VOSTREL_ASSETS) + "/localization";

// Log lines of the test, for "logged once" checks.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    // The sink keeps a pointer to this object, so a capture must stay where it was built, and the
    // destructor has to remove the sink before the vector dies.
    Log::SetSink([this](LogLevel, std::string_view l) { lines.emplace_back(l); });
  }
  ~LogCapture() { Log::SetSink(nullptr); }
  int Count(const std::string& part) const {
    int n = 0;
    // Adds one for each line that contains the part, however often it occurs within that line.
    for (auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
};

class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps test processes that run side by side out of each other's
    // folders.
    dir = fs::temp_directory_path() /
          ("vostrel-loc-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same process id may have left, so no old language file
    // is picked up.
    fs::remove_all(dir);
    fs::create_directories(dir);
    DataFolder::SetOverride(dir.string());
    // Comes after the override, so that the next use of the main package starts afresh with this
    // test's folder in place.
    Localization::ResetMain();
  }
  void TearDown() override {
    Localization::ResetMain();
    DataFolder::SetOverride("");
    fs::remove_all(dir);
  }
  // A package over the shipped table, keeping its language in this test's folder.
  Localization Shipped() {
    Localization loc;
    // Set before any language change, so the tests' choices are kept in their own folder. Two
    // packages made in one test share this file, which the restart test relies on.
    loc.SetStateFile((dir / "lang.json").string());
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_GT(loc.LoadFolder(kTableFolder), 0);
    return loc;
  }
  // Three languages and two terms, numbers that the refusal test checks again. "Only English" has
  // no Russian or Arabic text, which provides the gap for the fallback test.
  static Json Small() {
    return Json::parse(R"({
      "languages": [{"name": "English", "code": "en"}, {"name": "Russian", "code": "ru"},
                    {"name": "Arabic", "code": "ar", "rtl": true}],
      "terms": {"PICK": {"en": "PICK", "ru": "ВЗЯТЬ", "ar": "التقط"},
                "Only English": {"en": "Only English"}}
    })");
  }
  fs::path dir;
};

// [SECTION] the shipped table

TEST_F(LocalizationTest, ShippedTableTranslatesEveryTermIntoEveryLanguage) {
  Localization loc = Shipped();
  ASSERT_GE(loc.languages().size(), 6u);
  EXPECT_EQ(loc.languages().front().name, "English") << "the first language is the fallback";
  bool anyRtl = false;
  for (auto& l : loc.languages()) anyRtl |= l.rtl && l.code == "ar";
  EXPECT_TRUE(anyRtl) << "Arabic is there and marked right-to-left";
  ASSERT_FALSE(loc.Terms().empty());
  for (size_t i = 0; i < loc.languages().size(); ++i) {
    loc.SetCurrentLanguage(static_cast<int>(i));
    for (const std::string& term : loc.Terms()) {
      std::string text;
      // Uses TryTranslate because Translate would cover a gap with the first language's text or
      // the term itself.
      EXPECT_TRUE(loc.TryTranslate(term, text, false) && !text.empty())
          << "\"" << term << "\" has no " << loc.languages()[i].name << " text";
    }
  }
}

TEST_F(LocalizationTest, ShippedTableHoldsTheGameTerms) {
  Localization loc = Shipped();
  for (const char* term :
       {"PICK", "DROP", "PICK TRASH", "DROP TRASH", "Start Paint", "Stop Paint", "PICK Tile", "DROP Tile",
        "PLACE TILE", "PICK Item", "DROP Item", "PLACE ITEM", "Pick Dustbin First", "On", "Off"})
    EXPECT_TRUE(loc.HasTerm(term)) << term;
  loc.SetCurrentLanguage("Russian");
  EXPECT_EQ(loc.Translate("PICK"), "ВЗЯТЬ");
  EXPECT_EQ(loc.Translate("Off"), "Выкл");
}

// [SECTION] lookups

TEST_F(LocalizationTest, TranslateGivesTheTextOrTheTermItselfAndLogsAGapOnce) {
  Localization loc;
  ASSERT_TRUE(loc.LoadJson(Small(), "small"));
  // Starts after the load, so the counts below cover lookups alone.
  LogCapture log;
  EXPECT_EQ(loc.Translate("PICK"), "PICK");
  loc.SetStateFile("");
  loc.SetCurrentLanguage("ru");
  EXPECT_EQ(loc.Translate("PICK"), "ВЗЯТЬ");
  EXPECT_EQ(loc.Translate("No Such Term"), "No Such Term");
  EXPECT_EQ(loc.Translate("No Such Term"), "No Such Term");
  EXPECT_EQ(log.Count("No Such Term"), 1);
  // A term without a Russian text falls back to the first language's.
  EXPECT_EQ(loc.Translate("Only English"), "Only English");
  std::string out;
  // The same term that Translate just answered with the English text is reported as missing here,
  // since the current language has none. The gap is still logged a single time across both calls.
  EXPECT_FALSE(loc.TryTranslate("Only English", out));
  EXPECT_EQ(log.Count("Only English"), 1);
}

TEST_F(LocalizationTest, LanguagesAreFoundByNameOrCodeWithOrWithoutRegion) {
  Localization loc = Shipped();
  struct Case {
    const char* query;
    bool discardRegion;
    const char* expected;  // name, or "" for unknown
  } cases[] = {
      {"English", true, "English"},
      {"english", true, "English"},
      {"en", true, "English"},
      {"English (United States)", true, "English"},
      {"English (United States)", false, ""},
      {"en-US", true, "English"},
      {"Portuguese (Brazil)", false, "Portuguese (Brazil)"},
      {"Portuguese", true, "Portuguese (Brazil)"},
      {"pt", true, "Portuguese (Brazil)"},
      {"Arabic", true, "Arabic"},
      {"  Arabic ", true, "Arabic"},
      {"Klingon", true, ""},
      {"", true, ""},
      {"(", true, ""},
  };
  for (const Case& c : cases) {
    // The region can be missing on either side. "English (United States)" finds "English" when the
    // region may be dropped and nothing otherwise, while "Portuguese" finds "Portuguese (Brazil)".
    int i = loc.FindLanguage(c.query, c.discardRegion);
    // Unknown languages come back as a negative index, which must be caught before the cast to
    // size_t turns it into a huge one.
    std::string got = i < 0 ? "" : loc.languages()[static_cast<size_t>(i)].name;
    EXPECT_EQ(got, c.expected) << "\"" << c.query << "\"";
  }
}

TEST_F(LocalizationTest, BadTablesAreRefusedWhole) {
  struct Case {
    const char* what;
    const char* json;
  } cases[] = {
      {"not an object", R"([1, 2])"},
      {"languages not a list", R"({"languages": {"name": "English"}})"},
      {"language without code", R"({"languages": [{"name": "Klingon"}]})"},
      {"code of the wrong shape", R"({"languages": [{"name": "Klingon", "code": "../../etc"}]})"},
      {"rtl not a bool", R"({"languages": [{"name": "Klingon", "code": "tlh", "rtl": "yes"}]})"},
      {"code clash", R"({"languages": [{"name": "Not English", "code": "en"}]})"},
      {"declared twice", R"({"languages": [{"name": "Klingon", "code": "tlh"}, {"name": "Klingon", "code": "tlh"}]})"},
      {"terms not an object", R"({"terms": ["PICK"]})"},
      {"text not a string", R"({"languages": [{"name": "Klingon", "code": "tlh"}], "terms": {"PICK": {"tlh": 5}}})"},
      {"empty term", R"({"terms": {"": {"en": "x"}}})"},
  };
  for (const Case& c : cases) {
    // A new package for each case, so that anything one bad table leaves behind cannot colour the
    // next.
    Localization loc;
    ASSERT_TRUE(loc.LoadJson(Small(), "small"));
    std::string err;
    // A refused table must leave no trace. The case with a number as text declares a valid Klingon
    // first, so a loader that applied entries as it read them would fail the checks on the
    // language count and on HasLanguage.
    EXPECT_FALSE(loc.LoadJson(Json::parse(c.json), "bad.json", &err)) << c.what;
    // The message has to name the source passed to LoadJson, which tells the reader which file to
    // look at.
    EXPECT_NE(err.find("bad.json"), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(loc.languages().size(), 3u) << c.what;
    EXPECT_FALSE(loc.HasLanguage("Klingon")) << c.what;
    EXPECT_EQ(loc.Terms().size(), 2u) << c.what;
  }
}

TEST_F(LocalizationTest, FolderMergesFilesWhateverTheirOrder) {
  fs::path folder = dir / "table";
  fs::create_directories(folder);
  // "a_game.json" sorts before the file that declares the languages.
  std::ofstream(folder / "a_game.json") << R"({"terms": {"Wash": {"en": "Wash", "ru": "Помыть"}}})";
  // Each temporary stream closes at the end of its statement, so the files are complete on disk
  // before LoadFolder reads them.
  std::ofstream(folder / "b_base.json") << Small().dump();
  std::ofstream(folder / "c_broken.json") << "{ not json";
  std::ofstream(folder / "notes.txt") << "ignored";
  Localization loc;
  LogCapture log;
  // Counts the files that were merged: a_game and b_base. The broken one is logged and skipped
  // without stopping the rest, and the .txt file is not read as a table.
  EXPECT_EQ(loc.LoadFolder(folder.string()), 2);
  EXPECT_EQ(log.Count("c_broken.json"), 1);
  loc.SetStateFile("");
  loc.SetCurrentLanguage("ru");
  EXPECT_EQ(loc.Translate("Wash"), "Помыть");
  EXPECT_EQ(loc.Translate("PICK"), "ВЗЯТЬ");
}

// [SECTION] changing and keeping the language

TEST_F(LocalizationTest, ChangingTheLanguageFiresTheEventOnlyOnAChange) {
  Localization loc = Shipped();
  std::vector<std::string> seen;
  int id = loc.OnLanguageChanged.AddListener([&] { seen.push_back(loc.currentLanguage()); });
  EXPECT_TRUE(loc.SetCurrentLanguage("Spanish"));
  EXPECT_TRUE(loc.SetCurrentLanguage("es"));  // same language: no event
  EXPECT_FALSE(loc.SetCurrentLanguage("Klingon"));
  EXPECT_EQ(loc.currentLanguage(), "Spanish");
  // Index 0 is English, the first language, so this is a real change from Spanish and fires the
  // event.
  EXPECT_TRUE(loc.SetCurrentLanguage(7 - 7));
  EXPECT_FALSE(loc.SetCurrentLanguage(99));
  // Five calls, two events: the repeated "es", the unknown name and the index 99 add nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"Spanish", "English"}));
  // A listener that removes itself during the call does not disturb the others.
  int calls = 0;
  // Declared ahead of the listener, which captures it by reference: the id is known only once
  // AddListener has returned, and the listener reads it later, when the event fires.
  int self = 0;
  self = loc.OnLanguageChanged.AddListener([&] { loc.OnLanguageChanged.RemoveListener(self); });
  loc.OnLanguageChanged.AddListener([&] { ++calls; });
  loc.SetCurrentLanguage("German");
  loc.SetCurrentLanguage("French");
  // The counter sits right behind the listener that removes itself. Were the list to shift under
  // the running loop, the first change could skip it and leave 1.
  EXPECT_EQ(calls, 2);
  loc.OnLanguageChanged.RemoveListener(id);
  // The self-removing listener and the one behind id are gone, which leaves the counter.
  EXPECT_EQ(loc.OnLanguageChanged.listenerCount(), 1);
}

TEST_F(LocalizationTest, TheLanguageSurvivesARestart) {
  {
    // The inner scope destroys this package before the second is made, so the state file is all
    // that can carry the language over.
    Localization first = Shipped();
    EXPECT_EQ(first.currentLanguage(), "English");
    first.SetCurrentLanguage("Turkish");
  }
  Localization second = Shipped();
  EXPECT_EQ(second.currentLanguage(), "English") << "nothing is restored before asked";
  // A package made this way restores its language when asked and not while loading.
  EXPECT_TRUE(second.RestoreLanguage());
  EXPECT_EQ(second.currentLanguage(), "Turkish");
  EXPECT_EQ(second.Translate("PICK"), "AL");
}

TEST_F(LocalizationTest, TheMainPackageKeepsItsLanguageInTheDataFolder) {
  Localization::Main().SetCurrentLanguage("German");
  EXPECT_TRUE(fs::exists(dir / Localization::kStateFileName));
  Localization::ResetMain();  // a new launch
  // Unlike the packages from Shipped, the main one comes back in its stored language without a
  // call to RestoreLanguage.
  EXPECT_EQ(Localization::Main().currentLanguage(), "German");
  EXPECT_EQ(Localization::Main().Translate("On"), "An");
}

TEST_F(LocalizationTest, ADamagedOrForeignStateFileLeavesTheDefault) {
  struct Case {
    const char* what;
    const char* content;
    // True when the file itself is unreadable and should be gone from its path afterwards. A
    // well-formed file that names an unknown language stays in place.
    bool setAside;
  } cases[] = {
      {"not JSON", "\x01\x02garbage", true},
      {"JSON of another shape", "[\"ru\"]", true},
      {"a language the table lacks", R"({"language": "Klingon", "code": "tlh"})", false},
  };
  for (const Case& c : cases) {
    fs::path state = dir / "lang.json";
    std::ofstream(state, std::ios::trunc) << c.content;
    Localization loc = Shipped();
    // Created after Shipped, so that a line in the log must come from the restore and not from
    // loading the table.
    LogCapture log;
    EXPECT_FALSE(loc.RestoreLanguage()) << c.what;
    EXPECT_EQ(loc.currentLanguage(), "English") << c.what;
    EXPECT_EQ(fs::exists(state), !c.setAside) << c.what;
    EXPECT_FALSE(log.lines.empty()) << c.what;
    // Clears the path for the next case; removing a file that was already set aside is no error.
    fs::remove(state);
  }
}

}  // namespace
