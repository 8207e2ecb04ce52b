/*
 * Shows the native dialogs and logs the buttons pressed on them. Awake hands the SDK configuration
 * to the link opener and the reachability probe; a stored flag, read 3 s after Start, decides
 * whether the rate prompt appears, while Update watches the connection. Answers come back through
 * the popups' static events, subscribed only while the component is enabled, so the ids stored by
 * OnEnable must stay untouched until OnDisable.
 */
#include "services/PopupView.h"

#include "platform/data/Registry.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/OpenLink.h"
#include "platform/net/Reachability.h"
#include "platform/net/Url.h"
#include "platform/sdk/SdkConfig.h"
#include "platform/sdk/popups/NativePopups.h"
#include "platform/storage/SettingsStore.h"

using eng::sdk::MessageState;

eng::Ref<PopupView> PopupView::instance;
bool PopupView::internet = true;

void PopupView::Awake() {
  if (!instance) instance = this;
  const eng::sdk::SdkConfig& c = eng::sdk::SdkConfig::Get();
  // The store's own scheme (the Amazon Appstore's) is a link the platform may open.
  std::string scheme = eng::Url::Scheme(c.amazonPrefix);
  if (!scheme.empty() && scheme != "http" && scheme != "https") eng::OpenLink::AllowScheme(scheme);
  // People in a window get the platform's probe; headless runs only when asked.
  if (!eng::Engine::headless || c.probeHeadless) eng::Reachability::SetProbe(c.reachabilityProbe, c.probeIntervalSeconds);
}

void PopupView::OnEnable() {
  // The events are static and can outlive this component, so each handler holds a Ref and checks
  // it on every call instead of capturing a bare `this`.
  rateSub_ = eng::sdk::NativeRateUS::onRateUSPopupComplete.Add([r = eng::Ref<PopupView>(this)](MessageState s) {
    if (PopupView* p = r.Get()) p->OnRateUSPopupComplete(s);
  });
  dialogSub_ = eng::sdk::NativeDialog::onDialogPopupComplete.Add([r = eng::Ref<PopupView>(this)](MessageState s) {
    if (PopupView* p = r.Get()) p->OnDialogPopupComplete(s);
  });
  messageSub_ = eng::sdk::NativeMessage::onMessagePopupComplete.Add([r = eng::Ref<PopupView>(this)](MessageState s) {
    if (PopupView* p = r.Get()) p->OnMessagePopupComplete(s);
  });
}

void PopupView::OnDisable() {
  // Without these removals a disable and enable would leave two handlers for each event, and one
  // answer would be logged twice.
  eng::sdk::NativeRateUS::onRateUSPopupComplete.Remove(rateSub_);
  eng::sdk::NativeDialog::onDialogPopupComplete.Remove(dialogSub_);
  eng::sdk::NativeMessage::onMessagePopupComplete.Remove(messageSub_);
}

void PopupView::Start() { Invoke("ShowRNow", 3.0f); }

void PopupView::ShowRNow() {
  // A stored 0 only arms the prompt: this start writes 1 and shows nothing, and the next start
  // reads the 1 and shows it.
  if (eng::SettingsStore::GetInt("CanShowRate") != 0) {
    ShowNativeRating();
  } else {
    eng::SettingsStore::SetInt("CanShowRate", 1);
  }
}

void PopupView::ShowNativeRating() {
  try {
    OnRatePopUp();
  } catch (...) {
  }
}

std::string PopupView::RateLink() {
  const eng::sdk::SdkConfig& c = eng::sdk::SdkConfig::Get();
  // Only a stored 1 selects the Amazon prefix; every other value gives the Google Play one.
  const std::string& prefix = eng::SettingsStore::GetInt("AmazonAds") == 1 ? c.amazonPrefix : c.googlePlayPrefix;
  return prefix + eng::Url::Encode(c.packageName);
}

void PopupView::OnRatePopUp() {
  eng::sdk::NativeRateUS rate("Like this game?", "Please take a moment to rate it. Thanks for your support!",
                              "Rate Now", "Later", "");
  rate.SetAppLink(RateLink());
  rate.InitRateUS();
}

void PopupView::Update() {
  // Nothing here sets `internet` back to true, so a connection that returns and drops again brings
  // no second message, nor does a new component, since the flag is static.
  if (!eng::Reachability::Reachable() && internet) {
    OnMessagePopUp();
    internet = false;
  }
}

void PopupView::OnMessagePopUp() {
  eng::sdk::NativeMessage("No Internet!", "Please connect to internet and try again.", "Retry");
}

void PopupView::OnRateUSPopupComplete(MessageState state) {
  switch (state) {
    case MessageState::RATED: eng::Log::Info("Rate Button pressed"); break;
    case MessageState::REMIND: eng::Log::Info("Remind Button pressed"); break;
    case MessageState::DECLINED: eng::Log::Info("Declined Button pressed"); break;
    default: break;
  }
}

void PopupView::OnDialogPopupComplete(MessageState state) {
  if (state == MessageState::YES) eng::Log::Info("Yes button pressed");
  else if (state == MessageState::NO) eng::Log::Info("No button pressed");
}

void PopupView::OnMessagePopupComplete(MessageState) { eng::Log::Info("Ok button Clicked"); }

// The name registered for ShowRNow must match the string Start passes to Invoke.
REGISTER_COMPONENT(PopupView)
    .op("ShowNativeRating", &PopupView::ShowNativeRating)
    .op("OnRatePopUp", &PopupView::OnRatePopUp)
    .op("OnMessagePopUp", &PopupView::OnMessagePopUp)
    .op("ShowRNow", &PopupView::ShowRNow);
