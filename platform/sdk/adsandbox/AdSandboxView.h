#pragma once
// What the sandbox's ads look like in the window, drawn by our own UI on a top canvas of the
// persistent scene: the full-screen ad panel (network, countdown, close button, reward line,
// a call to action), the banner strip at its requested place and size, and the state panel of
// the mediation debugger / integration check. Built, hidden, once the game starts a network, so
// runs without ads have none of it.
namespace eng {
class GameObject;
}

namespace eng::sdk {

class AdSandbox;

class AdSandboxView {
 public:
  // Brings the drawn objects in line with the sandbox (main thread, every frame).
  static void Sync(const AdSandbox& s);
  // The canvas root, or nullptr before anything was drawn.
  static GameObject* Root();
};

}  // namespace eng::sdk
