#pragma once
// The ads test panel for testers: one button per ad path of the facade, of each network on its
// own and of each in-house slot; read-outs of the remote configuration; the list of built-in
// identifiers. Build-signing values are never listed (they are not in the program at all).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace eng {
class GameObject;
class Image;
class Prefab;
class ScrollRect;
class Text;
}  // namespace eng

class VelaAdsTest : public eng::Component {
  VOSTREL_COMPONENT(VelaAdsTest)

  eng::Ref<eng::Text> JsonStatusText;       // scene data
  eng::Ref<eng::Image> IdsMatchStatusText;  // scene data
  eng::Prefab* TextPrefab = nullptr;        // scene data: one row (a UI text on a UI rectangle)
  eng::Ref<eng::GameObject> AddIdsPanel;    // scene data
  eng::Ref<eng::ScrollRect> IdsScrollview;  // scene data

  void Start() override;

  // [SECTION] button operations
  void ShowBanner();
  void HideBanner();
  void Toggle_Banner_Type();
  void ShowInterstitial();
  void AdIsLoadingAd();
  void ShowRewarded();
  void ReteUs();
  void NativeRating();
  void MoreGames();
  void ShowNative();
  void NativeAdsController();
  void HideNative();
  void ShowAppOpen();
  void ShowInhouseAd();
  void ShowInhouseBanner();
  void ShowInhouseAppOpen();
  void ShowInhouseNative();
  void HideInhouse();
  void Show_AddIds();
  void AppLovin_ShowBanner();
  void AppLovin_HideBanner();
  void AppLovin_LoadAds();
  void AppLovin_ShowInterstitial();
  void AppLovin_ShowRewarded();
  void ApplovinOpenDebugger();
  void IS_ShowBanner();
  void IS_HideBanner();
  void IS_LoadAds();
  void IS_ShowInterstitial();
  void IS_ShowRewarded();

  // One static field of the identifier holder, in declaration order. `text` false: a number
  // (its position stays empty); `secret`: a build-signing value, never listed.
  struct IdField {
    const char* name;
    bool text;
    bool secret;
    std::string (*value)();
  };
  static const std::vector<IdField>& IdFields();
  // The row text for a field and value.
  static std::string RowText(const std::string& name, const std::string& value);
  // The banner-type label text.
  static std::string BannerTypeLabel(const std::string& typeName);

  // [SECTION] read by the scenario runner and tests
  // The operation names the panel binds, in the order above.
  static const std::vector<std::string>& Operations();
  std::vector<std::string> rowTexts() const;
  const std::string& lastPressed() const { return lastPressed_; }

 private:
  eng::Routine StartRoutineBody();
  void InspectStaticStringVariables();
  // The button being pressed (the event system's selection), or none.
  eng::GameObject* PressedButton() const;
  void SetChildLabel(eng::GameObject* button, const std::string& text) const;
  void Pressed(const char* op);

  std::string lastPressed_;
};
