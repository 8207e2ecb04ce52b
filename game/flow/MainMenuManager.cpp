/*
 * Runs the main menu by handing each press to another part: scene changes to Loading_Manager, ads
 * and ratings to FacadeCalls, links to LinkConfig, clicks to MusicManager, cash to the DataManager
 * record. Start brings the sound icon and cash box in line with existing state before any press.
 * Partners are looked up at the time of use, and an absent one gives a log line instead of a
 * crash. Facade failures arrive as exceptions and are caught here.
 */
#include "game/flow/MainMenuManager.h"

#include "platform/data/Registry.h"

#include <cstdio>
#include <exception>

#include "game/flow/DataManager.h"
#include "game/flow/FacadeCalls.h"
#include "game/flow/LinkConfig.h"
#include "game/flow/Loading_Manager.h"
#include "game/flow/MusicManager.h"
#include "game/flow/Performance_Setting.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/storage/SettingsStore.h"

namespace {

// Shortens the call for the handlers below; e is null when the thrown object was not a
// std::exception.
void LogFailure(const char* what, const std::exception* e) { FacadeCalls::LogFailure(what, e); }

}  // namespace

void MainMenuManager::Start() {
  // The global pause outlives scenes: a menu that came back while it is on shows it, so the
  // first press of the switch turns sound back on instead of doing nothing.
  soundPauseToggle = eng::AudioListener::pause;
  ShowSoundIcon();
  // The cash box shows what the player has from the first frame, not only after a coin press.
  DataManager* dm = DataManager::Instance();
  // Without a progress record the box reads "0.00".
  if (eng::Text* t = cashText.Get()) t->SetText(dm && dm->Data ? FormatCash(dm->Data->Cash) : FormatCash(0));
  // Zero marks a first start. The flag becomes 1 before the panel is looked up, so the offer is
  // made once even if no panel is found.
  if (eng::SettingsStore::GetInt("Language") == 0) {
    eng::SettingsStore::SetInt("Language", 1);
    Performance_Setting* settings = Performance_Setting::Instance();
    if (eng::GameObject* panel = settings ? settings->languagePanel.Get() : nullptr) panel->SetActive(true);
    else eng::Log::Error("MainMenuManager: no language panel to offer");
  }
  Analytics("InMainMenu");
}

// [SECTION] buttons

void MainMenuManager::Play() {
  MusicManager::PlayClick();
  if (Loading_Manager* l = Loading_Manager::Instance()) l->Load_Scene("Office");
  else eng::Log::Error("MainMenuManager: no loader to open \"Office\"");
  // Load_Scene only starts a routine that waits across frames, so this request goes out while the
  // office is still loading. It is also made when no loader was found.
  ShowAds();
}

void MainMenuManager::RateUs() {
  MusicManager::PlayClick();
  // Two handlers are needed: the first can pass the exception on for the log, the second catches
  // whatever else is thrown. Both fall back to the store page.
  try {
    FacadeCalls::ShowRating();
  } catch (const std::exception& e) {
    // Without the ads layer the page still opens: it is only a store link.
    LogFailure("RateUs", &e);
    LinkConfig::OpenStorePage();
  } catch (...) {
    LogFailure("RateUs", nullptr);
    LinkConfig::OpenStorePage();
  }
}

// Follows the same pattern as RateUs: the store page opens only if the facade call throws.
void MainMenuManager::MoreGames() {
  MusicManager::PlayClick();
  try {
    FacadeCalls::MoreGames();
  } catch (const std::exception& e) {
    LogFailure("MoreGames", &e);
    LinkConfig::OpenStorePage();
  } catch (...) {
    LogFailure("MoreGames", nullptr);
    LinkConfig::OpenStorePage();
  }
}

void MainMenuManager::Privacy() {
  MusicManager::PlayClick();
  LinkConfig::OpenPrivacyPolicy();
}

void MainMenuManager::AddCoins() {
  MusicManager::PlayClick();
  DataManager* dm = DataManager::Instance();
  if (!dm || !dm->Data) {
    eng::Log::Error("MainMenuManager: no progress record to add coins to");
    return;
  }
  // The record changes first, since both the display and the save read it: 250 becomes 350, shown
  // as "350.00".
  dm->Data->Cash += kCoinsPerPress;
  if (eng::Text* t = cashText.Get()) t->SetText(FormatCash(dm->Data->Cash));
  // Saving before the analytics and ad calls keeps the payout independent of how they end.
  dm->SaveAndLoad();
  Analytics("CashAdded");
  // The cash is paid already: whatever the ad does changes nothing.
  ShowRewardedAds();
}

// [SECTION] without the click

void MainMenuManager::SoundOnOff() {
  // The local flag leads and the global pause follows. Start copies the pause into the flag, so
  // the first flip reverses the real state.
  soundPauseToggle = !soundPauseToggle;
  ShowSoundIcon();
  eng::AudioListener::SetPause(soundPauseToggle);
}

void MainMenuManager::ShowSoundIcon() {
  const size_t icon = soundPauseToggle ? 1 : 0;
  eng::Image* img = soundImg.Get();
  if (!img) return;
  // With a single sprite in the list, pausing asks for icon 1, which is not below size 1: the old
  // icon stays and an error is logged.
  if (icon < soundOnOff.size()) img->SetSprite(soundOnOff[icon]);
  else eng::Log::Error("MainMenuManager: soundOnOff has no icon " + std::to_string(icon));
}

void MainMenuManager::OpenSettings() {
  if (Performance_Setting* s = Performance_Setting::Instance()) s->Settings();
  else eng::Log::Error("MainMenuManager: no settings panel");
}

// Takes the clip from the caller but shares the click's audio source, so whatever mutes that
// source silences this too.
void MainMenuManager::PlayOnShot(std::shared_ptr<eng::AudioClip> clip) {
  MusicManager* m = MusicManager::Instance();
  eng::AudioSource* src = m ? m->BtnAudioSource.Get() : nullptr;
  if (!src || !clip) {
    eng::Log::Error("MainMenuManager: no button source or clip to play");
    return;
  }
  src->PlayOneShot(std::move(clip));
}

// [SECTION] pass-throughs

void MainMenuManager::Analytics(std::string str) {
  // Catches everything, because a failed report must not interrupt the caller: Start and AddCoins
  // both call this midway through their work.
  try {
    FacadeCalls::LogScreen(str);
  } catch (...) {
    eng::Log::Info("No Analytics");
  }
}

void MainMenuManager::ShowAds() {
  // Play calls this last, and a throw from the facade ends here as a log line.
  try {
    FacadeCalls::ShowAdsWithADLoading(3.0f, true);
  } catch (const std::exception& e) {
    LogFailure("ShowAds", &e);
  } catch (...) {
    LogFailure("ShowAds", nullptr);
  }
}

void MainMenuManager::ShowRewardedAds() {
  try {
    FacadeCalls::ShowRewardedAds();
  } catch (const std::exception& e) {
    LogFailure("ShowRewardedAds", &e);
  } catch (...) {
    LogFailure("ShowRewardedAds", nullptr);
  }
}

std::string MainMenuManager::FormatCash(float cash) {
  // 64 bytes is enough for any finite float: the largest has 39 digits, and sign, point, two
  // decimals and terminator bring that to 44.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(cash));
  return buf;
}

// Operations are bound by these strings, so renaming one breaks the scene data that uses it.
REGISTER_COMPONENT(MainMenuManager)
    .field("cashText", &MainMenuManager::cashText)
    .field("soundImg", &MainMenuManager::soundImg)
    .field("soundOnOff", &MainMenuManager::soundOnOff)
    .field("soundPauseToggle", &MainMenuManager::soundPauseToggle)
    .op("Play", &MainMenuManager::Play)
    .op("RateUs", &MainMenuManager::RateUs)
    .op("MoreGames", &MainMenuManager::MoreGames)
    .op("Privacy", &MainMenuManager::Privacy)
    .op("AddCoins", &MainMenuManager::AddCoins)
    .op("SoundOnOff", &MainMenuManager::SoundOnOff)
    .op("OpenSettings", &MainMenuManager::OpenSettings)
    .op("PlayOnShot", &MainMenuManager::PlayOnShot)
    .op("Analytics", &MainMenuManager::Analytics)
    .op("ShowAds", &MainMenuManager::ShowAds)
    .op("ShowRewardedAds", &MainMenuManager::ShowRewardedAds);
