#pragma once
// Change tracking shared by the UI components, so the per-frame layout pass and hit tests do
// work only where something changed: a layout epoch (rectangles resized, re-anchored or
// re-parented), a graphics epoch (graphics or canvases enabled, disabled, re-parented or
// re-ordered; the renderer may key its batches on it) and the list of enabled layout
// controllers and canvas elements, run parents first.
#include <cstdint>

namespace eng {
class Component;
}

namespace eng::ui {

enum ControllerKind { kLayoutSelf = 1, kLayoutGroup = 2, kCanvasElement = 4 };

void MarkLayoutDirty();
uint64_t layoutEpoch();
// The layout epoch at which the layout pass last re-anchored every tree.
uint64_t layoutSyncedEpoch();
void SetLayoutSyncedEpoch(uint64_t e);
void MarkGraphicsDirty();
uint64_t graphicsEpoch();

// Enabled components taking part in the layout pass (called from their OnEnable/OnDisable).
void RegisterController(Component* c, int kinds);
void UnregisterController(Component* c);
// The layout pass: self controllers and group controllers, outermost first.
void RunLayoutControllers();
// After layout: canvas elements refresh their look.
void RunCanvasElements();

}  // namespace eng::ui
