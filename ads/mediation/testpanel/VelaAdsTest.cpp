/*
 * Gives each test button one operation, registered by name at the end. An operation first records
 * its name through Pressed(), then calls the AddsCalling facade, an in-house slot or a single
 * network directly, so each path can be tried apart from the others. Start() runs a routine that
 * fills the read-outs and waits for the remote configuration, while the buttons work independently
 * of it. Show_AddIds() rebuilds the identifier list from the IdFields() table, and rowTexts()
 * reads back what the list displays. The facade's ShowFailOverBanner flag is shared state: banner
 * buttons of both kinds change it, so the order of presses matters.
 */
#include "ads/mediation/testpanel/VelaAdsTest.h"

#include "ads/mediation/AdNetworks.h"
#include "ads/mediation/AddIds.h"
#include "ads/mediation/Adds.h"
#include "ads/mediation/AddsCalling.h"
#include "ads/mediation/AdsProvider.h"
#include "ads/mediation/AppLovinAdsManager.h"
#include "ads/mediation/InHouseHooks.h"
#include "ads/mediation/hooks/NativeAdsController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Prefab.h"
#include "platform/data/Registry.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace {

AddsCalling* Facade() { return AddsCalling::Instance(); }
IAdNetwork* Net(AdNetwork n) { return AdNetworks::Get(n); }

// Used both for a row's offset and for the content height, so the two stay in step.
constexpr float kRowStep = 100.0f;

// A network's own full-screen ad, shown only when it has one ready.
void ShowNetworkAd(AdNetwork which, bool rewarded, const char* missing) {
  // The rewarded flag picks the readiness check here and the matching show call below. An
  // unregistered network and one with no ad ready end the same way, with the given message logged
  // and nothing shown.
  IAdNetwork* n = Net(which);
  if (!n || !(rewarded ? n->IsRewardedLoaded() : n->IsInterstitialLoaded())) {
    eng::Log::Info(missing);
    return;
  }
  // Reached only when an ad is about to be shown, so a failed attempt leaves app-open ads
  // unrestricted by this panel.
  if (AddsCalling* f = Facade()) f->RestrictAppOpen();
  if (rewarded) n->ShowRewarded();
  else n->ShowInterstitial();
}

void NetworkBanner(AdNetwork which, bool show) {
  if (show) {
    // Hiding the banner does not turn failover back on; the panel's own ShowBanner() does.
    if (AddsCalling* f = Facade()) f->ShowFailOverBanner = false;  // no failover while testing one network
  }
  if (IAdNetwork* n = Net(which)) show ? n->ShowBanner() : n->HideBanner();
}

std::string Str(const std::string& s) { return s; }

}  // namespace

// The holder's static fields in the order the identifier table declares them. The two signing
// values hold positions but no value: build tooling reads them from its environment, and a
// secret is never put on screen.
const std::vector<VelaAdsTest::IdField>& VelaAdsTest::IdFields() {
  // The table is built once, but each entry holds a function instead of a text, so a row shows the
  // value at the time the list is filled. An entry's index also sets its row's place on screen, so
  // inserting or moving an entry shifts the rows after it.
  static const std::vector<IdField> f = {
      {"AdmobAppId", true, false, [] { return Str(AddIds::AdmobAppId); }},
      {"AppLovinInterstitialId", true, false, [] { return Str(AddIds::AppLovinInterstitialId); }},
      {"AppLovinRVId", true, false, [] { return Str(AddIds::AppLovinRVId); }},
      {"AppLovinBannerId", true, false, [] { return Str(AddIds::AppLovinBannerId); }},
      {"LevelPlayAppkey", true, false, [] { return Str(AddIds::LevelPlayAppkey); }},
      {"AppName", true, false, [] { return Str(AddIds::AppName); }},
      {"Package", true, false, [] { return Str(AddIds::Package); }},
      {"Version", true, false, [] { return Str(AddIds::Version); }},
      {"Bundle", false, false, [] { return std::to_string(AddIds::Bundle); }},
      {"KeyPass", true, true, nullptr},
      {"KeyPath", true, true, nullptr},
      {"AppleAppID", true, false, [] { return Str(AddIds::AppleAppID); }},
      {"JsonLink", true, false, [] { return Str(AddIds::JsonLink); }},
      {"AdsMissCount", false, false, [] { return std::to_string(AddIds::AdsMissCount); }},
      {"StoreUrl", true, false, [] { return Str(AddIds::StoreUrl); }},
  };
  return f;
}

// Only the name is inside the colour tag; the value follows in the text's own colour.
std::string VelaAdsTest::RowText(const std::string& name, const std::string& value) {
  return "- <color=#20FF00>" + name + " </color> = " + value;
}

// Shared by the start routine and Toggle_Banner_Type(), so the label keeps the same wording before
// and after a press.
std::string VelaAdsTest::BannerTypeLabel(const std::string& typeName) {
  return "Banner Type :  <color=green>" + typeName + " </color>";
}

const std::vector<std::string>& VelaAdsTest::Operations() {
  // These names match the registrations at the end and the strings given to Pressed(), in the same
  // order; a new button needs an entry in each place.
  static const std::vector<std::string> ops = {
      "ShowBanner", "HideBanner", "Toggle_Banner_Type", "ShowInterstitial", "AdIsLoadingAd", "ShowRewarded",
      "ReteUs", "NativeRating", "MoreGames", "ShowNative", "NativeAdsController", "HideNative", "ShowAppOpen",
      "ShowInhouseAd", "ShowInhouseBanner", "ShowInhouseAppOpen", "ShowInhouseNative", "HideInhouse",
      "Show_AddIds", "AppLovin_ShowBanner", "AppLovin_HideBanner", "AppLovin_LoadAds",
      "AppLovin_ShowInterstitial", "AppLovin_ShowRewarded", "ApplovinOpenDebugger", "IS_ShowBanner",
      "IS_HideBanner", "IS_LoadAds", "IS_ShowInterstitial", "IS_ShowRewarded"};
  return ops;
}

// [SECTION] start

void VelaAdsTest::Start() { StartRoutine(StartRoutineBody()); }

// Runs as a routine because the configuration may finish loading long after the panel starts. The
// banner label is set before the wait, so it does not depend on the configuration.
eng::Routine VelaAdsTest::StartRoutineBody() {
  // The label is found by object name, so renaming that object in the scene leaves it without the
  // current type.
  if (eng::GameObject* b = eng::GameObject::Find("Banner Type")) {
    Adds* a = Adds::Instance();
    if (a) SetChildLabel(b, BannerTypeLabel(ToString(a->Banner)));
  }
  eng::Text* status = JsonStatusText.Get();
  // With no link configured the routine ends here instead of waiting for a load; the match
  // indicator keeps its scene colour.
  if (AddIds::JsonLink.empty()) {
    if (status) {
      status->SetText("Json Link is Empty !");
      status->SetColor({1, 0, 0, 1});
    }
    co_return;
  }
  co_await eng::WaitUntil([] { return AdsProvider::Is_JsonLoaded; });
  // The reference is resolved again because the text may have been destroyed while the routine was
  // suspended.
  if ((status = JsonStatusText.Get())) {
    status->SetText("Json is Loaded !");
    status->SetColor({0, 1, 0, 1});
  }
  // Coloured only after loading, when the comparison has a meaning: green for matching
  // identifiers, red for differing ones.
  if (eng::Image* match = IdsMatchStatusText.Get())
    match->SetColor(AdsProvider::IdsMatched ? eng::Color{0, 1, 0, 1} : eng::Color{1, 0, 0, 1});
}

// [SECTION] helpers

eng::GameObject* VelaAdsTest::PressedButton() const {
  // Relies on the event system having selected the button that was pressed. An operation called by
  // name, without a press, may get null or some other selected object.
  eng::EventSystem* es = eng::EventSystem::current.Get();
  return es ? es->currentSelectedGameObject() : nullptr;
}

void VelaAdsTest::SetChildLabel(eng::GameObject* button, const std::string& text) const {
  // Null is accepted, so an operation run with no selection still does its work and only the label
  // stays as it was.
  if (!button) return;
  if (eng::Text* t = button->GetComponentInChildren<eng::Text>(true)) t->SetText(text);
}

void VelaAdsTest::Pressed(const char* op) {
  // Recorded before the operation checks anything, so lastPressed() names the button even when the
  // operation then returns early. It proves the press, not that an ad was shown.
  lastPressed_ = op;
  eng::Log::Info(std::string("VelaAdsTest: ") + op);
}

// [SECTION] the facade

void VelaAdsTest::ShowBanner() {
  Pressed("ShowBanner");
  if (AddsCalling* f = Facade()) {
    // Turns failover back on, since a single-network banner test may have switched it off earlier.
    f->ShowFailOverBanner = true;
    f->ShowBanner();
  }
}

void VelaAdsTest::HideBanner() {
  Pressed("HideBanner");
  AddsCalling::HideBanner();
}

void VelaAdsTest::Toggle_Banner_Type() {
  Pressed("Toggle_Banner_Type");
  Adds* a = Adds::Instance();
  if (!a) return;
  // TopBanner becomes SmartBanner, and every other type, None included, becomes TopBanner.
  // Starting from None, presses give TopBanner, SmartBanner, TopBanner, so this button never
  // returns to None. Only the setting changes here; no banner is shown or hidden.
  a->Banner = a->Banner == Adds::BannerType::TopBanner ? Adds::BannerType::SmartBanner : Adds::BannerType::TopBanner;
  SetChildLabel(PressedButton(), BannerTypeLabel(ToString(a->Banner)));
}

void VelaAdsTest::ShowInterstitial() {
  Pressed("ShowInterstitial");
  if (AddsCalling* f = Facade()) f->ShowAds();
}

void VelaAdsTest::AdIsLoadingAd() {
  Pressed("AdIsLoadingAd");
  if (AddsCalling* f = Facade()) f->ShowAdsWithADLoading(3.0f, false);
}

void VelaAdsTest::ShowRewarded() {
  Pressed("ShowRewarded");
  if (AddsCalling* f = Facade()) f->ShowRewardedAds();
}

void VelaAdsTest::ReteUs() {
  Pressed("ReteUs");
  if (AddsCalling* f = Facade()) f->ShowRating();
}

void VelaAdsTest::NativeRating() {
  Pressed("NativeRating");
  if (AddsCalling* f = Facade()) f->ShowNativeRating();
}

void VelaAdsTest::MoreGames() {
  Pressed("MoreGames");
  if (AddsCalling* f = Facade()) f->MoreGames();
}

void VelaAdsTest::ShowNative() {
  Pressed("ShowNative");
  if (AddsCalling* f = Facade()) f->ShowNativeAd();
}

void VelaAdsTest::NativeAdsController() {
  Pressed("NativeAdsController");
  // The component is looked up on the pressed button itself, not on its children. Inside this
  // class the plain name means this method, so the leading colons on the type are required.
  eng::GameObject* b = PressedButton();
  ::NativeAdsController* c = b ? b->GetComponent<::NativeAdsController>() : nullptr;
  if (!c) {
    eng::Log::Error("VelaAdsTest: the pressed button carries no NativeAdsController");
    return;
  }
  c->SetEnabled(!c->enabled());
  // Read after the switch, so the label tells the new state.
  SetChildLabel(b, c->enabled() ? "Native Ads Controller :<color=\"green\"> Enabled </color>"
                                : "Native Ads Controller :<color=\"red\"> Disabled </color>");
}

void VelaAdsTest::HideNative() {
  Pressed("HideNative");
  // Goes straight to the in-house slot, whereas ShowNative() asks the facade.
  InHouseHooks::HideInHouseAd(InHouseSlot::Native);
}

void VelaAdsTest::ShowAppOpen() {
  Pressed("ShowAppOpen");
  if (AddsCalling* f = Facade()) f->ShowAppOpenAd();
}

// [SECTION] in-house slots

void VelaAdsTest::ShowInhouseAd() {
  Pressed("ShowInhouseAd");
  InHouseHooks::ShowInHouseAd(InHouseSlot::InHouseAd);
}

void VelaAdsTest::ShowInhouseBanner() {
  Pressed("ShowInhouseBanner");
  Adds* a = Adds::Instance();
  // Type None has no slot to show. Of the remaining types, TopBanner uses its own slot and any
  // other falls to the smart banner slot.
  if (!a || a->Banner == Adds::BannerType::None) return;
  InHouseHooks::ShowInHouseAd(a->Banner == Adds::BannerType::TopBanner ? InHouseSlot::TopBanner : InHouseSlot::SmartBanner);
}

void VelaAdsTest::ShowInhouseAppOpen() {
  Pressed("ShowInhouseAppOpen");
  // The app-open panel is shown through the slot called Big.
  InHouseHooks::ShowInHouseAd(InHouseSlot::Big);
}

void VelaAdsTest::ShowInhouseNative() {
  Pressed("ShowInhouseNative");
  InHouseHooks::ShowInHouseAd(InHouseSlot::Native);
}

void VelaAdsTest::HideInhouse() {
  Pressed("HideInhouse");
  InHouseHooks::HideAllPlacements();
}

// [SECTION] the identifier list

void VelaAdsTest::Show_AddIds() {
  Pressed("Show_AddIds");
  // The panel opens even if filling the list then fails with a logged error.
  if (eng::GameObject* p = AddIdsPanel.Get()) p->SetActive(true);
  InspectStaticStringVariables();
}

// Rebuilds the list from nothing on each call, so repeated presses do not pile up rows. Old rows
// must be destroyed immediately: the loop runs until the child count reaches zero, and a deferred
// destroy would leave the count unchanged and never let it end.
void VelaAdsTest::InspectStaticStringVariables() {
  eng::ScrollRect* sv = IdsScrollview.Get();
  eng::RectTransform* content = sv ? sv->content.Get() : nullptr;
  if (!content) {
    eng::Log::Error("VelaAdsTest: no identifier list to fill (IdsScrollview or its content missing)");
    return;
  }
  while (content->childCount() > 0) eng::GameObject::DestroyImmediate(content->GetChild(0)->gameObject());
  // Checked after the old rows are gone, so without a template the list stays empty.
  if (!TextPrefab) {
    eng::Log::Error("VelaAdsTest: no TextPrefab for the identifier rows");
    return;
  }
  const auto& fields = IdFields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const IdField& f = fields[i];
    // Skipped entries still use up their index and leave a gap. Bundle, KeyPass and KeyPath are
    // entries 8 to 10, so Version sits at -700 and the next row, AppleAppID, at -1100. The null
    // check also keeps the signing entries, which have no function, from being called.
    if (!f.text || f.secret || !f.value) continue;
    eng::GameObject* row = eng::Instantiate(TextPrefab, content);
    if (!row) continue;
    eng::Text* t = row->GetComponentInChildren<eng::Text>(true);
    auto* rt = dynamic_cast<eng::RectTransform*>(row->transform());
    // A template that fails once would fail for every row, so the unfinished row is removed and
    // the filling ends. The content size and scroll position are then left as they were.
    if (!t || !rt) {
      eng::Log::Error("VelaAdsTest: the identifier row template needs a UI text on a UI rectangle");
      eng::GameObject::DestroyImmediate(row);
      return;
    }
    t->SetText(RowText(f.name, f.value()));
    // Negative y places later rows further down.
    rt->SetAnchoredPosition({0, -kRowStep * static_cast<float>(i)});
  }
  eng::Vector2 size = content->sizeDelta();
  // The height counts all fields, gaps included: 15 entries give 1500, which leaves room for the
  // last row at -1400. The width is kept.
  content->SetSizeDelta({size.x, kRowStep * static_cast<float>(fields.size())});
  // Scrolls to the top, where 1 is the upper end. Done after resizing because the position is
  // relative to the content height.
  sv->SetVerticalNormalizedPosition(1);
}

// Reads the live child objects, not the table, so it reports what is really on the panel. Gaps do
// not appear, and a full list gives 11 texts for the 15 fields. The result is empty when the
// scroll view or its content is missing.
std::vector<std::string> VelaAdsTest::rowTexts() const {
  std::vector<std::string> out;
  eng::ScrollRect* sv = IdsScrollview.Get();
  eng::RectTransform* content = sv ? sv->content.Get() : nullptr;
  if (!content) return out;
  for (int i = 0; i < content->childCount(); ++i)
    if (eng::Text* t = content->GetChild(i)->gameObject()->GetComponentInChildren<eng::Text>(true)) out.push_back(t->text());
  return out;
}

// [SECTION] one network at a time

void VelaAdsTest::AppLovin_ShowBanner() {
  Pressed("AppLovin_ShowBanner");
  NetworkBanner(AdNetwork::AppLovin, true);
}
void VelaAdsTest::AppLovin_HideBanner() {
  Pressed("AppLovin_HideBanner");
  NetworkBanner(AdNetwork::AppLovin, false);
}
void VelaAdsTest::AppLovin_LoadAds() {
  Pressed("AppLovin_LoadAds");
  // Asks the network itself to load, without going through the facade; a network that is not
  // available is ignored.
  if (IAdNetwork* n = Net(AdNetwork::AppLovin)) n->LoadAds();
}
void VelaAdsTest::AppLovin_ShowInterstitial() {
  Pressed("AppLovin_ShowInterstitial");
  ShowNetworkAd(AdNetwork::AppLovin, false, "Applovin Interstitial Ad not Available");
}
void VelaAdsTest::AppLovin_ShowRewarded() {
  Pressed("AppLovin_ShowRewarded");
  ShowNetworkAd(AdNetwork::AppLovin, true, "Applovin Rewarded Ad not Available");
}
void VelaAdsTest::ApplovinOpenDebugger() {
  Pressed("ApplovinOpenDebugger");
  // Reached through the AppLovin manager's own type, not through the IAdNetwork interface the
  // other network buttons use.
  if (AppLovinAdsManager* m = AppLovinAdsManager::Instance()) m->OpenDebugger();
}
void VelaAdsTest::IS_ShowBanner() {
  // The IS_ operations all act on the LevelPlay entry, although their log messages say Ironsource.
  Pressed("IS_ShowBanner");
  NetworkBanner(AdNetwork::LevelPlay, true);
}
void VelaAdsTest::IS_HideBanner() {
  Pressed("IS_HideBanner");
  NetworkBanner(AdNetwork::LevelPlay, false);
}
void VelaAdsTest::IS_LoadAds() {
  Pressed("IS_LoadAds");
  if (IAdNetwork* n = Net(AdNetwork::LevelPlay)) n->LoadAds();
}
void VelaAdsTest::IS_ShowInterstitial() {
  Pressed("IS_ShowInterstitial");
  ShowNetworkAd(AdNetwork::LevelPlay, false, "Ironsource Interstitial Ad not Available");
}
void VelaAdsTest::IS_ShowRewarded() {
  Pressed("IS_ShowRewarded");
  ShowNetworkAd(AdNetwork::LevelPlay, true, "Ironsource Rewarded Ad not Available");
}

// The strings are the names by which the fields and operations are bound, so renaming a C++ member
// is harmless only while its string stays the same.
REGISTER_COMPONENT(VelaAdsTest)
    .field("JsonStatusText", &VelaAdsTest::JsonStatusText)
    .field("IdsMatchStatusText", &VelaAdsTest::IdsMatchStatusText)
    .field("TextPrefab", &VelaAdsTest::TextPrefab)
    .field("AddIdsPanel", &VelaAdsTest::AddIdsPanel)
    .field("IdsScrollview", &VelaAdsTest::IdsScrollview)
    .op("ShowBanner", &VelaAdsTest::ShowBanner)
    .op("HideBanner", &VelaAdsTest::HideBanner)
    .op("Toggle_Banner_Type", &VelaAdsTest::Toggle_Banner_Type)
    .op("ShowInterstitial", &VelaAdsTest::ShowInterstitial)
    .op("AdIsLoadingAd", &VelaAdsTest::AdIsLoadingAd)
    .op("ShowRewarded", &VelaAdsTest::ShowRewarded)
    .op("ReteUs", &VelaAdsTest::ReteUs)
    .op("NativeRating", &VelaAdsTest::NativeRating)
    .op("MoreGames", &VelaAdsTest::MoreGames)
    .op("ShowNative", &VelaAdsTest::ShowNative)
    .op("NativeAdsController", &VelaAdsTest::NativeAdsController)
    .op("HideNative", &VelaAdsTest::HideNative)
    .op("ShowAppOpen", &VelaAdsTest::ShowAppOpen)
    .op("ShowInhouseAd", &VelaAdsTest::ShowInhouseAd)
    .op("ShowInhouseBanner", &VelaAdsTest::ShowInhouseBanner)
    .op("ShowInhouseAppOpen", &VelaAdsTest::ShowInhouseAppOpen)
    .op("ShowInhouseNative", &VelaAdsTest::ShowInhouseNative)
    .op("HideInhouse", &VelaAdsTest::HideInhouse)
    .op("Show_AddIds", &VelaAdsTest::Show_AddIds)
    .op("AppLovin_ShowBanner", &VelaAdsTest::AppLovin_ShowBanner)
    .op("AppLovin_HideBanner", &VelaAdsTest::AppLovin_HideBanner)
    .op("AppLovin_LoadAds", &VelaAdsTest::AppLovin_LoadAds)
    .op("AppLovin_ShowInterstitial", &VelaAdsTest::AppLovin_ShowInterstitial)
    .op("AppLovin_ShowRewarded", &VelaAdsTest::AppLovin_ShowRewarded)
    .op("ApplovinOpenDebugger", &VelaAdsTest::ApplovinOpenDebugger)
    .op("IS_ShowBanner", &VelaAdsTest::IS_ShowBanner)
    .op("IS_HideBanner", &VelaAdsTest::IS_HideBanner)
    .op("IS_LoadAds", &VelaAdsTest::IS_LoadAds)
    .op("IS_ShowInterstitial", &VelaAdsTest::IS_ShowInterstitial)
    .op("IS_ShowRewarded", &VelaAdsTest::IS_ShowRewarded);
