#pragma once
// Immediate-mode labels and buttons for developer and test components: call Label / Button each
// frame with a rectangle in screen pixels (origin top-left, as such panels are laid out); the
// widgets are kept between frames behind the scenes and hidden when a frame no longer asks for
// them. A Button call returns true on the frame after the click.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace eng {

class Text;

class ImmediateGui {
 public:
  struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
  };

  // Starts a pass; `owner` keys the widgets (one set per owner, gone with it).
  void Begin(Object* owner);
  void Label(PixelRect r, const std::string& text);
  bool Button(PixelRect r, const std::string& text);
  // Hides what this pass did not ask for.
  void End();
  // Shows nothing until the next pass.
  void Hide();

  // The widgets of the last pass, for tests and the scenario runner.
  struct Widget {
    bool button = false;
    std::string text;
    PixelRect rect;
    Ref<GameObject> object;
    bool clicked = false;  // a click waiting to be reported
    bool used = false;
  };
  const std::vector<Widget>& widgets() const { return widgets_; }
  // Clicks the pass's button with this label (as a pointer would); false when there is none.
  bool Click(const std::string& text);

 private:
  Widget& Next(bool button, PixelRect r, const std::string& text);
  GameObject* Root();
  Ref<GameObject> root_;
  std::vector<Widget> widgets_;
  size_t cursor_ = 0;
};

}  // namespace eng
