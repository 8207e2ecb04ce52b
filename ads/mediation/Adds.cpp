/*
 * Holds the switches and provider choices that the ads layer consults, and turns text values into
 * them. The setters write the live fields directly, so the next ad request already sees the
 * change. Awake settles which instance answers the static queries; Start then runs a routine on
 * that instance alone, which silences the log, makes the object persistent and, after a delay,
 * asks AddsCalling for a banner. The tables at the end tie text names to the enumerators and
 * fields.
 */
#include "ads/mediation/Adds.h"
#include "platform/data/Registry.h"

#include <algorithm>
#include <cctype>

#include "ads/mediation/AddsCalling.h"
#include "ads/mediation/DeviceTypeChecker.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/device/DeviceInfo.h"
#include "platform/ui/Screen.h"

eng::Ref<Adds> Adds::instance;

namespace {

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII text.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The provider rule: true with `out` set for a known name.
bool ParseProvider(const std::string& text, Adds::AdPrefKey& out) {
  std::string l = Lower(text);
  if (l == "ironsource" || l == "is") {
    out = Adds::AdPrefKey::IronSource;
    return true;
  }
  if (l == "max" || l == "applovin") {
    out = Adds::AdPrefKey::Max;
    return true;
  }
  return false;
}

}  // namespace

bool Adds::AdsOff() {
  Adds* a = Instance();
  return a && a->DisableAds == Status::Yes;
}

bool Adds::InhouseOff() {
  Adds* a = Instance();
  return a && a->DisableInhouse == Status::Yes;
}

void Adds::Awake() {
  if (Instance() && Instance() != this) {
    eng::GameObject::Destroy(gameObject());
  } else {
    instance = this;
  }
  GetMemory();
}

void Adds::Start() {
  // Tested again so that a duplicate turned away in Awake cannot request a second first banner.
  if (Instance() == this) StartRoutine(FirstFrame());
}

eng::Routine Adds::FirstFrame() {
  // Diagnostic lines are for the first moments of a run only (the developer option keeps them).
  eng::Log::SetEnabled(false);
  // The platform has no display-sleep timer to switch off: the desktop screen does not dim.
  eng::GameObject::DontDestroyOnLoad(gameObject());
  co_await eng::WaitForSeconds(firstBannerDelay);
  // Looked up after the wait, since the object may have appeared or been destroyed in those
  // seconds.
  if (AddsCalling* c = AddsCalling::Instance()) c->ShowBanner();
}

void Adds::SetAdsPercentage(std::string Percentage) {
  // Unlike the provider setters, this one does not ignore empty or unknown text: it puts the rate
  // back to P100.
  Ads = Percentage == "50" ? AdsPercentage::P50 : AdsPercentage::P100;
}

bool Adds::CheckStatus(const std::string& Status) { return !Status.empty() && Lower(Status) == "yes"; }

void Adds::SetAdsStatus(std::string isActive) {
  // Anything but a "yes", such as "true" or an empty text, switches ads back on.
  DisableAds = CheckStatus(isActive) ? Status::Yes : Status::No;
  // This works one way only: switching ads on again brings back nothing that was hidden.
  if (DisableAds == Status::Yes) AddsCalling::HideAllAds();
}

void Adds::SetInhouseAdsStatus(std::string isActive) {
  DisableInhouse = CheckStatus(isActive) ? Status::Yes : Status::No;
}

void Adds::SetPreference(std::string AdProvider) {
  if (AdProvider.empty()) return;
  // ParseProvider writes its output only on a match, so "AppLovin" selects Max while an unknown
  // name leaves PrefKey as it was.
  if (!ParseProvider(AdProvider, PrefKey)) eng::Log::Error("NO AD PREF KEY FOUND");
}

void Adds::SetBannerPreference(std::string AdProvider) {
  if (AdProvider.empty()) return;
  if (!ParseProvider(AdProvider, BannerPrefKey)) eng::Log::Error("NO AD PREF KEY FOUND FOR RUSSIA");
}

bool Adds::IsPortrait() const { return eng::Screen::orientation() == eng::ScreenOrientation::Portrait; }

bool Adds::isIpad() const { return DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Tablet; }

void Adds::GetMemory() {
  // Indexed by the enumerator's value, so _2GB (2) gives 2500. A new Memory enumerator needs an
  // entry here and a wider bound below; a value out of range leaves deviceMemNeeded unchanged.
  static const int kNeeded[] = {0, 1500, 2500, 3500, 4500};
  deviceMem = eng::DeviceInfo::SystemMemoryMB();
  int m = static_cast<int>(LowMemoryDevice);
  if (m >= 0 && m < 5) deviceMemNeeded = kNeeded[m];
}

const char* ToString(Adds::BannerType v) {
  switch (v) {
    case Adds::BannerType::TopBanner: return "TopBanner";
    case Adds::BannerType::SmartBanner: return "SmartBanner";
    case Adds::BannerType::None: return "None";
  }
  // Reached only by a value that matches none of the enumerators.
  return "?";
}
const char* ToString(Adds::AdPrefKey v) { return v == Adds::AdPrefKey::Max ? "Max" : "IronSource"; }
const char* ToString(Adds::AdsPercentage v) { return v == Adds::AdsPercentage::P50 ? "P50" : "P100"; }
const char* ToString(Adds::Status v) { return v == Adds::Status::Yes ? "Yes" : "No"; }

// The quoted names are independent of the C++ identifiers, so renaming an enumerator does not
// rename its text form.
REGISTER_ENUM(Adds::BannerType, {{"TopBanner", Adds::BannerType::TopBanner},
                                 {"SmartBanner", Adds::BannerType::SmartBanner},
                                 {"None", Adds::BannerType::None}});
REGISTER_ENUM(Adds::AdsPercentage, {{"P100", Adds::AdsPercentage::P100}, {"P50", Adds::AdsPercentage::P50}});
REGISTER_ENUM(Adds::AdPrefKey, {{"IronSource", Adds::AdPrefKey::IronSource}, {"Max", Adds::AdPrefKey::Max}});
REGISTER_ENUM(Adds::Status, {{"Yes", Adds::Status::Yes}, {"No", Adds::Status::No}});
REGISTER_ENUM(Adds::Memory, {{"None", Adds::Memory::None},
                             {"_1GB", Adds::Memory::_1GB},
                             {"_2GB", Adds::Memory::_2GB},
                             {"_3GB", Adds::Memory::_3GB},
                             {"_4GB", Adds::Memory::_4GB}});

REGISTER_COMPONENT(Adds)
    .field("Banner", &Adds::Banner)
    .field("DisableAds", &Adds::DisableAds)
    .field("DisableInhouse", &Adds::DisableInhouse)
    .field("PrefKey", &Adds::PrefKey)
    .field("BannerPrefKey", &Adds::BannerPrefKey)
    .field("Ads", &Adds::Ads)
    .field("LowMemoryDevice", &Adds::LowMemoryDevice)
    .field("firstBannerDelay", &Adds::firstBannerDelay)
    .op("SetAdsPercentage", &Adds::SetAdsPercentage)
    .op("SetAdsStatus", &Adds::SetAdsStatus)
    .op("SetInhouseAdsStatus", &Adds::SetInhouseAdsStatus)
    .op("SetPreference", &Adds::SetPreference)
    .op("SetBannerPreference", &Adds::SetBannerPreference);
