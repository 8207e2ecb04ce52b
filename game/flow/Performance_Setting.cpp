/*
 * Keeps the graphics level and the mute switches in step with what the panel shows. Start picks a
 * level, from the device on the first run and from the settings store afterwards, and both routes
 * end in Apply_Graphics_Settings, which writes the store and the engine settings together. The two
 * switches share Toggle and differ only in the audio source and widgets they pass. Mute state
 * lives on the music manager's audio sources and is not written to the store here.
 */
#include "game/flow/Performance_Setting.h"

#include "platform/data/Registry.h"

#include <algorithm>
#include <string>

#include "game/flow/MusicManager.h"
#include "platform/core/Log.h"
#include "platform/device/DeviceInfo.h"
#include "platform/localization/Localization.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/QualitySettings.h"
#include "platform/storage/SettingsStore.h"
#include "platform/tween/Tween.h"

eng::Ref<Performance_Setting> Performance_Setting::instance;

namespace {

constexpr float kKnobSeconds = 0.15f;

// Null when there is no music manager or its source is unset, so callers must check the result;
// the same holds for MusicSource.
eng::AudioSource* ButtonSource() {
  MusicManager* m = MusicManager::Instance();
  return m ? m->BtnAudioSource.Get() : nullptr;
}

eng::AudioSource* MusicSource() {
  MusicManager* m = MusicManager::Instance();
  return m ? m->BGAudioSource.Get() : nullptr;
}

// Takes the mute flag, not the switch state, so true gives the translated "Off".
std::string OnOff(bool muted) { return eng::Localization::Main().Translate(muted ? "Off" : "On"); }

}  // namespace

void Performance_Setting::Awake() { instance = this; }

// The first-run flag decides the route: 0 means no start has been recorded, so the flag is set and
// the level is measured; any other value reuses the stored level. The labels are then filled from
// the mute flags, since Toggle rewrites them only on a press.
void Performance_Setting::Start() {
  if (eng::SettingsStore::GetInt(kFirstRunKey) != 0) {
    Apply_Graphics_Settings(eng::SettingsStore::GetInt(kGraphicsKey));
  } else {
    eng::SettingsStore::SetInt(kFirstRunKey, 1);
    Apply_Auto_Settings();
  }
  eng::AudioSource* btn = ButtonSource();
  eng::AudioSource* bg = MusicSource();
  if (!btn || !bg) eng::Log::Error("Performance_Setting: no music manager with both audio sources");
  // With no source the condition is false, so the label reads "On".
  if (eng::Text* t = musicText.Get()) t->SetText(OnOff(btn && btn->mute));
  if (eng::Text* t = soundText.Get()) t->SetText(OnOff(bg && bg->mute));
}

void Performance_Setting::Settings() {
  if (eng::GameObject* p = settingPanel.Get()) p->SetActive(true);
}

// Memory gives a first level, the renderer's limit can only lower it, and the clamp keeps the
// result within 0 to 2 whatever limit comes back. For example, 3000 MB gives 1, and a renderer
// limit of 0 brings that down to 0. The bounds are exclusive: exactly 2500 MB gives 1 and exactly
// 3200 MB gives 2.
int Performance_Setting::AutoLevelFor(int memoryMB, std::string_view renderer) {
  int level = memoryMB < 2500 ? 0 : memoryMB < 3200 ? 1 : 2;
  level = std::min(level, eng::DeviceInfo::HighestGraphicsLevel(renderer));
  return std::clamp(level, 0, kLevels - 1);
}

// Replaces any level the player stored earlier, because the measured level is written to the same
// key.
void Performance_Setting::Apply_Auto_Settings() {
  std::string renderer = eng::DeviceInfo::RendererName();
  int level = AutoLevelFor(eng::DeviceInfo::SystemMemoryMB(), renderer);
  if (eng::DeviceInfo::IsSoftwareRenderer(renderer))
    eng::Log::Info("Performance_Setting: software renderer (" + renderer + "): graphics level " + std::to_string(level));
  eng::SettingsStore::SetInt(kGraphicsKey, level);
  Apply_Graphics_Settings(eng::SettingsStore::GetInt(kGraphicsKey));
}

// An index outside the range is moved to the nearest end before anything uses it: -1 becomes 0 and
// 5 becomes 2. The corrected value is what gets stored, so a bad stored level is repaired on the
// next start.
void Performance_Setting::Apply_Graphics_Settings(int index) {
  MusicManager::PlayClick();
  if (index < 0 || index >= kLevels) {
    // A damaged store or a miswired button: keep to a level that exists.
    int fixed = index < 0 ? 0 : kLevels - 1;
    eng::Log::Error("Performance_Setting: graphics level " + std::to_string(index) + " does not exist; using " +
                    std::to_string(fixed));
    index = fixed;
  }
  // All highlighters go off first, so exactly one choice can be lit whichever level was active
  // before. A list shorter than the level count leaves the missing level unlit.
  for (auto& h : graphics_highlighters)
    if (eng::GameObject* g = h.Get()) g->SetActive(false);
  eng::SettingsStore::SetInt(kGraphicsKey, index);
  if (index < static_cast<int>(graphics_highlighters.size()))
    if (eng::GameObject* g = graphics_highlighters[index].Get()) g->SetActive(true);
  int level = eng::SettingsStore::GetInt(kGraphicsKey);
  eng::QualitySettings::SetQualityLevel(level);
  // A short list or an empty entry clears the pipeline asset, so the asset of the previous level
  // does not stay in force under the new quality level.
  if (level < static_cast<int>(asset.size()) && asset[level]) {
    eng::GraphicsSettings::SetRenderPipelineAsset(asset[level]);
  } else {
    eng::Log::Error("Performance_Setting: no render settings for level " + std::to_string(level));
    eng::GraphicsSettings::SetRenderPipelineAsset(nullptr);
  }
}

// Flips the mute flag first; the knob's direction and the label are then both read from the new
// value. Only the source is required: a missing dot, label or icon is skipped and the mute still
// changes.
void Performance_Setting::Toggle(eng::AudioSource* src, eng::GameObject* dot, eng::Text* label, eng::Image* icon) {
  if (!src) {
    eng::Log::Error("Performance_Setting: the switch has no audio source to mute");
    return;
  }
  src->mute = !src->mute;
  MusicManager* m = MusicManager::Instance();
  if (m && m->btnClick_SFX) src->PlayOneShot(m->btnClick_SFX);
  if (dot) {
    eng::Transform* t = dot->transform();
    // A knob still moving from the last press lands first, so two presses whose moves cancel
    // bring it back exactly where it started.
    eng::Tween::Kill(t, true);
    // The move is relative, so the two transition fields are offsets from the knob's current
    // position and not target positions. With offsets of 40 and -40, two presses add up to zero.
    eng::Tween::LocalMoveX(t, src->mute ? dotRightTransition : dotLeftTransition, kKnobSeconds).SetRelative();
  }
  if (label) label->SetText(OnOff(src->mute));
  if (icon) icon->SetNativeSize();
}

// Despite the name, this pairs the music widgets with the button source, while SoundDot pairs the
// sound widgets with the background source. Start fills the labels with the same pairing, so
// change both places together.
void Performance_Setting::MusicDot() {
  Toggle(ButtonSource(), musicDot.Get(), musicText.Get(), musicImg.Get());
}

void Performance_Setting::SoundDot() {
  Toggle(MusicSource(), soundDot.Get(), soundText.Get(), soundImg.Get());
}

void Performance_Setting::MouseSensitivity(float val) { (void)val; }

REGISTER_COMPONENT(Performance_Setting)
    .field("graphics_highlighters", &Performance_Setting::graphics_highlighters)
    .field("asset", &Performance_Setting::asset)
    .field("soundSlider", &Performance_Setting::soundSlider)
    .field("settingPanel", &Performance_Setting::settingPanel)
    .field("musicDot", &Performance_Setting::musicDot)
    .field("soundDot", &Performance_Setting::soundDot)
    .field("musicImg", &Performance_Setting::musicImg)
    .field("musicText", &Performance_Setting::musicText)
    .field("soundImg", &Performance_Setting::soundImg)
    .field("soundText", &Performance_Setting::soundText)
    .field("mouseSensitivity", &Performance_Setting::mouseSensitivity)
    .field("languagePanel", &Performance_Setting::languagePanel)
    .field("dotLeftTransition", &Performance_Setting::dotLeftTransition)
    .field("dotRightTransition", &Performance_Setting::dotRightTransition)
    .field("isActive", &Performance_Setting::isActive)
    .op("Settings", &Performance_Setting::Settings)
    .op("Apply_Graphics_Settings", &Performance_Setting::Apply_Graphics_Settings)
    .op("Apply_Auto_Settings", &Performance_Setting::Apply_Auto_Settings)
    .op("MusicDot", &Performance_Setting::MusicDot)
    .op("SoundDot", &Performance_Setting::SoundDot)
    .op("MouseSensitivity", &Performance_Setting::MouseSensitivity);
