#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "StorageTestSupport.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SettingsStore.h"
#include "support/KilledWriter.h"

namespace storagetest {
namespace {

class SettingsStoreTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    SettingsStore::Reload();
  }
  void WriteFile(const std::string& text) {
    std::ofstream(dir + "/settings.json", std::ios::binary) << text;
    SettingsStore::Reload();
  }
  nlohmann::json OnDisk() {
    auto text = AtomicFile::ReadAll(dir + "/settings.json");
    EXPECT_TRUE(text) << text.error();
    return text ? nlohmann::json::parse(*text) : nlohmann::json();
  }
};

TEST_F(SettingsStoreTest, AbsentKeysReadAsZeroOrFallback) {
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 0);
  EXPECT_EQ(SettingsStore::GetInt("Mails", 7), 7);
  EXPECT_EQ(SettingsStore::GetFloat("Volume"), 0.0f);
  EXPECT_EQ(SettingsStore::GetFloat("Volume", 0.5f), 0.5f);
  EXPECT_EQ(SettingsStore::GetString("Name"), "");
  EXPECT_EQ(SettingsStore::GetString("Name", "x"), "x");
  EXPECT_FALSE(SettingsStore::HasKey("Mails"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/settings.json"));  // reading writes nothing
}

TEST_F(SettingsStoreTest, ValuesAreTypedAndSurviveReload) {
  SettingsStore::SetInt("Mails", 3);
  SettingsStore::SetInt("Min", std::numeric_limits<int>::min());
  SettingsStore::SetFloat("Volume", 0.1f);
  SettingsStore::SetString("Name", "Zdeněk \"Z\"\n");
  SettingsStore::SetInt("Whole", 2);
  SettingsStore::Reload();

  EXPECT_EQ(SettingsStore::GetInt("Mails"), 3);
  EXPECT_EQ(SettingsStore::GetInt("Min"), std::numeric_limits<int>::min());
  EXPECT_EQ(SettingsStore::GetFloat("Volume"), 0.1f);  // exact, not merely close
  EXPECT_EQ(SettingsStore::GetString("Name"), "Zdeněk \"Z\"\n");
  EXPECT_EQ(SettingsStore::KindOf("Mails"), SettingsStore::Kind::Int);
  EXPECT_EQ(SettingsStore::KindOf("Volume"), SettingsStore::Kind::Float);
  EXPECT_EQ(SettingsStore::KindOf("Name"), SettingsStore::Kind::String);
  EXPECT_EQ(SettingsStore::Keys(),
            (std::vector<std::string>{"Mails", "Min", "Name", "Volume", "Whole"}));

  // Reading with another kind's getter answers the fallback; integers read as floats.
  EXPECT_EQ(SettingsStore::GetInt("Volume", -1), -1);
  EXPECT_EQ(SettingsStore::GetString("Mails", "none"), "none");
  EXPECT_EQ(SettingsStore::GetFloat("Whole"), 2.0f);

  // Setting another kind replaces the value.
  SettingsStore::SetString("Mails", "three");
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 0);
  EXPECT_EQ(OnDisk()["Mails"], "three");
}

TEST_F(SettingsStoreTest, EveryChangeIsOnDiskAtOnce) {
  SettingsStore::SetInt("UnlockedMails", 4);
  EXPECT_EQ(OnDisk()["UnlockedMails"], 4);
  SettingsStore::DeleteKey("UnlockedMails");
  EXPECT_FALSE(OnDisk().contains("UnlockedMails"));
  SettingsStore::SetInt("A", 1);
  SettingsStore::SetFloat("B", 2.5f);
  SettingsStore::DeleteAll();
  EXPECT_TRUE(OnDisk().empty());
  EXPECT_TRUE(SettingsStore::Keys().empty());
  EXPECT_TRUE(SettingsStore::Save());
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(SettingsStoreTest, NonFiniteFloatsAreRefused) {
  SettingsStore::SetFloat("Volume", 0.25f);
  SettingsStore::SetFloat("Volume", std::nanf(""));
  SettingsStore::SetFloat("Other", std::numeric_limits<float>::infinity());
  EXPECT_EQ(SettingsStore::GetFloat("Volume"), 0.25f);
  EXPECT_FALSE(SettingsStore::HasKey("Other"));
  SettingsStore::Reload();
  EXPECT_EQ(SettingsStore::GetFloat("Volume"), 0.25f);
}

TEST_F(SettingsStoreTest, DamagedFileIsSetAsideAndStoreStartsEmpty) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"truncated before the first value", "{\"Mails\": "},
      {"not an object", "[1, 2, 3]"},
      {"binary junk", std::string("\x00\xff\xfe{", 4)},
      {"empty file", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    lines.clear();
    WriteFile(c.text);
    EXPECT_TRUE(SettingsStore::Keys().empty());
    EXPECT_EQ(ErrorLines(), 1);
    auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("settings.json.broken-", 0), 0u) << files[0];

    // The store goes on working and writes a fresh file.
    SettingsStore::SetInt("Mails", 1);
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("Mails"), 1);
    EXPECT_EQ(Files().size(), 2u);
  }
}

// A partly damaged file: every value that can still be read survives, the file is set aside for
// inspection and a good file with the recovered values takes its place at once.
TEST_F(SettingsStoreTest, APartlyDamagedFileKeepsEveryValueThatCanStillBeRead) {
  struct Case {
    const char* what;
    std::string text;
    nlohmann::json kept;
  } cases[] = {
      {"cut off mid-write", "{\"Mails\": 3, \"Lang", {{"Mails", 3}}},
      {"a damaged line in the store's own layout",
       "{\n  \"FirstRun\": 1,\n  \"Language\": 1,\n  \"Mails\": 2\u0001x,\n  \"Name\": \"Zoe\",\n"
       "  \"UnlockedMails\": 4,\n  \"Volume\": 0.5\n}\n",
       {{"FirstRun", 1}, {"Language", 1}, {"Name", "Zoe"}, {"UnlockedMails", 4}, {"Volume", 0.5}}},
      {"the closing brace lost", "{\n  \"Mails\": 1,\n  \"UnlockedMails\": 2\n",
       {{"Mails", 1}, {"UnlockedMails", 2}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    lines.clear();
    WriteFile(c.text);
    nlohmann::json now = nlohmann::json::object();
    for (const std::string& k : SettingsStore::Keys()) {
      if (SettingsStore::KindOf(k) == SettingsStore::Kind::Int) now[k] = SettingsStore::GetInt(k);
      else if (SettingsStore::KindOf(k) == SettingsStore::Kind::Float) now[k] = SettingsStore::GetFloat(k);
      else now[k] = SettingsStore::GetString(k);
    }
    EXPECT_EQ(now, c.kept);
    EXPECT_EQ(ErrorLines(), 1);
    auto files = Files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "settings.json");
    EXPECT_EQ(files[1].rfind("settings.json.broken-", 0), 0u) << files[1];
    EXPECT_EQ(OnDisk(), c.kept);  // a start without changes keeps them too
  }
}

// The reader refuses files over 4 MiB; a value that would make the file that large is refused
// when written, and the old value and every other key stay, on disk too.
TEST_F(SettingsStoreTest, AWriteThatWouldPassTheSizeLimitIsRefusedAndTheOldValueStays) {
  SettingsStore::SetInt("Mails", 2);
  SettingsStore::SetString("Name", "old");
  const size_t limit = 4u << 20;
  // The file holds braces, indentation, the keys and quotes around the value: this one is just over.
  SettingsStore::SetString("Name", std::string(limit, 'x'));
  EXPECT_EQ(SettingsStore::GetString("Name"), "old");
  EXPECT_EQ(ErrorLines(), 1);
  SettingsStore::SetString("Fresh", std::string(limit, 'y'));
  EXPECT_FALSE(SettingsStore::HasKey("Fresh"));
  SettingsStore::Reload();
  EXPECT_EQ(SettingsStore::GetString("Name"), "old");
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 2);
  // Just inside the limit is kept and reads back.
  std::string inside(limit - 200, 'z');
  SettingsStore::SetString("Name", inside);
  SettingsStore::Reload();
  EXPECT_EQ(SettingsStore::GetString("Name"), inside);
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 2);
  EXPECT_EQ(ErrorLines(), 2);
}

TEST_F(SettingsStoreTest, UnusableValuesAreSkippedOneByOne) {
  WriteFile(R"({"Mails": 2, "Big": 5000000000, "Flag": true, "List": [1], "Null": null,
                "Huge": 1e300, "Neg": -7, "Unsigned": 4000000000, "Name": "ok"})");
  EXPECT_EQ(SettingsStore::Keys(), (std::vector<std::string>{"Mails", "Name", "Neg"}));
  EXPECT_EQ(SettingsStore::GetInt("Neg"), -7);
  EXPECT_EQ(ErrorLines(), 6);
  EXPECT_EQ(Files(), std::vector<std::string>{"settings.json"});  // not set aside
}

TEST_F(SettingsStoreTest, FollowsTheDataFolder) {
  SettingsStore::SetInt("Mails", 5);
  std::string other = dir + "/other";
  DataFolder::SetOverride(other);
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 0);
  EXPECT_EQ(SettingsStore::FilePath(), other + "/settings.json");
  SettingsStore::SetInt("Mails", 9);
  DataFolder::SetOverride(dir);
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 5);
}

TEST_F(SettingsStoreTest, FailedWriteIsReportedAndRetried) {
  SettingsStore::SetInt("Mails", 1);
  // A folder where the file should be makes every replace fail.
  std::filesystem::remove(dir + "/settings.json");
  std::filesystem::create_directory(dir + "/settings.json");
  SettingsStore::SetInt("Mails", 2);
  EXPECT_EQ(ErrorLines(), 1);
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 2);  // kept in memory
  EXPECT_FALSE(SettingsStore::Save());
  std::filesystem::remove(dir + "/settings.json");
  EXPECT_TRUE(SettingsStore::Save());
  EXPECT_EQ(OnDisk()["Mails"], 2);
}

// A writer killed at a random moment of a tight write loop must leave a file that loads, holding
// at least every value whose Set call had returned.
TEST_F(SettingsStoreTest, KillDuringWritesNeverLosesOrBreaksTheFile) {
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // Let it write for a while (at least a few values), then kill it without warning.
    int last = -1;
    ASSERT_NO_FATAL_FAILURE(testsupport::KillWriterMidway(
        std::chrono::milliseconds(40 + 25 * round),
        [](const std::function<void(int)>& done) {
          int start = SettingsStore::GetInt("Counter");
          for (int i = start + 1;; ++i) {
            SettingsStore::SetInt("Counter", i);
            SettingsStore::SetString("Text", std::string(static_cast<size_t>(i % 300), 'x'));
            done(i);
          }
        },
        last));

    lines.clear();
    SettingsStore::Reload();
    EXPECT_EQ(ErrorLines(), 0);
    int stored = SettingsStore::GetInt("Counter");
    EXPECT_GE(stored, last);
    EXPECT_LE(stored, last + 1);
    EXPECT_TRUE(SettingsStore::HasKey("Text"));
    // Reload cleared the dead writer's temp file; nothing was set aside.
    EXPECT_EQ(Files(), std::vector<std::string>{"settings.json"});
  }
}

}  // namespace
}  // namespace storagetest
