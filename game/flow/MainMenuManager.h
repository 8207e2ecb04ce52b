#pragma once
// The main menu: play, settings, rate, more games, privacy policy, the global sound switch and
// the coin button. On the very first start it opens the language panel.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class MainMenuManager : public eng::Component {
  VOSTREL_COMPONENT(MainMenuManager)

  static constexpr float kCoinsPerPress = 100;

  eng::Ref<eng::Text> cashText;  // the cash display; written only by AddCoins
  eng::Ref<eng::Image> soundImg;  // the sound switch's icon
  std::vector<std::shared_ptr<eng::Sprite>> soundOnOff;  // [0] while sound plays, [1] while paused
  bool soundPauseToggle = false;  // whether sound is paused; taken from the global pause at start

  void Start() override;

  // [SECTION] buttons (each plays the click first)
  // Loads the office, then asks for an interstitial.
  void Play();
  // Opens the game's store page through the ads facade.
  void RateUs();
  // Opens the game's store page through the ads facade.
  void MoreGames();
  // Opens the privacy-policy page in the system browser.
  void Privacy();
  // Pays out 100 cash, shows it, saves it, then asks for a rewarded ad.
  void AddCoins();

  // [SECTION] without the click
  // Flips the global audio pause and the switch's icon.
  void SoundOnOff();
  // Shows the settings panel.
  void OpenSettings();
  // Plays `clip` once on the button source.
  void PlayOnShot(std::shared_ptr<eng::AudioClip> clip);

  // [SECTION] pass-throughs (never throw)
  // Reports `str` to analytics; a failure logs "No Analytics".
  void Analytics(std::string str);
  // An interstitial behind the facade's 3-second loading prompt.
  void ShowAds();
  // A rewarded ad without a reward callback.
  void ShowRewardedAds();

  // How the cash display writes an amount: two decimals ("100.00").
  static std::string FormatCash(float cash);

 private:
  void ShowSoundIcon();
};
