// The real "MainMenu" scene with the persistent resources: first-start language panel, coins
// and the save file, the sound switch, play, the store and privacy links, settings.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/flow/DataManager.h"
#include "game/flow/MainMenuManager.h"
#include "game/flow/Performance_Setting.h"
#include "game/flow/SaveLoadData.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Find.h"
#include "platform/storage/SettingsStore.h"
#include "tests/game/menu/MenuSupport.h"

using namespace menutest;

namespace {

class MainMenu : public MenuTest {
 protected:
  MainMenuManager* menu = nullptr;

  void SetUp() override {
    MenuTest::SetUp();
    Launch();
  }
  void TearDown() override {
    // The pause is global and outlives an engine shutdown, so a test that ends muted would
    // otherwise start the next one muted.
    AudioListener::SetPause(false);
    MenuTest::TearDown();
  }

  // A launch straight into the menu; the data folder and the settings stay from the last one.
  void Launch() {
    Engine::Shutdown();
    SettingsStore::Reload();
    Engine::RunStartupHooks();
    ASSERT_TRUE(gametest::LoadScene("MainMenu"));
    gametest::Frames(1);
    menu = FindObjectOfType<MainMenuManager>();
    ASSERT_NE(menu, nullptr);
  }

  bool LanguagePanelShown() const {
    Performance_Setting* s = Performance_Setting::Instance();
    // No settings object or no panel counts as not shown, and an inactive parent hides the panel
    // too.
    return s && s->languagePanel && s->languagePanel->activeInHierarchy();
  }

  std::vector<unsigned char> SaveBytes() const {
    std::ifstream f(SaveLoadData::FilePath(), std::ios::binary);
    // Stream-buffer iterators keep whitespace bytes, which formatted reading would skip. A file
    // that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
};

TEST_F(MainMenu, TheLanguagePanelOpensOnTheFirstStartOnly) {
  EXPECT_EQ(SettingsStore::GetInt("Language"), 1);
  EXPECT_TRUE(LanguagePanelShown());
  EXPECT_EQ(facade.events, std::vector<std::string>{"InMainMenu"});

  facade.Install();
  // The recorder keeps its events across launches; uncleared, the list would hold "InMainMenu"
  // twice.
  facade.events.clear();
  Launch();
  EXPECT_FALSE(LanguagePanelShown());
  EXPECT_EQ(SettingsStore::GetInt("Language"), 1);
  EXPECT_EQ(facade.events, std::vector<std::string>{"InMainMenu"});
}

TEST_F(MainMenu, TwoCoinPressesShowAndSaveTwoHundredAndAskForARewardedAdEachTime) {
  ASSERT_EQ(menu->cashText->text(), "0.00") << "the cash box shows the stored cash from the start";
  menu->AddCoins();
  EXPECT_EQ(menu->cashText->text(), "100.00");
  menu->AddCoins();
  EXPECT_EQ(menu->cashText->text(), "200.00");
  EXPECT_EQ(facade.rewarded, 2);
  EXPECT_EQ(facade.events, (std::vector<std::string>{"InMainMenu", "CashAdded", "CashAdded"}));
  EXPECT_FLOAT_EQ(DataManager::Instance()->Data->Cash, 200.0f);
  auto bytes = SaveBytes();
  // Must be an ASSERT: the slice below reads up to offset 150 and would run past a shorter file.
  ASSERT_EQ(bytes.size(), 155u);
  // The cash is a little-endian 32-bit float at offset 146: 200 = 1.5625 * 2^7 = 0x43480000,
  // stored as 00 00 48 43.
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 146, bytes.begin() + 150),
            (std::vector<unsigned char>{0x00, 0x00, 0x48, 0x43}));
  // The next start shows the saved cash before any press.
  Launch();
  EXPECT_EQ(menu->cashText->text(), "200.00");
}

TEST_F(MainMenu, CoinsArePaidWhenNoAdCanBeShown) {
  // A facade that fails every call (the rewarded one with a non-exception), then none at all.
  facade.fail = true;
  // Both the ad call and the analytics call throw here, yet the first 100 must be paid; the second
  // comes with no backend at all.
  menu->AddCoins();
  FacadeCalls::SetBackend({});
  menu->AddCoins();
  EXPECT_EQ(menu->cashText->text(), "200.00");
  EXPECT_TRUE(Logged("ShowRewardedAds failed"));
  EXPECT_TRUE(Logged("No Analytics"));
  // The record read back from the file holds the payout.
  auto stored = SaveLoadData::LoadData();
  ASSERT_NE(stored, nullptr);
  EXPECT_FLOAT_EQ(stored->Cash, 200.0f);
}

TEST_F(MainMenu, TheSoundSwitchPausesEveryThingAndTwoPressesRestoreIt) {
  auto icons = menu->soundOnOff;
  ASSERT_EQ(icons.size(), 2u);
  // With equal icons the sprite checks below would pass even if the picture never changed.
  ASSERT_NE(icons[0], icons[1]);
  menu->SoundOnOff();
  EXPECT_TRUE(menu->soundPauseToggle);
  EXPECT_TRUE(AudioListener::pause);
  EXPECT_EQ(menu->soundImg->sprite, icons[1]);
  menu->SoundOnOff();
  EXPECT_FALSE(menu->soundPauseToggle);
  EXPECT_FALSE(AudioListener::pause);
  EXPECT_EQ(menu->soundImg->sprite, icons[0]);
}

TEST_F(MainMenu, AMenuThatComesBackWhileSoundIsPausedShowsItAndOnePressResumes) {
  menu->SoundOnOff();
  ASSERT_TRUE(AudioListener::pause);
  Launch();  // the global pause holds across scenes
  // The new menu has to take its toggle from the global pause; starting from false, the next press
  // would pause again instead of resuming.
  EXPECT_TRUE(menu->soundPauseToggle);
  EXPECT_EQ(menu->soundImg->sprite, menu->soundOnOff[1]);
  menu->SoundOnOff();
  EXPECT_FALSE(AudioListener::pause);
  EXPECT_EQ(menu->soundImg->sprite, menu->soundOnOff[0]);
}

TEST_F(MainMenu, PlayLoadsTheOfficeAndAsksForAnInterstitial) {
  menu->Play();
  EXPECT_EQ(facade.interstitials, 1);
  EXPECT_FLOAT_EQ(facade.lastTime, 3.0f);
  EXPECT_TRUE(facade.lastConsiderTime);
  // The scene change may take several frames, so poll for up to 120; if it never comes, the check
  // below fails.
  for (int i = 0; i < 120 && SceneManager::GetActiveScene()->name() != "Office"; ++i) gametest::Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Office");
}

TEST_F(MainMenu, StoreAndPrivacyLinks) {
  menu->RateUs();
  menu->MoreGames();
  EXPECT_EQ(facade.ratings, 1);
  EXPECT_EQ(facade.moreGames, 1);
  EXPECT_TRUE(OpenLink::opened().empty()) << "the facade opens the store page itself";

  FacadeCalls::SetBackend({});
  menu->RateUs();
  menu->MoreGames();
  menu->Privacy();
  const std::string store = "https://play.google.com/store/apps/details?id=com.vela.vostrel";
  // The list runs from the start of the test, so it also shows that the facade's two calls added
  // no link.
  EXPECT_EQ(OpenLink::opened(),
            (std::vector<std::string>{store, store, "https://vostrel.example/privacy-policy"}));
  EXPECT_TRUE(Logged("open link: https://vostrel.example/privacy-policy"));
}

TEST_F(MainMenu, SettingsButtonShowsTheSettingsPanel) {
  Performance_Setting* s = Performance_Setting::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->settingPanel->activeInHierarchy());
  menu->OpenSettings();
  EXPECT_TRUE(s->settingPanel->activeInHierarchy());
}

TEST_F(MainMenu, TheButtonsOfTheSceneReachTheMenu) {
  // Close the first-start language panel, which covers the menu.
  Performance_Setting::Instance()->languagePanel->SetActive(false);
  // Clicks go through the scene's own buttons, so this covers their wiring, which direct calls to
  // the menu bypass.
  ASSERT_TRUE(InputScript::Click("Canvas/CoinBtn"));
  gametest::Frames(3);
  EXPECT_EQ(menu->cashText->text(), "100.00");
  ASSERT_TRUE(InputScript::Click("Canvas/SoundBtn"));
  gametest::Frames(3);
  EXPECT_TRUE(AudioListener::pause);
  ASSERT_TRUE(InputScript::Click("Canvas/PrivacyBtn"));
  gametest::Frames(3);
  // One link in total: the privacy press opened it, and the coin and sound presses opened none.
  EXPECT_EQ(OpenLink::opened().size(), 1u);
}

}  // namespace
