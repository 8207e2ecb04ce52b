#pragma once
// The level context of a gameplay scene: the player's root, the held flag, and the guarded
// pass-throughs to the ads facade and analytics. One per scene; the last created is `instance`.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

class GameManager : public eng::Component {
  VOSTREL_COMPONENT(GameManager)

  static eng::Ref<GameManager> instance;
  // The current scene's manager (empty when none is alive).
  static GameManager* Instance() { return instance.Get(); }

  eng::Ref<eng::Transform> player;  // root of the first-person rig
  bool isPicked = false;            // true while the player holds an object

  void Awake() override;

  // Sets the engine's global time scale.
  void TimeScale(float t);
  // Reports `str` to analytics; a failure logs "No Analytics" and returns.
  void Analytics(std::string str);
  // Asks the ads facade for an interstitial behind its 3-second loading prompt; never throws.
  void ShowAds();
  // Asks the ads facade for a rewarded ad without a reward callback; never throws.
  void ShowRewardedAds();
};
