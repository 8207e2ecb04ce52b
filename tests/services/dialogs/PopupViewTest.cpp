// The rate prompt (armed on the first start, offered 3 s after later ones, Google Play or Amazon
// link) and the once-per-process no-internet message, through the modal panels of the popups
// stand-in.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/OpenLink.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/popups/NativePopups.h"
#include "platform/sdk/popups/PopupHost.h"
#include "services/PopupView.h"
#include "tests/services/support/ServicesTestSupport.h"

using namespace eng;
using namespace eng::sdk;

// Runs PopupView through engine frames and reads the outcome from PopupHost, which shows one panel
// and keeps the others waiting, and from the log and the recorded links. The settings are kept in
// the data folder, so StartGame can shut the engine down and start one that still knows of the
// earlier start. PopupView::internet is a static and survives StartGame; setting it in SetUp is
// what makes a test count as a new process. The reachability override is cleared before and after
// each test so that it cannot leak into the next.
class PopupViewTest : public servicestest::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    PopupView::internet = true;  // a new process
    Reachability::Reset();
    OpenLink::ClearOpened();
  }
  void TearDown() override {
    Reachability::Reset();
    ServicesTest::TearDown();
  }
  // A start of the persistent tree: a new engine over the same data folder.
  void StartGame() {
    Engine::Shutdown();
    // Set again after each Shutdown and before the reload, so that the settings are read back from
    // the fixture's folder.
    DataFolder::SetOverride(dataDir);
    SettingsStore::Reload();
    SceneManager::CreateEmptyScene("Start");
    GameObject::Create("Services")->AddComponent<PopupView>();
  }
  static std::string Title() {
    const PopupSpec* p = PopupHost::Current();
    return p ? p->title : "";
  }
  // Runs frames up to `seconds` of game time.
  static void RunFor(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
};

TEST_F(PopupViewTest, TheFirstStartArmsThePromptAndLaterStartsShowItAfterThreeSeconds) {
  StartGame();
  // Past the 3 s mark, so the missing prompt means it was held back and not that it is still to
  // come.
  RunFor(3.2);
  EXPECT_EQ(PopupHost::Current(), nullptr);
  EXPECT_EQ(SettingsStore::GetInt("CanShowRate"), 1);

  // Two later starts, because answering "Later" must leave the prompt armed for the next one.
  for (int start = 2; start <= 3; ++start) {
    StartGame();
    RunFor(2.9);
    EXPECT_EQ(PopupHost::Current(), nullptr) << "start " << start;
    // 2.9 s is 174 frames and 0.2 s adds 12, which makes 3.1 s: the two checks close in on the 3 s
    // delay from both sides.
    RunFor(0.2);
    ASSERT_NE(PopupHost::Current(), nullptr) << "start " << start;
    const PopupSpec* p = PopupHost::Current();
    EXPECT_EQ(p->title, "Like this game?");
    EXPECT_EQ(p->message, "Please take a moment to rate it. Thanks for your support!");
    ASSERT_EQ(p->buttons.size(), 3u);
    EXPECT_EQ(p->buttons[0].label, "Rate Now");
    EXPECT_EQ(p->buttons[1].label, "Later");
    EXPECT_EQ(p->buttons[2].label, "");  // no decline button
    EXPECT_FALSE(PopupHost::Press(""));
    ASSERT_TRUE(PopupHost::Press("Later"));
    // The log runs on over the starts, so it holds one line after the second start and two after
    // the third.
    EXPECT_EQ(Count("Remind Button pressed", LogLevel::Info), start - 1);
    EXPECT_TRUE(OpenLink::opened().empty());
  }
}

TEST_F(PopupViewTest, TheRateButtonOpensTheStoreTheSettingsChoose) {
  struct Case {
    int amazon;  // -1: key absent
    std::string link;
  } cases[] = {
      {-1, "https://play.google.com/store/apps/details?id=com.vela.vostrel"},
      {0, "https://play.google.com/store/apps/details?id=com.vela.vostrel"},
      {2, "https://play.google.com/store/apps/details?id=com.vela.vostrel"},
      {1, "amzn://apps/android?p=com.vela.vostrel"},
  };
  StartGame();
  for (auto& c : cases) {
    // Only the value 1 chooses the Amazon link. A missing key, 0 and 2 all lead to Google Play.
    if (c.amazon < 0) SettingsStore::DeleteKey("AmazonAds");
    else SettingsStore::SetInt("AmazonAds", c.amazon);
    OpenLink::ClearOpened();
    PopupView::Instance()->ShowNativeRating();
    ASSERT_TRUE(PopupHost::Press("Rate Now"));
    ASSERT_EQ(OpenLink::opened().size(), 1u);
    EXPECT_EQ(OpenLink::opened()[0], c.link) << "AmazonAds " << c.amazon;
  }
  EXPECT_EQ(Count("Rate Button pressed", LogLevel::Info), 4);
}

TEST_F(PopupViewTest, TheNoInternetMessageShowsOncePerProcess) {
  StartGame();
  Frames(5);
  EXPECT_EQ(PopupHost::Current(), nullptr);  // no probe: reachable
  Reachability::SetOverride(false);
  // One frame is enough for the component to notice the change.
  Frames(1);
  EXPECT_EQ(Title(), "No Internet!");
  EXPECT_EQ(PopupHost::Current()->message, "Please connect to internet and try again.");
  ASSERT_TRUE(PopupHost::Press("Retry"));
  EXPECT_EQ(Count("Ok button Clicked", LogLevel::Info), 1);
  EXPECT_EQ(PopupHost::Current(), nullptr);

  Reachability::SetOverride(true);
  Frames(5);
  Reachability::SetOverride(false);
  Frames(5);
  EXPECT_EQ(PopupHost::Current(), nullptr);
  // The new engine has a new component, but the static flag already says that the message was
  // shown.
  StartGame();  // a scene start within the same process
  Frames(5);
  EXPECT_EQ(PopupHost::Current(), nullptr);
}

TEST_F(PopupViewTest, DialogsAskedForTogetherShowOneAfterAnother) {
  StartGame();
  Reachability::SetOverride(false);
  Frames(1);
  PopupView::Instance()->OnRatePopUp();
  EXPECT_EQ(Title(), "No Internet!");
  // The rate prompt was asked for while the first message was up, so it waits and appears when
  // that one is closed.
  EXPECT_EQ(PopupHost::Waiting(), 1u);
  PopupHost::Press("Retry");
  EXPECT_EQ(Title(), "Like this game?");
  PopupHost::Press("Later");
  NativeDialog("Sure?", "Really?");
  PopupHost::Press("Yes");
  NativeDialog("Sure?", "Really?");
  PopupHost::Press("No");
  EXPECT_EQ(Count("Yes button pressed", LogLevel::Info), 1);
  EXPECT_EQ(Count("No button pressed", LogLevel::Info), 1);
  // Disabled: its handlers are gone.
  PopupView::Instance()->SetEnabled(false);
  NativeMessage("T", "M", "Ok");
  PopupHost::Press("Ok");
  // The one line comes from "Retry" above, which logs the same text. The "Ok" pressed after
  // disabling adds none.
  EXPECT_EQ(Count("Ok button Clicked", LogLevel::Info), 1);
}

TEST_F(PopupViewTest, TheDialogIsModalOverTheScene) {
  StartGame();
  PopupView::Instance()->OnRatePopUp();
  const PopupSpec* p = PopupHost::Current();
  ASSERT_NE(p, nullptr);
  // The panel lives in the persistent scene, so a scene change does not take it away.
  GameObject* panel = nullptr;
  for (auto* go : SceneManager::PersistentScene()->GetRootGameObjects())
    if (go->name == PopupHost::kTemplate) panel = go;
  ASSERT_NE(panel, nullptr);
  // The blocker is what makes the dialog modal, so it has to be active along with all its parents.
  EXPECT_TRUE(panel->transform()->Find("Blocker")->gameObject()->activeInHierarchy());
  SceneManager::CreateEmptyScene("Other");
  Frames(2);
  EXPECT_EQ(Title(), "Like this game?");
}
