#pragma once
// The phone's own dialogs: the rate prompt (armed on the first start, offered 3 s after every
// later one) and a "No Internet!" message shown at most once per process.
#include <string>
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/sdk/popups/MessageState.h"

class PopupView : public eng::Component {
  VOSTREL_COMPONENT(PopupView)

  static eng::Ref<PopupView> instance;
  static PopupView* Instance() { return instance.Get(); }
  // Set until the no-internet message has been shown in this process.
  static bool internet;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  // Shows the rate prompt; any failure is swallowed.
  void ShowNativeRating();
  // Builds and shows the rate prompt (failures go to the caller).
  void OnRatePopUp();
  // Shows the no-internet message.
  void OnMessagePopUp();
  // The store link of the rate button for this installation.
  static std::string RateLink();

  // The delayed start check (called by name).
  void ShowRNow();

 private:
  void OnRateUSPopupComplete(eng::sdk::MessageState state);
  void OnDialogPopupComplete(eng::sdk::MessageState state);
  void OnMessagePopupComplete(eng::sdk::MessageState state);
  int rateSub_ = 0, dialogSub_ = 0, messageSub_ = 0;
};
