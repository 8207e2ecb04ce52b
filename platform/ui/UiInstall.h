#pragma once
// Wires input and UI into the frame (once per process): the input script, the input state's
// per-frame reset and the UI layout and event pass, in that order inside Stage::Input.
// Engine::Shutdown then also resets input, the script, the Screen and the current camera.
namespace eng::ui {

void Install();

}  // namespace eng::ui
