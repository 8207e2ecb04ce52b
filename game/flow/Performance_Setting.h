#pragma once
// The settings panel: three graphics levels (chosen from the device's memory on the first
// start, never above what a software renderer holds at 60 Hz; then as stored), the two audio
// switches, and the language panel it holds.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/render/RenderPipelineAsset.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class Performance_Setting : public eng::Component {
  VOSTREL_COMPONENT(Performance_Setting)

  static constexpr int kLevels = 3;
  static constexpr const char* kFirstRunKey = "FirstRun";
  static constexpr const char* kGraphicsKey = "Graphics_Setting";

  static eng::Ref<Performance_Setting> instance;
  // The last created settings component (empty when none is alive).
  static Performance_Setting* Instance() { return instance.Get(); }

  std::vector<eng::Ref<eng::GameObject>> graphics_highlighters;  // one per level
  std::vector<std::shared_ptr<eng::RenderPipelineAsset>> asset;  // one per level
  eng::Ref<eng::Slider> soundSlider;  // no operation reads it
  eng::Ref<eng::GameObject> settingPanel;
  eng::Ref<eng::GameObject> musicDot;
  eng::Ref<eng::GameObject> soundDot;
  eng::Ref<eng::Image> musicImg;
  eng::Ref<eng::Text> musicText;
  eng::Ref<eng::Image> soundImg;
  eng::Ref<eng::Text> soundText;
  eng::Ref<eng::Slider> mouseSensitivity;  // no operation reads it
  eng::Ref<eng::GameObject> languagePanel;
  float dotLeftTransition = 0;   // knob move when its switch turns on
  float dotRightTransition = 0;  // knob move when its switch turns off
  bool isActive = false;         // no operation reads it

  void Awake() override;
  void Start() override;

  // Shows the settings panel.
  void Settings();
  // Applies graphics level `index` (0 lightest .. 2): highlight, stored choice, quality level
  // and render-pipeline settings.
  void Apply_Graphics_Settings(int index);
  // Chooses the level from the device's memory (below 2500 MB: 0, below 3200 MB: 1, else 2).
  void Apply_Auto_Settings();
  // Toggles the mute of the button and effect sounds.
  void MusicDot();
  // Toggles the mute of the background music.
  void SoundDot();
  // Accepts the sensitivity slider's value; it has no effect.
  void MouseSensitivity(float val);

  // The level for a device with `memoryMB` of memory whose frames `renderer` draws (a CPU
  // rasteriser gets no level it cannot hold 60 Hz on).
  static int AutoLevelFor(int memoryMB, std::string_view renderer = {});

 private:
  void Toggle(eng::AudioSource* src, eng::GameObject* dot, eng::Text* label, eng::Image* icon);
};
