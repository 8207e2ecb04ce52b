// The hooks scene data puts on panels and cut-scene objects, and the ads test panel's buttons,
// against the facade with scripted networks and recorded in-house slots.
#include "ads/facade/AdsTestSupport.h"
#include "ads/mediation/hooks/HideBanner.h"
#include "ads/mediation/hooks/LevelsAdsHandler.h"
#include "ads/promotion/CrossPromoController.h"
#include "ads/promotion/IH_VideoAdsManager.h"
#include "ads/mediation/hooks/NativeAdsController.h"
#include "ads/mediation/hooks/NativeAdsManager.h"
#include "ads/mediation/hooks/PauseOnShow.h"
#include "ads/mediation/hooks/ScreenOrientation_Handler.h"
#include "ads/mediation/hooks/TimelineAdsController.h"
#include "ads/mediation/testpanel/VelaAdsTest.h"
#include "platform/audio/AudioListener.h"
#include "platform/data/Prefab.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace adstest {
namespace {

using BT = Adds::BannerType;

// Base of every test here: the ads fixture plus a NativeAdsManager and an in-house window query
// the test answers itself. Setting windowActive[slot] to true makes the code under test believe
// that promo window is on screen, and nothing in the recorded hides sets it back.
struct HooksFixture : AdsFixture {
  std::map<InHouseSlot, bool> windowActive;
  eng::GameObject* persistent = nullptr;

  // The base set-up goes first, since Slots edits what is already installed and the manager needs
  // a running engine. One frame lets the manager start, and clearing the calls last keeps launch
  // traffic out of the exact call lists the tests compare.
  void SetUp() override {
    AdsFixture::SetUp();
    Slots();
    persistent = eng::GameObject::Create("NativeAds");
    persistent->AddComponent<NativeAdsManager>();
    Step(1);
    Calls().clear();
  }
  // Sound pause and screen size are global state that the pause and layout tests change, so they
  // are put back here for the next test, even when an assertion ended this one early.
  void TearDown() override {
    eng::AudioListener::SetPause(false);
    eng::Screen::Reset();
    AdsFixture::TearDown();
  }
  // The fixture's recorded slots, with promo windows the test opens.
  void Slots() {
    // Works on a copy of the installed slots and replaces one entry, so shows and hides still
    // reach the recorders. Installing a fresh Slots value instead would lose them.
    InHouseHooks::Slots s = InHouseHooks::installed();
    // The lambda reads the map at each call, so a test can open a window between two frames.
    // operator[] adds a missing slot as false, which makes an unmentioned window count as closed.
    // It captures the fixture, so it must not be called after the fixture is gone.
    s.isWindowActive = [this](InHouseSlot slot) { return windowActive[slot]; };
    InHouseHooks::Install(s);
  }
  // A panel (inactive until the test opens it) carrying component T.
  template <class T>
  T* Panel(const char* name = "Panel") {
    // The object is switched off before the component is added, so nothing reacts to being shown
    // until the test activates it. That leaves room to set fields and clear the call record first.
    eng::GameObject* go = eng::GameObject::Create(name);
    go->SetActive(false);
    return go->AddComponent<T>();
  }
  // Usable once SetUp has added the component; it dereferences the instance directly.
  static NativeAdsManager& manager() { return *NativeAdsManager::Instance(); }
};

TEST_F(HooksFixture, PauseOnShowFreezesTimeAndSoundWhileShownAndRestoresTheScaleItFound) {
  // The 0.5 pass is the telling one: a hook that simply went back to normal speed on closing would
  // pass with 1 and fail here.
  for (float before : {1.0f, 0.5f}) {
    SCOPED_TRACE(before);
    eng::Time::timeScale = before;
    PauseOnShow* p = Panel<PauseOnShow>();
    p->gameObject()->SetActive(true);
    // The frozen scale is tiny but not zero.
    EXPECT_FLOAT_EQ(eng::Time::timeScale, 0.0001f);
    EXPECT_TRUE(eng::AudioListener::pause);
    // If the second request saved the current scale again, it would store 0.0001, and closing the
    // panel would leave the game frozen.
    p->PauseApp(true);  // asked again while shown: the scale it found is kept
    p->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(eng::Time::timeScale, before);
    EXPECT_FALSE(eng::AudioListener::pause);
  }
}

TEST_F(HooksFixture, HideBannerKeepsBannersHiddenForFiveSecondsThenAsksForOneWhenClosed) {
  HideBanner* h = Panel<HideBanner>();
  h->gameObject()->SetActive(true);
  EXPECT_GE(Count("AppLovin.HideBanner"), 1);  // at once, before any frame
  EXPECT_GE(Count("inhouse.hide TopBanner"), 1);
  // Times add up from the opening: 1.05 s here, then 3.05, 4.75 and 5.35 s. The odd fractions keep
  // the checks away from the half-second marks where a repeat falls due.
  Real(1.05);
  int afterOne = Count("AppLovin.HideBanner");
  Real(2.0);  // a banner that arrives meanwhile is hidden again within 0.5 s
  // Two seconds at one hide per 0.5 s give about four repeats; asking for three leaves room for
  // where the frames fall.
  EXPECT_GE(Count("AppLovin.HideBanner"), afterOne + 3);
  Real(1.7);  // 4.75 s open: still repeating
  int at475 = Count("AppLovin.HideBanner");
  EXPECT_GT(at475, afterOne + 3);
  Real(0.6);  // past 5 s: the repeats are over
  int at535 = Count("AppLovin.HideBanner");
  // Another two seconds would hold about four more hides if the repeats were still running, so an
  // unchanged count shows that they ended.
  Real(2.0);
  EXPECT_EQ(Count("AppLovin.HideBanner"), at535);
  EXPECT_FALSE(h->repeating());

  // The count is compared as a difference, so a banner requested before the close does not matter.
  int shows = Count("AppLovin.ShowBanner");  // the run's first banner may have been asked for
  h->gameObject()->SetActive(false);
  EXPECT_EQ(Count("AppLovin.ShowBanner"), shows + 1);  // at once on close
}

TEST_F(HooksFixture, HideBannerClosedEarlyStopsItsRepeats) {
  HideBanner* h = Panel<HideBanner>();
  h->gameObject()->SetActive(true);
  // One second is well inside the five-second run, so repeats are still due when the panel closes.
  Real(1.0);
  h->gameObject()->SetActive(false);
  // Read after the close, so that a hide made by closing itself would not be mistaken for a
  // repeat.
  int hides = Count("AppLovin.HideBanner");
  Real(2.0);
  EXPECT_EQ(Count("AppLovin.HideBanner"), hides);
}

TEST_F(HooksFixture, NativeHostWantsTheNativePanelWhileShownAndASmartBannerWithBannerTypeNone) {
  struct Case {
    BT banner;
    bool adsOff;
    std::vector<std::string> onOpen, onClose;
  } cases[] = {
      {BT::TopBanner, false, {"inhouse.show Native"}, {"inhouse.hide Native"}},
      {BT::None, false, {"inhouse.show SmartBanner", "inhouse.show Native"}, {"inhouse.hide Native", "inhouse.hide SmartBanner"}},
      {BT::None, true, {}, {}},
  };
  // Whole call lists are compared, so an extra call or a changed order fails. With BannerType None
  // the smart banner is shown before the native panel and hidden after it; with ads off the host
  // makes no call at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.banner) + std::string(c.adsOff ? " ads off" : ""));
    adds().Banner = c.banner;
    adds().DisableAds = c.adsOff ? Adds::Status::Yes : Adds::Status::No;
    // Starts down so that the true expected after opening must come from the host.
    facade().CanShowNativeAd = false;
    NativeAdsController* n = Panel<NativeAdsController>();
    Calls().clear();
    n->gameObject()->SetActive(true);
    Real(0.2);  // the native routine waits 0.1 s
    EXPECT_EQ(Calls(), c.onOpen);
    EXPECT_EQ(facade().CanShowNativeAd, !c.adsOff);
    Calls().clear();
    n->gameObject()->SetActive(false);
    EXPECT_EQ(Calls(), c.onClose);
    EXPECT_FALSE(facade().CanShowNativeAd);
    // Closing with ads on leaves the manager watching for a native panel that comes up late; with
    // ads off no watch starts.
    EXPECT_EQ(manager().CheckNative, !c.adsOff);
    eng::GameObject::DestroyImmediate(n->gameObject());
    // Lets the manager's watch of about five seconds run out before the next case. Without it the
    // ads-off case, which expects CheckNative to be false, would still see the flag raised by the
    // case before it.
    Real(5.5);
  }
}

// Closing the host starts a watch of about five seconds in the manager. The first half has windows
// appear inside it, the second half after it has ended.
TEST_F(HooksFixture, ANativePanelThatComesUpAfterItsHostClosedIsHiddenOnceWithinFiveSeconds) {
  adds().Banner = BT::None;
  NativeAdsController* n = Panel<NativeAdsController>();
  n->gameObject()->SetActive(true);
  Real(0.2);
  n->gameObject()->SetActive(false);
  Calls().clear();
  Real(2.0);
  EXPECT_EQ(Calls(), std::vector<std::string>{});  // nothing came up: nothing to hide
  windowActive[InHouseSlot::Native] = true;  // a show routine that was already under way
  windowActive[InHouseSlot::SmartBanner] = true;
  // One frame is enough: the manager looks at the windows on each frame of the watch, not on a
  // slow timer.
  Step(1);
  EXPECT_EQ(Count("inhouse.hide Native"), 1);
  EXPECT_EQ(Count("inhouse.hide SmartBanner"), 1);
  // The recorded hide does not clear windowActive, so both windows still read as open for this
  // second. A manager that hid whatever it found open on each frame would raise the counts far
  // above one.
  Real(1.0);
  EXPECT_EQ(Count("inhouse.hide Native"), 1);  // once each
  EXPECT_EQ(Count("inhouse.hide SmartBanner"), 1);

  // Opened and closed again: a panel that shows 5.3 s after the close is left alone.
  windowActive.clear();
  // Opening and closing again must start a new watch, although the earlier one has already done
  // its hiding.
  n->gameObject()->SetActive(true);
  Real(0.2);
  n->gameObject()->SetActive(false);
  Calls().clear();
  // 4.8 s after the close the watch is still on; the next 0.5 s brings it to 5.3 s, past the
  // limit.
  Real(4.8);
  EXPECT_TRUE(manager().CheckNative);
  Real(0.5);
  EXPECT_FALSE(manager().CheckNative);
  // The same late window as in the first half, now after the watch has ended, so it must stay up.
  windowActive[InHouseSlot::Native] = true;
  Step(2);
  EXPECT_EQ(Count("inhouse.hide Native"), 0);
}

TEST_F(HooksFixture, ACutSceneEndingWithBannerTypeNoneHidesEveryBanner) {
  struct Case {
    BT banner;
    bool adsOff;
    int hides;
  } cases[] = {{BT::None, false, 1}, {BT::TopBanner, false, 0}, {BT::None, true, 0}};
  // A hide is due just when the banner type is None and ads are on; the other two cases each break
  // one of those conditions.
  for (const Case& c : cases) {
    adds().Banner = c.banner;
    adds().DisableAds = c.adsOff ? Adds::Status::Yes : Adds::Status::No;
    TimelineAdsController* t = Panel<TimelineAdsController>("Cutscene");
    t->gameObject()->SetActive(true);
    // Cleared after the object is shown, so the counts below belong to the end of the cut-scene
    // alone.
    Calls().clear();
    t->gameObject()->SetActive(false);
    EXPECT_EQ(Count("AppLovin.HideBanner"), c.hides) << ToString(c.banner) << c.adsOff;
    EXPECT_EQ(Count("AppLovin.ShowBanner") + Count("LevelPlay.ShowBanner"), 0);
  }
}

// A UI rectangle under a canvas-less root, for layout checks.
eng::RectTransform* Rect(const char* name, eng::Transform* parent = nullptr) {
  // Creating the object with a RectTransform makes that its transform, which is what allows the
  // static_cast on the next line.
  eng::GameObject* go = eng::GameObject::CreateWith<eng::RectTransform>(name);
  auto* rt = static_cast<eng::RectTransform*>(go->transform());
  if (parent) rt->SetParent(parent, false);
  return rt;
}

TEST_F(HooksFixture, TheAppOpenPanelIsLaidOutForPortraitPhonesTabletsAndLandscape) {
  struct Case {
    int w, h;
    float dpi;
    eng::Vector2 pos, size;
  } cases[] = {
      {720, 1280, 320, {0, 350}, {0, 480}},   // portrait phone (4.6 in)
      {1536, 2048, 264, {0, 250}, {0, 600}},  // portrait tablet (9.7 in)
      {1280, 720, 320, {0, 0}, {0, 850}},     // landscape phone
      {2048, 1536, 264, {0, 0}, {0, 850}},    // landscape tablet
  };
  // The diagonal in inches separates phone from tablet: 1536x2048 has a diagonal of 2560 pixels,
  // and 2560 / 264 is about 9.7. It matters in portrait, where position and height differ; both
  // landscape cases expect the same layout.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // Resolution, density and panel kind are all in place before the object is activated, because
    // the handler lays the panel out when it is shown.
    eng::Screen::SetResolution(c.w, c.h);
    eng::Screen::SetDpi(c.dpi);
    eng::RectTransform* rt = Rect("AppOpenContent");
    rt->gameObject()->SetActive(false);
    auto* h = rt->gameObject()->AddComponent<ScreenOrientation_Handler>();
    h->m_Inhouse = ScreenOrientation_Handler::InHouseType::AppOpen;
    rt->gameObject()->SetActive(true);
    Step(1);
    EXPECT_EQ(rt->anchoredPosition(), c.pos);
    EXPECT_EQ(rt->sizeDelta(), c.size);
    eng::GameObject::DestroyImmediate(rt->gameObject());
  }
}

TEST_F(HooksFixture, TheNativePanelFillsTheContainerOfTheOrientationAndFollowsARotationForTwoSeconds) {
  eng::RectTransform* land = Rect("Landscape");
  eng::RectTransform* port = Rect("Portrait");
  // Both containers start switched off with an Image on them. The checks below want both switched
  // on and both images disabled, not just the container that receives the content.
  for (eng::RectTransform* c : {land, port}) {
    c->gameObject()->AddComponent<eng::Image>();
    c->gameObject()->SetActive(false);
  }
  eng::RectTransform* content = Rect("NativeContent");
  // The content starts centred at 300x200, so the later values cannot be left over from the start.
  // Anchors from (0, 0) to (1, 1) with a zero size delta make it exactly as large as its
  // container.
  content->SetAnchorMin({0.5f, 0.5f});
  content->SetAnchorMax({0.5f, 0.5f});
  content->SetSizeDelta({300, 200});
  content->gameObject()->SetActive(false);
  auto* h = content->gameObject()->AddComponent<ScreenOrientation_Handler>();
  h->m_Inhouse = ScreenOrientation_Handler::InHouseType::Native;
  h->Landscape_Container = land;
  h->Potrait_Container = port;

  eng::Screen::SetResolution(720, 1280);
  content->gameObject()->SetActive(true);
  Step(1);
  EXPECT_EQ(content->parent(), port);
  EXPECT_EQ(content->anchorMin(), eng::Vector2(0, 0));
  EXPECT_EQ(content->anchorMax(), eng::Vector2(1, 1));
  EXPECT_EQ(content->sizeDelta(), eng::Vector2(0, 0));
  EXPECT_EQ(content->anchoredPosition(), eng::Vector2(0, 0));
  for (eng::RectTransform* c : {land, port}) {
    EXPECT_TRUE(c->gameObject()->activeSelf());
    EXPECT_FALSE(c->gameObject()->GetComponent<eng::Image>()->enabled());
  }
  // The rotation comes about 1.5 s after opening and is picked up by 1.8 s, inside the two seconds
  // during which the handler follows the screen.
  Real(1.5);
  eng::Screen::SetResolution(1280, 720);  // the rotation completes after the panel opened
  Real(0.3);
  EXPECT_EQ(content->parent(), land);
  Real(1.0);
  // By now about 2.8 s have passed, so turning back to portrait must leave the content in the
  // landscape container.
  eng::Screen::SetResolution(720, 1280);  // more than 2 s after opening: the layout stays
  Real(0.5);
  EXPECT_EQ(content->parent(), land);
}

// [SECTION] level-list tiles

struct TileFixture : HooksFixture {
  // A scroll list with three plain rows already in its content, so that a tile's sibling index
  // means a real place between neighbours.
  eng::ScrollRect* list = nullptr;
  eng::RectTransform* content = nullptr;

  void SetUp() override {
    HooksFixture::SetUp();
    eng::RectTransform* view = Rect("List");
    content = Rect("Content", view);
    list = view->gameObject()->AddComponent<eng::ScrollRect>();
    list->content = content;
    for (int i = 0; i < 3; ++i) Rect(("Row" + std::to_string(i)).c_str(), content);
  }
  // A tile as scene data makes it: under the list's content at `sibling`, at (0, y), with its
  // placement's window below it.
  LevelsAdsHandler* Tile(int sibling, float y) {
    // Sibling index, position and size are set before activation because the handler takes the
    // tile out of the list as soon as it is shown, and must have read its place by then.
    eng::RectTransform* rt = Rect("Tile", content);
    rt->SetSiblingIndex(sibling);
    rt->SetAnchoredPosition({0, y});
    rt->SetSizeDelta({400, 62});
    rt->gameObject()->SetActive(false);
    auto* c = rt->gameObject()->AddComponent<CrossPromoController>();
    c->inHouse = InHouse::LevelAd;
    eng::RectTransform* w = Rect("Window", rt);
    // The window is a child of the tile and starts active; the handler is expected to close it,
    // and its opening later is the sign that the picture is in.
    c->PromoWindow = w->gameObject();
    auto* h = rt->gameObject()->AddComponent<LevelsAdsHandler>();
    // Activated last, when the controller, its window and the handler are all present, since the
    // handler works with the controller on the same object.
    rt->gameObject()->SetActive(true);
    return h;
  }
};

TEST_F(TileFixture, TilesTakeEntriesZeroOneTwoInCreationOrderAndAFourthGoes) {
  auto* video = eng::GameObject::Create("Videos")->AddComponent<IH_VideoAdsManager>();
  // Two downloaded files for three places: entries 0 and 1 play a video, while entry 2 has no file
  // and does without.
  video->downloadedFiles = {"/tmp/tempVideo0.mp4", "/tmp/tempVideo1.mp4"};
  std::vector<LevelsAdsHandler*> tiles;
  for (int i = 0; i < 4; ++i) tiles.push_back(Tile(0, -10.0f * i));
  // Held as a Ref, which turns false once the object is destroyed; the raw pointer in tiles[3]
  // could not be tested after the step.
  eng::Ref<eng::GameObject> fourth = tiles[3]->gameObject();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tiles[i]->GetIndex(), i);
    EXPECT_EQ(tiles[i]->useVideo, i < 2) << i;  // two videos downloaded
    EXPECT_EQ(tiles[i]->GetComponent<CrossPromoController>()->levelIndex, i);
  }
  Step(1);
  EXPECT_FALSE(fourth);  // destroyed at the end of its first frame
}

TEST_F(TileFixture, WithAdsSwitchedOffATileDestroysItself) {
  adds().DisableAds = Adds::Status::Yes;
  // The Ref is taken in the same statement, so no raw handler pointer is kept past the frame in
  // which the tile destroys itself.
  eng::Ref<eng::GameObject> tile = Tile(0, 0)->gameObject();
  Step(1);
  EXPECT_FALSE(tile);
}

TEST_F(TileFixture, ATileStaysOutOfTheListUntilItsPictureShowsThenTakesItsPlace) {
  // Index 1 puts the tile between Row0 and Row1, and that is where it has to return.
  LevelsAdsHandler* h = Tile(1, -4);
  eng::Transform* t = h->transform();
  auto* c = h->GetComponent<CrossPromoController>();
  EXPECT_EQ(t->parent(), nullptr);  // out of the list, so nothing of it is drawn
  EXPECT_FALSE(c->PromoWindow->activeSelf());
  // Thirty frames with the window closed show that it is the window opening, not the passing of
  // frames, that brings the tile back.
  Step(30);
  EXPECT_EQ(t->parent(), nullptr);  // a placement that never shows stays out
  EXPECT_FALSE(h->placed());

  // Disturbs the scale while the tile is outside the list, so the check for (1, 1, 1) shows that
  // returning resets it.
  t->SetLocalScale({0.5f, 0.5f, 1});
  c->PromoWindow->SetActive(true);  // what ShowAd does once the picture is in
  Step(2);
  EXPECT_EQ(t->parent(), content);
  EXPECT_EQ(t->GetSiblingIndex(), 1);
  auto* rt = static_cast<eng::RectTransform*>(t);
  EXPECT_EQ(rt->anchoredPosition(), eng::Vector2(0, -4));
  EXPECT_EQ(rt->sizeDelta(), eng::Vector2(400, 62));
  EXPECT_EQ(t->localScale(), eng::Vector3(1, 1, 1));
}

// [SECTION] the test panel

struct PanelFixture : HooksFixture {
  // The ads test panel with what it needs to run: an event system to name the pressed button, a
  // text row prefab, a scroll list and the identifier panel.
  VelaAdsTest* panel = nullptr;
  eng::EventSystem* events = nullptr;
  eng::Prefab row;
  eng::ScrollRect* scroll = nullptr;

  void SetUp() override {
    HooksFixture::SetUp();
    events = eng::GameObject::Create("EventSystem")->AddComponent<eng::EventSystem>();
    eng::GameObject* go = eng::GameObject::Create("Panel");
    // Kept inactive so each test can set identifiers, links and status fields before the panel
    // first runs.
    go->SetActive(false);
    panel = go->AddComponent<VelaAdsTest>();
    row.root = nlohmann::json::parse(R"({"name": "Row", "rect": {"sizeDelta": [1000, 90]},
        "components": [{"type": "Text", "text": ""}]})");
    // The panel holds this address, which is why the prefab is a fixture member and not a local of
    // SetUp.
    panel->TextPrefab = &row;
    eng::RectTransform* view = Rect("Ids");
    eng::RectTransform* content = Rect("Content", view);
    scroll = view->gameObject()->AddComponent<eng::ScrollRect>();
    scroll->content = content;
    panel->IdsScrollview = scroll;
    eng::GameObject* ids = eng::GameObject::Create("IdsPanel");
    ids->SetActive(false);
    panel->AddIdsPanel = ids;
  }
  // A button with a child label, pressed: the event system selects it as a finger would.
  eng::GameObject* Press(const char* name) {
    // The button is reused if it exists, so its label carries over from press to press. Press only
    // selects it; the test must then call the panel method, which finds the button to relabel
    // through the event system's selection.
    eng::GameObject* b = eng::GameObject::Find(name);
    if (!b) {
      b = eng::GameObject::Create(name);
      eng::GameObject* label = eng::GameObject::Create("Label");
      label->AddComponent<eng::Text>();
      label->transform()->SetParent(b->transform(), false);
    }
    events->SetSelectedGameObject(b);
    return b;
  }
  static std::string Label(eng::GameObject* b) { return b->GetComponentInChildren<eng::Text>(true)->text(); }
};

TEST_F(PanelFixture, BannerTypeCyclesFromNoneToTopSmartTopAndThePressedButtonSaysSo) {
  // None is the starting point and not part of the cycle: from there the presses give top, smart,
  // then top again.
  adds().Banner = BT::None;
  panel->gameObject()->SetActive(true);
  std::vector<std::string> got;
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* b = Press("Banner Type");
    panel->Toggle_Banner_Type();
    got.push_back(ToString(adds().Banner));
    // The text is matched exactly, including the two spaces after the colon and the one before the
    // closing tag.
    EXPECT_EQ(Label(b), "Banner Type :  <color=green>" + got.back() + " </color>");
  }
  EXPECT_EQ(got, (std::vector<std::string>{"TopBanner", "SmartBanner", "TopBanner"}));
}

TEST_F(PanelFixture, TheIdentifierListShowsTextFieldsAtTheirPlacesAndNeverTheSigningValues) {
  AddIds::AdmobAppId = "admob-1";
  AddIds::JsonLink = "http://127.0.0.1:1/AdIds.json";
  AddIds::LevelPlayAppkey = "abc123def";
  panel->gameObject()->SetActive(true);
  panel->Show_AddIds();
  // If the second call added rows without removing the first set, the count below would be 22
  // instead of 11.
  panel->Show_AddIds();  // a second fill replaces the rows
  EXPECT_TRUE(panel->AddIdsPanel->activeSelf());
  auto rows = panel->rowTexts();
  ASSERT_EQ(rows.size(), 11u);  // 15 fields: two numbers and the two signing values are not rows
  EXPECT_EQ(rows[0], "- <color=#20FF00>AdmobAppId </color> = admob-1");
  EXPECT_EQ(rows[4], "- <color=#20FF00>LevelPlayAppkey </color> = abc123def");
  EXPECT_EQ(rows[9], "- <color=#20FF00>JsonLink </color> = http://127.0.0.1:1/AdIds.json");
  for (const std::string& r : rows) {
    EXPECT_EQ(r.find("KeyPass"), std::string::npos) << r;
    EXPECT_EQ(r.find("KeyPath"), std::string::npos) << r;
    EXPECT_EQ(r.find("Bundle"), std::string::npos) << r;
  }
  // Places count every field: JsonLink is the 13th (index 12), after the gaps.
  eng::Transform* content = scroll->content.Get();
  // Row 9 is field 12 because three of the four skipped fields come before it. Each field takes
  // 100 units whether or not it has a row: 12 * -100 gives -1200, and 15 * 100 gives the content
  // height of 1500.
  auto* jsonRow = dynamic_cast<eng::RectTransform*>(content->GetChild(9));
  EXPECT_EQ(jsonRow->anchoredPosition(), eng::Vector2(0, -1200));
  EXPECT_FLOAT_EQ(scroll->content->sizeDelta().y, 1500);
}

TEST_F(PanelFixture, WithoutAConfigurationLinkTheStatusSaysSoInRedAndTheMatchKeepsItsColour) {
  eng::GameObject* t = eng::GameObject::Create("Status");
  panel->JsonStatusText = t->AddComponent<eng::Text>();
  eng::GameObject* m = eng::GameObject::Create("Match");
  panel->IdsMatchStatusText = m->AddComponent<eng::Image>();
  // Grey is neither of the colours the panel might set, so finding it unchanged shows that the
  // match image was not touched while there is no link.
  panel->IdsMatchStatusText->color = {0.5f, 0.5f, 0.5f, 1};
  AddIds::JsonLink = "";
  panel->gameObject()->SetActive(true);
  Step(2);
  EXPECT_EQ(panel->JsonStatusText->text(), "Json Link is Empty !");
  EXPECT_EQ(panel->JsonStatusText->color, eng::Color(1, 0, 0, 1));
  EXPECT_EQ(panel->IdsMatchStatusText->color, eng::Color(0.5f, 0.5f, 0.5f, 1));

  // The old message is wiped so that the empty text checked below means nothing has been written
  // since.
  panel->JsonStatusText->SetText("");
  AddIds::JsonLink = "http://127.0.0.1:1/AdIds.json";
  AdsProvider::IdsMatched = true;
  panel->gameObject()->SetActive(false);
  // A second panel starts afresh with the link set. It is added while the object is inactive and
  // shares the two status fields; the first one is disabled so that it cannot write to them too.
  auto* second = panel->gameObject()->AddComponent<VelaAdsTest>();
  second->JsonStatusText = panel->JsonStatusText;
  second->IdsMatchStatusText = panel->IdsMatchStatusText;
  panel->SetEnabled(false);
  panel->gameObject()->SetActive(true);
  Step(3);
  EXPECT_EQ(second->JsonStatusText->text(), "");  // waits for the configuration step
  // The flag is raised by hand in place of a real download. IdsMatched was already true, so the
  // wait seen above depended on this flag alone.
  AdsProvider::Is_JsonLoaded = true;
  Step(2);
  EXPECT_EQ(second->JsonStatusText->text(), "Json is Loaded !");
  EXPECT_EQ(second->IdsMatchStatusText->color, eng::Color(0, 1, 0, 1));
}

TEST_F(PanelFixture, OneNetworksBannerHasNoFailoverUntilTheFacadesBannerButton) {
  panel->gameObject()->SetActive(true);
  panel->AppLovin_ShowBanner();
  // A network's own button switches failover off, so that the tester sees that network's banner or
  // none; the facade's button below switches it back on.
  EXPECT_FALSE(facade().ShowFailOverBanner);
  EXPECT_EQ(Count("AppLovin.ShowBanner"), 1);
  panel->IS_ShowBanner();
  EXPECT_EQ(Count("LevelPlay.ShowBanner"), 1);
  panel->ShowBanner();
  EXPECT_TRUE(facade().ShowFailOverBanner);
  EXPECT_EQ(Count("AppLovin.ShowBanner"), 2);  // the banner preference is Max
}

TEST_F(PanelFixture, ANetworksOwnAdButtonsShowOnlyWhatIsReadyAndSayWhenNothingIs) {
  panel->gameObject()->SetActive(true);
  struct Case {
    void (VelaAdsTest::*op)();
    ScriptedNetwork* AdsFixture::*net;
    bool rewarded;
    const char* missing;
    const char* shown;
  } cases[] = {
      {&VelaAdsTest::AppLovin_ShowInterstitial, &AdsFixture::appLovin, false, "Applovin Interstitial Ad not Available", "AppLovin.ShowInterstitial"},
      {&VelaAdsTest::AppLovin_ShowRewarded, &AdsFixture::appLovin, true, "Applovin Rewarded Ad not Available", "AppLovin.ShowRewarded"},
      {&VelaAdsTest::IS_ShowInterstitial, &AdsFixture::levelPlay, false, "Ironsource Interstitial Ad not Available", "LevelPlay.ShowInterstitial"},
      {&VelaAdsTest::IS_ShowRewarded, &AdsFixture::levelPlay, true, "Ironsource Rewarded Ad not Available", "LevelPlay.ShowRewarded"},
  };
  // Each case pairs a panel method with a member pointer choosing the fixture's scripted network,
  // and runs it twice: first with nothing ready, then with just the kind of ad it needs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ScriptedNetwork* n = this->*c.net;
    // Both kinds are cleared, and later one is set, so a button that checked the wrong kind would
    // find nothing to show.
    n->interstitialReady = n->rewardedReady = false;
    infos.clear();
    Calls().clear();
    (panel->*c.op)();
    EXPECT_TRUE(Logged(infos, c.missing));
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    (c.rewarded ? n->rewardedReady : n->interstitialReady) = true;
    // Raised just before the second press, so the false checked afterwards has to come from the
    // button.
    facade().AppOpenState(true);
    (panel->*c.op)();
    EXPECT_EQ(Count(c.shown), 1);
    EXPECT_FALSE(facade().canShowAppOpenNow());  // the ad's own activity must not bring an app-open ad
  }
}

TEST_F(PanelFixture, TheNativeControllerButtonFlipsTheControllerOnItsOwnObject) {
  panel->gameObject()->SetActive(true);
  eng::GameObject* b = Press("NativeBtn");
  auto* c = b->AddComponent<NativeAdsController>();
  // Adding the controller to an active object already enables it, so its opening calls are dropped
  // before the button is tried.
  Calls().clear();
  // This is the panel's method, which shares its name with the component class. It acts on the
  // controller found on the selected button and disables it, which hides the native panel as
  // closing its host would.
  panel->NativeAdsController();
  EXPECT_FALSE(c->enabled());
  EXPECT_EQ(Label(b), "Native Ads Controller :<color=\"red\"> Disabled </color>");
  EXPECT_EQ(Count("inhouse.hide Native"), 1);
  // No new Press is needed: the same button is still selected, so the second call switches the
  // same controller back on.
  panel->NativeAdsController();
  EXPECT_TRUE(c->enabled());
  EXPECT_EQ(Label(b), "Native Ads Controller :<color=\"green\"> Enabled </color>");
  EXPECT_TRUE(facade().CanShowNativeAd);
}

TEST_F(PanelFixture, InHouseButtonsReachTheirSlots) {
  panel->gameObject()->SetActive(true);
  struct Case {
    void (VelaAdsTest::*op)();
    BT banner;
    std::vector<std::string> calls;
  } cases[] = {
      {&VelaAdsTest::ShowInhouseAd, BT::TopBanner, {"inhouse.show InHouseAd"}},
      {&VelaAdsTest::ShowInhouseBanner, BT::TopBanner, {"inhouse.show TopBanner"}},
      {&VelaAdsTest::ShowInhouseBanner, BT::SmartBanner, {"inhouse.show SmartBanner"}},
      {&VelaAdsTest::ShowInhouseBanner, BT::None, {}},
      {&VelaAdsTest::ShowInhouseAppOpen, BT::TopBanner, {"inhouse.show Big"}},
      {&VelaAdsTest::ShowInhouseNative, BT::TopBanner, {"inhouse.show Native"}},
      {&VelaAdsTest::HideNative, BT::TopBanner, {"inhouse.hide Native"}},
      {&VelaAdsTest::HideInhouse, BT::TopBanner, {"inhouse.hideAll"}},
  };
  // Most buttons have one fixed slot, but the in-house banner button follows the banner type:
  // TopBanner and SmartBanner each reach their own slot, and None makes no call.
  for (const Case& c : cases) {
    adds().Banner = c.banner;
    Calls().clear();
    (panel->*c.op)();
    // The whole list is compared, so a button that also touched another slot would fail.
    EXPECT_EQ(Calls(), c.calls) << panel->lastPressed() << " " << ToString(c.banner);
  }
}

}  // namespace
}  // namespace adstest
