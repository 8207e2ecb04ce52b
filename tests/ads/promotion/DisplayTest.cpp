// Showing placements: the choice of the entry, the close countdown of the full-screen ad, the
// call to action, the app-open name, a missing picture, and the registry behind the facade.
#include "PromoTestSupport.h"

#include "ads/mediation/AppLovinAdsManager.h"

namespace promotest {
namespace {

// Shows placements whose entries are filled in by hand, so no catalogue download is involved, and
// reads the outcome from their widgets. WithEntries writes each picture to the path the show loads
// it from, then steps one frame, which must come before ShowAd because the placement's start hides
// the window. ShowAndRead starts a show, gives it half a second of engine time and returns the
// index of the entry on screen, or -1 for none. Time moves only by engine steps, so countdown and
// refresh can be checked to a fraction of a second.
struct Display : PromoFixture {
  // A placement whose entries have pictures on disk already, as after a catalogue pass.
  CrossPromoController* WithEntries(InHouse kind, int n) {
    CrossPromoController* c = Placement(kind);
    for (int i = 0; i < n; ++i) {
      AppItem a{"App " + std::to_string(i), "", "com.studio.app" + std::to_string(i)};
      EXPECT_TRUE(eng::AtomicFile::WriteAll(Utils::GetImagePath(kind, a.Id), Png()));
      c->Apps.push_back(a);
    }
    // Far longer than these tests run, so no refresh changes the entry in between; tests about
    // refreshing set their own value.
    c->RefreshTime = 1000;
    Step(1);  // its start (which hides the window) is over
    return c;
  }
  int ShowAndRead(CrossPromoController* c) {
    c->ShowAd();
    Step(30);
    // shownEntry points into Apps, so subtracting the start of the array gives the index.
    return c->shownEntry() ? static_cast<int>(c->shownEntry() - c->Apps.data()) : -1;
  }
};

TEST_F(Display, FirstShowIsEntryZeroAndNoTwoShowsInARowAreEqual) {
  CrossPromoController* c = WithEntries(InHouse::Big, 3);
  int prev = ShowAndRead(c);
  EXPECT_EQ(prev, 0);
  EXPECT_TRUE(c->IsShowing);
  EXPECT_TRUE(c->windowActive());
  ASSERT_TRUE(c->PromoImage->sprite);
  EXPECT_EQ(c->PromoImage->sprite->pixelsPerUnit, 40);
  std::set<int> seen{prev};
  for (int i = 0; i < 20; ++i) {
    int now = ShowAndRead(c);
    ASSERT_GE(now, 0);
    EXPECT_NE(now, prev);
    seen.insert(now);
    prev = now;
  }
  // Reaching three rules out a choice that only swaps between two entries, which would pass the
  // no-repeat check above.
  EXPECT_EQ(seen.size(), 3u);
}

// With a single entry the rule against repeats leaves nothing to choose, and the entry must still
// come back each second instead of the placement going blank.
TEST_F(Display, OneEntryIsShownAgainOnEveryRefresh) {
  CrossPromoController* c = WithEntries(InHouse::TopBanner, 1);
  c->RefreshTime = 1;
  EXPECT_EQ(ShowAndRead(c), 0);
  for (int i = 0; i < 3; ++i) {
    Real(1.0);
    ASSERT_NE(c->shownEntry(), nullptr);
    EXPECT_EQ(c->shownEntry()->Id, "com.studio.app0");
  }
}

TEST_F(Display, AMissingPictureShowsNothing) {
  CrossPromoController* c = WithEntries(InHouse::Big, 2);
  // Entry 0 is the one the first show picks, so its picture is the one to remove.
  std::filesystem::remove(Utils::GetImagePath(InHouse::Big, "com.studio.app0"));
  EXPECT_EQ(ShowAndRead(c), -1);
  EXPECT_FALSE(c->IsShowing);
  EXPECT_FALSE(c->windowActive());
  // A damaged one neither.
  ASSERT_TRUE(eng::AtomicFile::WriteAll(Utils::GetImagePath(InHouse::Big, "com.studio.app0"), std::string("PNG?")));
  // Puts the choice back to its state before a first show, so that entry 0 with the damaged file
  // is picked again.
  c->LastIndex = -1;
  c->SelectedIndex = 0;
  EXPECT_EQ(ShowAndRead(c), -1);
  EXPECT_FALSE(c->windowActive());
}

TEST_F(Display, FullScreenCloseCountdownReadsFiveFiveFourToZeroAndFreesTheButtonAtSevenAndAHalf) {
  CrossPromoController* c = WithEntries(InHouse::InhouseAd, 2);
  c->ShowAd();
  Step(1);
  ASSERT_TRUE(c->IsShowing);
  EXPECT_EQ(c->AppOpenAppName->text(), "App 0");
  std::vector<std::string> texts;
  // Read in the middle of each second.
  Real(0.5);
  // The reads fall at about 0.5, 1.5 and so on to 6.5 seconds. The 5 appears twice because the
  // number stays at 5 for the first two seconds.
  for (int s = 0; s < 7; ++s) {
    texts.push_back(c->countdownText());
    EXPECT_FALSE(c->closeClickable()) << s;
    Real(1.0);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"5", "5", "4", "3", "2", "1", "0"}));
  // Past 7 s: the number is gone, the cancel image shown.
  EXPECT_EQ(c->countdownText(), "");
  // Child 1 is Cancel, by the order in which Placement adds Ring, Cancel and Timer.
  EXPECT_TRUE(c->OkBtn->transform()->GetChild(1)->gameObject()->activeSelf());
  Real(0.1);
  EXPECT_TRUE(c->closeClickable());
  // Nothing was clicked in this test: the store page opens by itself, once, by the time the button
  // is freed.
  ASSERT_EQ(eng::OpenLink::opened().size(), 1u);
  EXPECT_EQ(eng::OpenLink::opened()[0], "https://play.google.com/store/apps/details?id=com.studio.app0");
}

TEST_F(Display, CloseButtonIsHeldJustBeforeSevenAndAHalfSeconds) {
  CrossPromoController* c = WithEntries(InHouse::InhouseAd, 1);
  c->ShowAd();
  Step(1);
  // With the frame above this is about 7.42 seconds, and the 0.2 below makes 7.62, so the two
  // checks close in on 7.5 from both sides.
  Real(7.4);
  EXPECT_FALSE(c->closeClickable());
  EXPECT_TRUE(eng::OpenLink::opened().empty());
  Real(0.2);
  EXPECT_TRUE(c->closeClickable());
}

TEST_F(Display, ClickLogsFirstThenOpensTheStorePageWithTheIdEncoded) {
  CrossPromoController* c = WithEntries(InHouse::Icon, 1);
  ShowAndRead(c);
  c->ClickCallToAction();
  ASSERT_EQ(calls.size(), 1u);
  // The recorder adds the number of links opened at the time of the call, so opened=0 proves the
  // log came before the store page.
  EXPECT_EQ(calls[0], "analytics Image Icon Inhouse Clicked opened=0");
  ASSERT_EQ(eng::OpenLink::opened().size(), 1u);
  EXPECT_EQ(eng::OpenLink::opened()[0], "https://play.google.com/store/apps/details?id=com.studio.app0");
  // Listeners added at run time are replaced on the next show, not piled up.
  c->ShowAd();
  Step(30);
  c->ClickCallToAction();
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(eng::OpenLink::opened().size(), 2u);
}

TEST_F(Display, AppOpenShowsAProductNameOfSeventeenAsSixteenAndDots) {
  std::string saved = CrossPromoController::productName;
  // Seventeen letters: the first sixteen, A to P, stay and the Q gives way to the dots. A name of
  // exactly sixteen is left whole further down.
  CrossPromoController::productName = "ABCDEFGHIJKLMNOPQ";
  CrossPromoController* c = WithEntries(InHouse::AppOpen, 1);
  ShowAndRead(c);
  EXPECT_EQ(c->AppName->text(), "ABCDEFGHIJKLMNOP...");
  EXPECT_EQ(c->AppOpenAppName->text(), "App 0");
  CrossPromoController::productName = "Sixteen chars ok";
  c->ShowAd();
  Step(30);
  EXPECT_EQ(c->AppName->text(), "Sixteen chars ok");
  // The name is static and the fixture does not reset it, so the test has to put it back itself.
  CrossPromoController::productName = saved;
}

TEST_F(Display, RegistryListsFilledSlotsInOrderAndDestroyEmptiesIt) {
  eng::GameObject* go = eng::GameObject::Create("Registry");
  // The registry stays inactive until its slots are filled, because it collects them when it is
  // activated.
  go->SetActive(false);
  auto* reg = go->AddComponent<IH_AdsManager>();
  CrossPromoController* icon = WithEntries(InHouse::Icon, 1);
  CrossPromoController* native = WithEntries(InHouse::Native, 1);
  reg->Icon = icon;
  reg->Native = native;
  go->SetActive(true);
  ASSERT_EQ(IH_AdsManager::Instance(), reg);
  ASSERT_EQ(reg->promoControllers.size(), 2u);
  // Native comes first although Icon was assigned first: the order is the registry's own, not that
  // of assignment.
  EXPECT_EQ(reg->promoControllers[0].Get(), native);
  EXPECT_EQ(reg->promoControllers[1].Get(), icon);
  // A second registry registers its own slots but does not take over.
  eng::GameObject* go2 = eng::GameObject::Create("Registry2");
  go2->SetActive(false);
  auto* reg2 = go2->AddComponent<IH_AdsManager>();
  reg2->Icon = icon;
  go2->SetActive(true);
  EXPECT_EQ(IH_AdsManager::Instance(), reg);
  EXPECT_EQ(reg2->promoControllers.size(), 1u);
  // The facade's door shows the native slot, and nothing once the placements are gone.
  EXPECT_TRUE(InHouseHooks::ShowInHouseAd(InHouseSlot::Native));
  Step(30);
  EXPECT_TRUE(InHouseHooks::IsShowing(InHouseSlot::Native));
  // This slot was never filled, so the request is turned down.
  EXPECT_FALSE(InHouseHooks::ShowInHouseAd(InHouseSlot::TopBanner));
  reg->DestroyCrossPromo();
  EXPECT_TRUE(reg->promoControllers.empty());
  EXPECT_FALSE(InHouseHooks::ShowInHouseAd(InHouseSlot::Native));
  EXPECT_FALSE(InHouseHooks::IsShowing(InHouseSlot::Native));
}

TEST_F(Display, NativeStaysHiddenWhileTheFullScreenAdIsUpAndDoesNotRetry) {
  eng::GameObject* go = eng::GameObject::Create("Registry");
  go->SetActive(false);
  auto* reg = go->AddComponent<IH_AdsManager>();
  CrossPromoController* full = WithEntries(InHouse::InhouseAd, 1);
  CrossPromoController* native = WithEntries(InHouse::Native, 1);
  // A retry would be due after one second, so the two seconds stepped after the full-screen ad
  // closes are enough to catch one.
  native->RefreshTime = 1;
  reg->InHouseAd = full;
  reg->Native = native;
  go->SetActive(true);
  ShowAndRead(full);
  ASSERT_TRUE(full->IsShowing);
  native->ShowAd();
  Step(30);
  EXPECT_FALSE(native->IsShowing);
  full->HideInhouseAd();
  Real(2.0);
  EXPECT_FALSE(native->IsShowing);  // no refresh was scheduled
}

TEST_F(Display, NativeStaysHiddenWhileTheNetworksNativeBannerIsUp) {
  eng::GameObject* ads = eng::GameObject::Create("Ads");
  ads->SetActive(false);  // the network's start-up is not under test
  auto* max = ads->AddComponent<AppLovinAdsManager>();
  // Called by hand because the object is inactive; the next line needs the instance it registers.
  max->Awake();
  ASSERT_EQ(AppLovinAdsManager::Instance(), max);
  CrossPromoController* native = WithEntries(InHouse::Native, 1);
  max->IsNativeBannerShowing = true;
  native->ShowAd();
  Step(30);
  EXPECT_FALSE(native->IsShowing);
  max->IsNativeBannerShowing = false;
  // Clearing the flag is followed by a new ShowAd, since the refused show is not relied on to come
  // back.
  native->ShowAd();
  Step(30);
  EXPECT_TRUE(native->IsShowing);
  eng::GameObject::DestroyImmediate(ads);
}

}  // namespace
}  // namespace promotest
