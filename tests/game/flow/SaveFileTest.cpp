// The save file: the default record on the first start, the exact bytes after coin presses,
// read-back as a new object, and every kind of unreadable file falling back to the default.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <fstream>

#include "game/flow/DataManager.h"
#include "game/flow/DefaultData.h"
#include "game/flow/SaveLoadData.h"
#include "platform/data/AssetDatabase.h"
#include "platform/storage/Nrbf.h"
#include "support/KilledWriter.h"
#include "tests/game/flow/FlowBootSupport.h"

using namespace flowtest;

namespace {

class SaveFile : public FlowTest {
 protected:
  std::string path() const { return dir + "/Vostrel.Data"; }

  // A manager whose default asset holds `def`, created the way a scene creates it.
  DataManager* MakeManager(GameData def = {}) {
    auto asset = std::make_shared<DefaultData>();
    asset->Default = def;
    GameObject* go = GameObject::Create("Data");
    go->SetActive(false);
    auto* dm = go->AddComponent<DataManager>();
    dm->m_DefaultData = asset;
    go->SetActive(true);
    return dm;
  }

  void WriteFile(const std::vector<uint8_t>& bytes) {
    std::ofstream f(path(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  static std::vector<uint8_t> Fixture() {
    auto b = AtomicFile::ReadBytes(VOSTREL_FIXTURES "/storage/GameData_default.nrbf");
    return b ? *b : std::vector<uint8_t>{};
  }
};

std::vector<uint8_t> Tail(const std::vector<uint8_t>& b, size_t from) {
  return from <= b.size() ? std::vector<uint8_t>(b.begin() + from, b.end()) : std::vector<uint8_t>{};
}

}  // namespace

TEST_F(SaveFile, FirstStartWritesTheDefaultRecordAndReadsItBack) {
  ASSERT_FALSE(SaveLoadData::FileCheck());
  // The default record of the packaged asset.
  auto asset = std::dynamic_pointer_cast<DefaultData>(AssetDatabase::Main().Load("DefaultData", typeid(DefaultData)));
  ASSERT_NE(asset, nullptr);
  GameObject* go = GameObject::Create("Data");
  go->SetActive(false);
  auto* dm = go->AddComponent<DataManager>();
  dm->m_DefaultData = asset;
  go->SetActive(true);

  EXPECT_EQ(DataManager::Instance(), dm);
  ASSERT_NE(dm->Data, nullptr);
  EXPECT_EQ(*dm->Data, (GameData{0, 0}));
  std::vector<uint8_t> bytes = SaveBytes();
  EXPECT_EQ(bytes.size(), 155u);
  EXPECT_EQ(bytes, Fixture());
  EXPECT_TRUE(errors.empty()) << Errors();
}

TEST_F(SaveFile, AnExistingFileIsReadAndNotRewritten) {
  ASSERT_TRUE(SaveLoadData::SaveData(GameData{100, 1}));
  std::vector<uint8_t> before = SaveBytes();
  EXPECT_EQ(Tail(before, 146), (std::vector<uint8_t>{0x00, 0x00, 0xC8, 0x42, 0x01, 0x00, 0x00, 0x00, 0x0B}));
  auto mtime = std::filesystem::last_write_time(path());

  DataManager* dm = MakeManager(GameData{5, 5});
  EXPECT_EQ(*dm->Data, (GameData{100, 1}));
  EXPECT_EQ(SaveBytes(), before);
  EXPECT_EQ(std::filesystem::last_write_time(path()), mtime);
}

TEST_F(SaveFile, TwoCoinPressesFromZeroLeave200InTheFile) {
  MakeManager();
  // What the main menu's coin button does to the record, twice.
  for (int i = 0; i < 2; ++i) {
    DataManager::Instance()->Data->Cash += 100;
    DataManager::Instance()->SaveAndLoad();
  }
  EXPECT_FLOAT_EQ(DataManager::Instance()->Data->Cash, 200);
  std::vector<uint8_t> bytes = SaveBytes();
  ASSERT_EQ(bytes.size(), 155u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 146, bytes.begin() + 150), (std::vector<uint8_t>{0x00, 0x00, 0x48, 0x43}));
  // Everything before the cash is the default record's layout.
  std::vector<uint8_t> fixture = Fixture();
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 146, fixture.begin()));
}

TEST_F(SaveFile, SaveAndLoadGivesAnEqualRecordAsANewObject) {
  DataManager* dm = MakeManager();
  dm->Data->selectedLanguageIndex = 4;
  dm->Data->Cash = 12.5f;
  GameData written = *dm->Data;
  const GameData* old = dm->Data.get();
  dm->SaveAndLoad();
  EXPECT_EQ(*dm->Data, written);
  EXPECT_NE(dm->Data.get(), old);
}

TEST_F(SaveFile, MissingFileOnLoadAndDeleteLogsNoFileFound) {
  EXPECT_EQ(SaveLoadData::LoadData(), nullptr);
  EXPECT_TRUE(Logged("No File Found"));
  lines.clear();
  SaveLoadData::ClearAllData();
  EXPECT_TRUE(Logged("No File Found"));

  ASSERT_TRUE(SaveLoadData::SaveData(GameData{1, 2}));
  lines.clear();
  SaveLoadData::ClearAllData();
  EXPECT_FALSE(SaveLoadData::FileCheck());
  EXPECT_FALSE(Logged("No File Found"));
}

TEST_F(SaveFile, UnreadableFilesAreSetAsideAndTheDefaultRecordServes) {
  std::vector<uint8_t> good = *SaveLoadData::Encode(GameData{300, 2});
  auto otherClass = [] {
    Nrbf::ClassRecord r{"Settings", Nrbf::LibraryDisplayName("Vostrel.Runtime"), {}};
    r.Add("Cash", 300.0f).Add("selectedLanguageIndex", int32_t{2});
    return *Nrbf::WriteClass(r);
  };
  auto otherLayout = [] {
    Nrbf::ClassRecord r{"GameData", Nrbf::LibraryDisplayName("Vostrel.Runtime"), {}};
    r.Add("Cash", 300.0).Add("selectedLanguageIndex", int32_t{2});  // a double, not a single
    return *Nrbf::WriteClass(r);
  };
  auto damaged = good;
  damaged[93] = 0x16;  // the class record's type byte
  auto nan = good;
  const float q = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(&nan[146], &q, 4);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"damaged", damaged},
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 120)},
      {"other class name", otherClass()},
      {"other layout", otherLayout()},
      {"empty", {}},
      {"not a number", nan},
      {"trailing bytes", [&] { auto b = good; b.push_back(0); return b; }()},
  };
  const GameData def{7, 1};
  std::vector<uint8_t> defaultBytes = *SaveLoadData::Encode(def);
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Relaunch();
    for (auto& f : Files()) std::filesystem::remove(dir + "/" + f);
    WriteFile(c.bytes);
    errors.clear();

    DataManager* dm = MakeManager(def);
    ASSERT_NE(dm->Data, nullptr);
    EXPECT_EQ(*dm->Data, def);
    EXPECT_FALSE(errors.empty());
    // The unreadable file is kept beside a good default one.
    std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "Vostrel.Data");
    EXPECT_EQ(files[1].rfind("Vostrel.Data.broken-", 0), 0u) << files[1];
    EXPECT_EQ(SaveBytes(), defaultBytes);
  }
}

TEST_F(SaveFile, TheRecordStaysInMemoryWhenTheFileCannotBeReadBack) {
  DataManager* dm = MakeManager();
  dm->Data->Cash = 100;
  std::filesystem::remove(path());
  dm->Load();
  ASSERT_NE(dm->Data, nullptr);
  EXPECT_FLOAT_EQ(dm->Data->Cash, 100);
}

// A disk that takes no more bytes: every file write fails as on a full disk (EFBIG), while the
// old save file stays readable. Alive for the scope.
struct FullDisk {
  rlimit old{};
  void (*oldHandler)(int) = nullptr;
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &old);
    oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit none = old;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
  }
};

TEST_F(SaveFile, AFailedSaveKeepsWhatWasEarnedTellsThePlayerOnceAndRetries) {
  DataManager* dm = MakeManager(GameData{50, 0});
  GameObject* panel = GameObject::Create("SaveFailed");
  panel->SetActive(false);
  dm->saveFailedPanel = panel;
  {
    FullDisk full;
    for (int press = 1; press <= 2; ++press) {
      dm->Data->Cash += 100;
      dm->SaveAndLoad();
      EXPECT_FLOAT_EQ(dm->Data->Cash, 50 + 100 * press) << "press " << press;
    }
    EXPECT_TRUE(dm->unsaved);
    EXPECT_TRUE(panel->activeSelf());
    // Once per run: the player closed it; the next failure leaves it closed.
    panel->SetActive(false);
    dm->Data->Cash += 100;
    dm->SaveAndLoad();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.find("could not be saved") != std::string::npos; }),
              1);
    auto onDisk = SaveLoadData::LoadData();
    ASSERT_NE(onDisk, nullptr);
    EXPECT_FLOAT_EQ(onDisk->Cash, 50);  // the old file is whole
  }
  // Room again: quitting writes the record that was kept.
  dm->OnApplicationQuit();
  EXPECT_FALSE(dm->unsaved);
  auto onDisk = SaveLoadData::LoadData();
  ASSERT_NE(onDisk, nullptr);
  EXPECT_FLOAT_EQ(onDisk->Cash, 350);
  EXPECT_TRUE(Logged("progress saved again"));
}

TEST_F(SaveFile, InstanceFindsAManagerInTheLoadedScenesWhenNoneIsRegistered) {
  EXPECT_EQ(DataManager::Instance(), nullptr);
  DataManager* first = MakeManager();
  DataManager* second = MakeManager();
  EXPECT_EQ(DataManager::Instance(), first);  // a live registered manager stays registered
  GameObject::DestroyImmediate(first->gameObject());
  EXPECT_EQ(DataManager::Instance(), second);
}

// A game killed at a random moment of saving leaves the old record or the new one, never a
// broken file, and no temp file survives the next load.
TEST_F(SaveFile, AKillDuringSavesLeavesTheOldOrTheNewRecord) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    int last = -1;
    ASSERT_NO_FATAL_FAILURE(testsupport::KillWriterMidway(
        std::chrono::milliseconds(30 + 20 * round),
        [](const std::function<void(int)>& done) {
          for (int i = 1;; ++i) {
            SaveLoadData::SaveData(GameData{static_cast<float>(i), i % 8});
            done(i);
          }
        },
        last));

    errors.clear();
    auto data = SaveLoadData::LoadData();
    ASSERT_NE(data, nullptr) << Errors();
    EXPECT_TRUE(errors.empty()) << Errors();
    EXPECT_GE(data->Cash, static_cast<float>(last));
    EXPECT_LE(data->Cash, static_cast<float>(last + 1));
    EXPECT_EQ(data->selectedLanguageIndex, static_cast<int>(data->Cash) % 8);
    EXPECT_EQ(Files(), std::vector<std::string>{"Vostrel.Data"});
  }
}
