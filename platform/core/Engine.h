#pragma once
// The frame loop. One order, the same headless and windowed:
//   1. Input     device or script input, then UI event dispatch (stage hooks)
//   2. Fixed     per physics step (50 Hz of scaled time; none at time scale 0):
//                FixedUpdate, then the Physics hooks (step, triggers)
//   3. Update    Start of components enabled since the last frame, then Update
//                (a component ticks, fixed steps included, only once it has started)
//   4. Routines  wait routines resume, delayed calls fire, then the Tween hooks
//   5. Late      LateUpdate, then the Render hooks (none headless)
//   6. End       deferred destroys, scene loads and activations
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

class Component;
class GameObject;

enum class Stage { Input, Physics, Tween, Render, EndOfFrame };

class Engine {
 public:
  // Runs one frame of `unscaledSeconds` (the fixed frame time headless, the clock otherwise).
  static void Step(double unscaledSeconds);
  // Real time that passes alongside game time; headless runs pass the frame time again.
  static void SetRealtimeSource(std::function<double()> nowSeconds);

  // Adds a hook to a stage; hooks of one stage run in ascending `order`, then in the order added.
  static int AddHook(Stage s, std::function<void()> fn, int order = 0);
  static void RemoveHook(int id);

  // Sent to every component of every loaded scene.
  static void SendApplicationPause(bool paused);
  static void SendApplicationFocus(bool focused);
  static void SendApplicationQuit();

  // Hooks the program runs once per launch, before the first scene loads (in the order added).
  static void AddStartupHook(std::function<void()> fn);
  static void RunStartupHooks();

  // While suspended (the app sits behind another screen, as when a phone shows a full-screen ad)
  // game time stands still whatever the time scale; real time, input and the UI go on.
  static void SetSuspended(bool on) { suspended_ = on; }
  static bool Suspended() { return suspended_; }

  static void Quit() { quitRequested_ = true; }
  static bool QuitRequested() { return quitRequested_; }
  static bool headless;

  // Drops every scene, routine and hook state (tests, and the program's end).
  //
  // Teardown order, the same whether Shutdown is called or the program just returns from main:
  // the shutdown hooks (subsystems' own state), then the scenes (loaded ones, then the
  // persistent one: every object and component destroyed), routines, the objects buried this
  // frame, and the queues and tick lists. The process-wide tables themselves (object handles,
  // scenes, tick lists, component registries) are never destroyed, so a destructor that runs
  // late, during static destruction, finds them empty instead of freed.
  static void Shutdown();
  // The part of Shutdown that runs at exit when the program did not shut down: scenes,
  // routines, buried objects, queues; no hooks (their subsystems may be gone by then).
  // Armed by the first object created; does nothing after a Shutdown with nothing left.
  static void TearDownAtExit();
  // Runs at the start of every Shutdown, for subsystems that keep state of their own.
  static void AddShutdownHook(std::function<void()> fn);

  // Component lists (called by GameObject on enable/disable; a component is listed once it has
  // started).
  static void Register(Component* c);
  static void Unregister(Component* c);
  // Internal: brackets the teardown of many objects at once (a scene, a destroy queue); the
  // component lists close up their holes once, at the outermost end, instead of as they go.
  static void BeginTeardown();
  static void EndTeardown();
  // Takes a component off the lists of the hooks it does not override (from the base hooks).
  static void DropUnwantedTicks(Component* c);
  static void QueueStart(Component* c);
  static void QueueDestroy(GameObject* go, float delay);
  static void QueueDestroy(Component* c);
  // Keeps destroyed objects alive until the end of the frame (their handles are already empty).
  static void Bury(std::unique_ptr<GameObject> go);
  static void Bury(std::unique_ptr<Component> c);
  static void FreeBuried();
  static size_t UpdateListSize();
  static void RunPendingStarts();

 private:
  static bool quitRequested_;
  static bool suspended_;
};

}  // namespace eng
