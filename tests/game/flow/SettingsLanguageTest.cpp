// The settings panel and the language panel of the packaged templates, on the persistent
// resources: the automatic graphics level, stored levels, the audio switches, and the language
// rows with their colours and the saved index.
#include "game/flow/CurrentLanguage.h"
#include "game/flow/DataManager.h"
#include "game/flow/LanguageMain.h"
#include "game/flow/Language_Manager.h"
#include "game/flow/MusicManager.h"
#include "game/flow/Performance_Setting.h"
#include "game/flow/Resources_Loader.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/Prefab.h"
#include "platform/data/SceneBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "tests/game/flow/FlowBootSupport.h"

using namespace flowtest;

namespace {

// Every path passed to Press in this part of the tests is this prefix plus a control's place in
// the window, such as "/Graphics/High" or "/MusicRow/Switch". Renaming an object in the template
// breaks these lookups.
const char* const kWindow = "SettingsPanel/Panel/Window";

// Fixture for a panel on an otherwise empty scene. A test sets its stored keys and overrides
// first, then calls Launch, and only then uses settings; after a Relaunch it must call Launch
// again.
class Menu : public FlowTest {
 protected:
  // Filled by Launch, or by hand in the one test that does its own start-up. It is null until
  // then.
  Performance_Setting* settings = nullptr;

  // What a main menu start amounts to here: the persistent resources, then the settings panel.
  void Launch(int memoryMB) {
    // The override has to be in place before the panel exists, because the panel's start reads the
    // memory size to choose a level.
    DeviceInfo::SetMemoryOverrideMB(memoryMB);
    SceneManager::CreateEmptyScene("Menu");
    // The resources go first: the music sources are usable right after this call, before any
    // settings panel is there, and the panel's labels are taken from them.
    Resources_Loader::Execute();
    Prefab* p = AssetDatabase::Main().LoadTemplate("SettingsPanel");
    // Fatal googletest assertions compile only in functions returning void, which is why Launch
    // hands its result over in settings instead of returning it.
    ASSERT_NE(p, nullptr);
    ASSERT_NE(Instantiate(p), nullptr);
    ASSERT_TRUE(data::LastLoadErrors().empty()) << data::LastLoadErrors().front();
    settings = Performance_Setting::Instance();
    ASSERT_NE(settings, nullptr);
    Frames(1);  // Start
  }

  // A missing path marks the test as failed but does not stop it, and the caller receives null.
  // Press checks for that before it uses the object.
  static GameObject* Find(const std::string& path) {
    GameObject* go = GameObject::Find(path);
    EXPECT_NE(go, nullptr) << path;
    return go;
  }
  // Runs the button's press directly and leaves the EventSystem's selection alone. The language
  // rows depend on the selection, so they are pressed through Languages::Click instead.
  static void Press(const std::string& path) {
    if (GameObject* go = Find(path)) go->GetComponent<Button>()->Press();
  }
  // One entry per graphics level, in level order, with a null highlighter counted as off.
  // Comparing the result with Only(level, 3) therefore checks the number of highlighters as well
  // as which one is lit.
  std::vector<bool> Highlights() const {
    std::vector<bool> v;
    for (auto& h : settings->graphics_highlighters) v.push_back(h && h->activeSelf());
    return v;
  }
  static AudioSource* ButtonSource() { return MusicManager::Instance()->BtnAudioSource.Get(); }
  static AudioSource* MusicSource() { return MusicManager::Instance()->BGAudioSource.Get(); }
};

// Only(2, 3) gives {false, false, true}. The index is not checked, so it must lie in 0 to n - 1.
std::vector<bool> Only(int i, int n) {
  std::vector<bool> v(n, false);
  v[i] = true;
  return v;
}

}  // namespace

// The cases sit on both sides of each limit: 2499 MB still gives level 0 and 2500 gives 1, 3199
// still gives 1 and 3200 gives 2.
TEST_F(Menu, TheFirstStartChoosesTheLevelFromTheDevicesMemory) {
  const struct {
    int memoryMB;
    int level;
  } cases[] = {{2048, 0}, {2499, 0}, {2500, 1}, {3199, 1}, {3200, 2}, {8192, 2}};
  const char* names[] = {"RenderPipeline_Low", "RenderPipeline_Medium", "RenderPipeline_High"};
  for (auto& c : cases) {
    SCOPED_TRACE(c.memoryMB);
    Relaunch();
    // A stored level outlives a relaunch, so without this the second case would keep the first
    // one's level instead of measuring memory.
    SettingsStore::DeleteAll();
    Launch(c.memoryMB);
    EXPECT_EQ(SettingsStore::GetInt("FirstRun"), 1);
    EXPECT_EQ(SettingsStore::GetInt("Graphics_Setting"), c.level);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
    ASSERT_NE(GraphicsSettings::renderPipelineAsset, nullptr);
    EXPECT_EQ(GraphicsSettings::renderPipelineAsset, settings->asset[c.level]);
    EXPECT_EQ(GraphicsSettings::renderPipelineAsset->name, names[c.level]);
    EXPECT_EQ(Highlights(), Only(c.level, 3));
    EXPECT_GE(ButtonSource()->oneShotCount(), 1);  // the click, also when applied at start
    EXPECT_TRUE(errors.empty()) << Errors();
  }
}

// The expected level is the smaller of the memory's level and the cap, with the cap first kept
// within 0 to 2. For llvmpipe with cap 1, 24000 MB gives min(2, 1) = 1 and 2048 MB gives min(0, 1)
// = 0. The Intel string also contains "Mesa", so that word alone must not count as a software
// renderer.
TEST_F(Menu, ASoftwareRendererNeverGetsALevelItCannotHoldAt60Hz) {
  const char* llvmpipe = "GL 4.5 (Core Profile) Mesa 22.3.6 / llvmpipe (LLVM 15.0.6, 256 bits) (EGL surfaceless)";
  const char* intel = "GL 4.6 (Core Profile) Mesa 22.3.6 / Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
  const struct {
    const char* renderer;
    int memoryMB;
    int softwareMax;  // the highest level measured to hold 60 Hz on a CPU rasteriser
    int level;
  } cases[] = {
      {llvmpipe, 24000, 0, 0},
      {llvmpipe, 2048, 0, 0},
      {llvmpipe, 24000, 1, 1},
      {llvmpipe, 2600, 1, 1},
      {llvmpipe, 2048, 1, 0},  // memory still limits
      {"GL 3.3 (Core Profile) Mesa 22.3.6 / softpipe", 8192, 0, 0},
      {"GL 2.1 Mesa 22.3.6 / Software Rasterizer", 3200, 0, 0},
      {"GL 4.5 / LLVMPIPE (LLVM 15)", 8192, 0, 0},
      {intel, 24000, 0, 2},  // a GPU: memory alone
      {intel, 2600, 0, 1},
      {intel, 2048, 0, 0},
      {"null", 24000, 0, 2},  // nothing draws (headless): memory alone
      {"", 3200, 0, 2},
      {llvmpipe, 24000, 7, 2},   // a cap past the last level is kept to the levels there are
      {llvmpipe, 24000, -3, 0},  // and one below the first to the first
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.renderer) + " / " + std::to_string(c.memoryMB) + " MB / cap " +
                 std::to_string(c.softwareMax));
    Relaunch();
    SettingsStore::DeleteAll();
    // Cap and renderer name are both read while the panel starts, so they must be set before
    // Launch.
    QualitySettings::softwareRendererMaxLevel = c.softwareMax;
    DeviceInfo::SetRendererOverride(c.renderer);
    Launch(c.memoryMB);
    EXPECT_EQ(SettingsStore::GetInt("Graphics_Setting"), c.level);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
    EXPECT_EQ(GraphicsSettings::renderPipelineAsset, settings->asset[c.level]);
    EXPECT_EQ(Highlights(), Only(c.level, 3));
    EXPECT_TRUE(errors.empty()) << Errors();
  }
  // Both settings are static and would leak into later tests. The loop's own checks are EXPECTs,
  // so a failed one still lets these lines run.
  DeviceInfo::SetRendererOverride(std::nullopt);
  QualitySettings::softwareRendererMaxLevel = 0;
}

// 2048 MB leads to level 0 by itself, so a 2 after the second launch can only come from the stored
// choice.
TEST_F(Menu, ALevelChosenByHandStaysAndMemoryIsNotMeasuredAgain) {
  Launch(2048);
  ASSERT_EQ(SettingsStore::GetInt("Graphics_Setting"), 0);
  settings->Settings();
  EXPECT_TRUE(Find("SettingsPanel/Panel")->activeInHierarchy());
  Press(std::string(kWindow) + "/Graphics/High");
  EXPECT_EQ(SettingsStore::GetInt("Graphics_Setting"), 2);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  EXPECT_EQ(Highlights(), Only(2, 3));

  Relaunch();
  // Moves the engine's level away from the stored one, so that the 2 checked below must have been
  // applied by this launch and not left over from the press.
  QualitySettings::SetQualityLevel(0);
  Launch(2048);
  EXPECT_EQ(SettingsStore::GetInt("Graphics_Setting"), 2);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  EXPECT_EQ(GraphicsSettings::renderPipelineAsset, settings->asset[2]);
  EXPECT_EQ(Highlights(), Only(2, 3));
}

TEST_F(Menu, AStoredLevelOutsideTheRangeIsKeptToOneThatExists) {
  // With this key set the launch counts as a later one, so it takes the stored level instead of
  // measuring memory.
  SettingsStore::SetInt("FirstRun", 1);
  SettingsStore::SetInt("Graphics_Setting", 7);
  Launch(4096);
  EXPECT_EQ(SettingsStore::GetInt("Graphics_Setting"), 2);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  // 4096 MB would also lead to level 2, but without an error; the error shows that the stored 7
  // was read and corrected.
  EXPECT_FALSE(errors.empty());
}

TEST_F(Menu, TheEffectsSwitchPressedTwiceIsBackWhereItStarted) {
  Launch(4096);
  settings->Settings();
  // The field names are crossed with the rows: musicText and musicDot belong to the effects switch
  // in SoundRow, while soundText shows the state of the switch in MusicRow.
  Text* label = settings->musicText.Get();
  Transform* knob = settings->musicDot->transform();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "On");
  const float start = knob->localPosition().x;
  const std::string sw = std::string(kWindow) + "/SoundRow/Switch";

  Press(sw);
  EXPECT_TRUE(ButtonSource()->mute);
  EXPECT_FALSE(MusicSource()->mute);
  EXPECT_EQ(label->text(), "Off");
  // Long enough for the knob's move to finish; its position is compared only at rest.
  RunFor(0.2);
  EXPECT_FLOAT_EQ(knob->localPosition().x, start + settings->dotRightTransition);

  Press(sw);
  EXPECT_FALSE(ButtonSource()->mute);
  EXPECT_EQ(label->text(), "On");
  RunFor(0.2);
  EXPECT_FLOAT_EQ(knob->localPosition().x, start);

  // Two presses in quick succession: the first move lands before the second starts.
  Press(sw);
  Frames(2);
  Press(sw);
  // A second move measured from a half-way position would leave the knob beside its start, and the
  // offset would grow with every quick double press.
  RunFor(0.2);
  EXPECT_FALSE(ButtonSource()->mute);
  EXPECT_FLOAT_EQ(knob->localPosition().x, start);
}

TEST_F(Menu, TheMusicSwitchMutesTheBackgroundMusicOnly) {
  Launch(4096);
  settings->Settings();
  Press(std::string(kWindow) + "/MusicRow/Switch");
  EXPECT_TRUE(MusicSource()->mute);
  EXPECT_FALSE(ButtonSource()->mute);
  EXPECT_EQ(settings->soundText->text(), "Off");
  EXPECT_EQ(settings->musicText->text(), "On");
  EXPECT_TRUE(MusicSource()->isPlaying());  // muted, not stopped
}

// Does not use Launch, because the mute has to happen after the sources exist and before the panel
// reads them for its labels.
TEST_F(Menu, SwitchLabelsAtStartFollowTheSourcesAndTheLanguage) {
  Localization::Main().SetCurrentLanguage("German");
  DeviceInfo::SetMemoryOverrideMB(4096);
  SceneManager::CreateEmptyScene("Menu");
  Resources_Loader::Execute();
  MusicSource()->mute = true;  // muted earlier in the run: the mutes live on the sources
  Instantiate(AssetDatabase::Main().LoadTemplate("SettingsPanel"));
  settings = Performance_Setting::Instance();
  Frames(1);
  // The button source is not muted, so its label is the German "On"; the muted music source gives
  // "Aus" through soundText.
  EXPECT_EQ(settings->musicText->text(), "An");
  EXPECT_EQ(settings->soundText->text(), "Aus");
}

// [SECTION] language panel

namespace {

// Adds the language panel to Menu. The order is Launch, then Open, then Row, Highlighted or Click,
// which all read the panel that Open fills in.
class Languages : public Menu {
 protected:
  LanguageMain* panel = nullptr;

  void Open() {
    settings->languagePanel->SetActive(true);
    panel = LanguageMain::Instance();
    ASSERT_NE(panel, nullptr);
    Frames(1);  // LanguageMain starts
  }
  // The index is the row's place in the list, which is also its place in the language table and
  // the number it saves.
  CurrentLanguage* Row(int i) const { return panel->languages[i].Get(); }
  // Which rows are highlighted, and whether exactly those are green and the rest white.
  std::vector<bool> Highlighted() const {
    std::vector<bool> v;
    for (auto& r : panel->languages) {
      bool on = r->highlighter->activeSelf();
      v.push_back(on);
      EXPECT_EQ(r->languageText->color, on ? Color(0, 1, 0, 1) : Color(1, 1, 1, 1)) << r->gameObject()->name;
    }
    return v;
  }
  // With select set, the row is the EventSystem's selected object while the press runs, as
  // Language_Manager's normal path expects. Without it the selection is null, which exercises the
  // fallback.
  void Click(int i, bool select = true) {
    GameObject* row = Row(i)->gameObject();
    EventSystem::EnsureExists()->SetSelectedGameObject(select ? row : nullptr);
    row->GetComponent<Button>()->Press();
  }
};

}  // namespace

// Rows and table must run in parallel. The save file holds only a number, so a row out of order
// would save the index of another language.
TEST_F(Languages, TheTemplateHasARowForEveryLanguageOfTheTable) {
  Launch(4096);
  Open();
  const auto& table = Localization::Main().languages();
  ASSERT_EQ(panel->languages.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    GameObject* row = Row(static_cast<int>(i))->gameObject();
    EXPECT_EQ(row->GetComponent<SetLanguage>()->language, table[i].name);
    EXPECT_EQ(row->GetComponent<Language_Manager>()->Seleted_Index, static_cast<int>(i));
  }
}

TEST_F(Languages, TheDefaultRecordHighlightsTheFirstRowInGreen) {
  Launch(4096);
  ASSERT_EQ(DataManager::Instance()->Data->selectedLanguageIndex, 0);
  Open();
  EXPECT_EQ(Highlighted(), Only(0, 8));
}

TEST_F(Languages, ClickingARowHighlightsItAloneSwitchesTheLanguageAndSavesItsIndex) {
  Launch(4096);
  Open();
  // Moves through two rows, so that the second click has to take the highlight away from the
  // first.
  Click(0);
  Click(3);
  EXPECT_EQ(Highlighted(), Only(3, 8));
  EXPECT_EQ(Localization::Main().currentLanguage(), "German");
  EXPECT_EQ(DataManager::Instance()->Data->selectedLanguageIndex, 3);
  std::vector<uint8_t> bytes = SaveBytes();
  ASSERT_EQ(bytes.size(), 155u);
  // The index is a little-endian int32 in bytes 150 to 153, right after the four bytes of the
  // cash, so 3 reads 03 00 00 00.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 150, bytes.begin() + 154), (std::vector<uint8_t>{3, 0, 0, 0}));
  // Translated texts follow at once.
  EXPECT_EQ(Find("SettingsPanel/LanguagePanel/Window/Title")->GetComponent<Text>()->text(),
            Localization::Main().Translate("Select Language"));

  // Two separate stores are checked after this: the highlight comes back from the save file's
  // index, the language from the localization's own setting.
  Relaunch();
  Launch(4096);
  Open();
  EXPECT_EQ(Highlighted(), Only(3, 8));
  EXPECT_EQ(Localization::Main().currentLanguage(), "German");  // kept by the package itself
}

// A button press does two things, switching the language and saving the index. Click_Task is the
// first half alone, so both the record in memory and the file keep 0.
TEST_F(Languages, ClickTaskAloneChangesTheLanguageWithoutSaving) {
  Launch(4096);
  Open();
  EventSystem::EnsureExists()->SetSelectedGameObject(Row(5)->gameObject());
  Row(5)->Click_Task();
  EXPECT_EQ(Highlighted(), Only(5, 8));
  EXPECT_EQ(Localization::Main().currentLanguage(), "Portuguese (Brazil)");
  EXPECT_EQ(DataManager::Instance()->Data->selectedLanguageIndex, 0);
  EXPECT_EQ(SaveBytes()[150], 0);
}

TEST_F(Languages, APressWithoutASelectionUsesTheRowsOwnSetter) {
  Launch(4096);
  Open();
  Click(1, false);
  EXPECT_EQ(Localization::Main().currentLanguage(), "Russian");
  EXPECT_EQ(DataManager::Instance()->Data->selectedLanguageIndex, 1);
}

// The two halves of a press do not depend on each other: the name is looked up in the table and
// dropped, while the row's index 2 still goes into the record and the file.
TEST_F(Languages, AnUnknownLanguageIsIgnoredButTheIndexIsSaved) {
  Launch(4096);
  Open();
  GameObject* row = Row(2)->gameObject();
  row->GetComponent<SetLanguage>()->language = "Klingon";
  Click(2);
  EXPECT_EQ(Localization::Main().currentLanguage(), "English");
  EXPECT_EQ(row->GetComponent<Language_Manager>()->m_LanguageStr, "Klingon");
  EXPECT_EQ(DataManager::Instance()->Data->selectedLanguageIndex, 2);
  EXPECT_EQ(SaveBytes()[150], 2);
}

TEST_F(Languages, RegionPartsMayBeDroppedFromTheSettersName) {
  Launch(4096);
  Open();
  // Row 0 is the English one, so Portuguese can only come from the setter's name and not from the
  // row's place.
  Row(0)->gameObject()->GetComponent<SetLanguage>()->language = "Portuguese";
  Click(0);
  EXPECT_EQ(Localization::Main().currentLanguage(), "Portuguese (Brazil)");
}
