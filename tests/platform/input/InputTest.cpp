/*
 * Checks how fed input turns into per-frame state. A test feeds key, mouse or touch events, calls
 * Frame to make them visible, and then reads edges, axes, touches and pointers; the last tests let
 * InputScript do the feeding. Input, Log and InputScript are used through static calls, so the
 * fixture shuts the engine down around each test, and tests that change the log sink or the
 * script's touch mode put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/ui/UiInstall.h"

using namespace eng;

namespace {

// The first Shutdown clears whatever an earlier test in the same process left running, so each
// test starts from a new empty scene.
struct InputFixture : ::testing::Test {
  void SetUp() override {
    Engine::Shutdown();
    ui::Install();
    SceneManager::CreateEmptyScene("Test");
  }
  void TearDown() override { Engine::Shutdown(); }
  // One step is 1/60 s. The script tests count on this: a 0.5 s hold spans 30 frames.
  static void Frame() { Engine::Step(1.0 / 60); }
};

}  // namespace

TEST_F(InputFixture, KeyEdgesLastOneFrame) {
  Input::FeedKey(KeyCode::W, true);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));  // fed events wait for the next frame
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  EXPECT_TRUE(Input::GetKey("w"));
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
  Frame();
  // With no new event the down edge is gone after one frame, while the held state stays until the
  // key is fed as up.
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  Input::FeedKey(KeyCode::W, false);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  // Down and up inside one frame: both edges, not held.
  Input::FeedKey(KeyCode::Space, true);
  Input::FeedKey(KeyCode::Space, false);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
}

TEST(KeyNames, ByNameAndBack) {
  // Several names may lead to one key, as "escape" and "esc" do, and an unknown name gives None.
  // The round trip below therefore starts from a code, since a name need not come back as it was
  // typed.
  const std::pair<const char*, KeyCode> table[] = {
      {"a", KeyCode::A},          {"Z", KeyCode::Z},          {"space", KeyCode::Space},
      {"left shift", KeyCode::LeftShift}, {"escape", KeyCode::Escape}, {"esc", KeyCode::Escape},
      {"enter", KeyCode::Return}, {"f12", KeyCode::F12},      {"7", KeyCode::Alpha7},
      {"up", KeyCode::UpArrow},   {"", KeyCode::None},        {"no such key", KeyCode::None}};
  for (auto& [name, code] : table) EXPECT_EQ(KeyFromName(name), code) << name;
  EXPECT_EQ(KeyName(KeyCode::LeftShift), "left shift");
  EXPECT_EQ(KeyFromName(KeyName(KeyCode::RightAlt)), KeyCode::RightAlt);
}

TEST_F(InputFixture, TouchPhasesDeltasAndTheSimulatedMouse) {
  Input::FeedTouch(3, TouchPhase::Began, {100, 100});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  // Moves within one frame add up: from 100 by way of 110 to 120 gives a delta of 20, not the 10
  // of the last event. "Mouse X" is a tenth of that, 2.
  Input::FeedTouch(3, TouchPhase::Moved, {110, 104});
  Input::FeedTouch(3, TouchPhase::Moved, {120, 108});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.x, 20);
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 120);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2);
  // A second finger does not move the mouse.
  Input::FeedTouch(4, TouchPhase::Began, {500, 500});
  Input::FeedTouch(3, TouchPhase::Ended, {120, 108});
  Frame();
  // The lifted finger stays listed for the frame that reports Ended, so both fingers count here.
  // It drops out on the next frame.
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 120);
  Frame();
  EXPECT_EQ(Input::touchCount(), 1);
  // Finger 4 has moved up to index 0: an index is a place in the current list and not a finger's
  // identity.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
  // Losing focus lifts everything.
  Input::FeedKey(KeyCode::A, true);
  Frame();
  Input::FeedFocusLost();
  Frame();
  // Focus loss reports Canceled and not Ended, so a tap cut short can be told from a finished one.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
  EXPECT_FALSE(Input::anyKey());
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range: a default touch
}

TEST_F(InputFixture, PointersForTheUiPreferFingersOverTheMouse) {
  Input::FeedMouseButton(0, true, {10, 10});
  Input::FeedMouseButton(0, false, {10, 10});
  Frame();
  ASSERT_EQ(Input::pointers().size(), 1u);
  // The mouse has the id -1, which keeps it apart from finger 0 below. Press and release fed in
  // one frame both survive on the same pointer.
  EXPECT_EQ(Input::pointers()[0].id, -1);
  EXPECT_TRUE(Input::pointers()[0].pressed && Input::pointers()[0].released);
  Input::FeedTouch(0, TouchPhase::Began, {50, 50});
  Frame();
  ASSERT_EQ(Input::pointers().size(), 1u);
  EXPECT_EQ(Input::pointers()[0].id, 0);
  EXPECT_TRUE(Input::pointers()[0].pressed);
}

TEST_F(InputFixture, AxesUnknownNamesLogOnce) {
  std::vector<std::string> errors;
  Log::SetSink([&](LogLevel l, std::string_view s) {
    if (l == LogLevel::Error) errors.emplace_back(s);
  });
  EXPECT_EQ(Input::GetAxis("Sideways"), 0);
  EXPECT_EQ(Input::GetAxis("Sideways"), 0);
  EXPECT_FALSE(Input::GetKey("hyperspace"));
  // The sink holds a reference to the local vector, so it has to be removed before the test ends.
  // The two errors are one for "Sideways", asked twice, and one for "hyperspace".
  Log::SetSink(nullptr);
  EXPECT_EQ(errors.size(), 2u);
  Input::FeedKey(KeyCode::A, true);
  Input::FeedKey(KeyCode::LeftArrow, true);
  Input::FeedMouseWheel({0, 2});
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1);  // two keys, one direction
  // Two wheel notches at a tenth each give 0.2.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
  Input::SetMoveOverride({1, 0.5f});
  // The override adds to the keys: -1 from the held keys plus 1 gives 0, and 0 plus 0.5 gives 0.5
  // on the vertical axis. It shows at once, without a new frame.
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.5f);
}

TEST_F(InputFixture, ScriptHoldsKeysAndDirectionsForTheirTimeAndFeedsLook) {
  InputScript::HoldKey(KeyCode::W, 0.5f);
  InputScript::HoldMove({1, 0}, 0.25f);
  InputScript::SetLookDelta({30, -10}, 2);
  int held = 0, moving = 0;
  float look = 0;
  // Sixty frames make one second, longer than either hold, so the counts also prove the release:
  // 0.5 s is 30 frames and 0.25 s is 15. The look delta lasts 2 frames at 30 * 0.1, which sums to
  // 6.
  for (int i = 0; i < 60; ++i) {
    Frame();
    held += Input::GetKey(KeyCode::W) ? 1 : 0;
    moving += Input::GetAxis("Horizontal") > 0 ? 1 : 0;
    look += Input::GetAxis("Mouse X");
  }
  EXPECT_EQ(held, 30);
  EXPECT_EQ(moving, 15);
  EXPECT_FLOAT_EQ(look, 6);
  EXPECT_FALSE(InputScript::busy());
}

TEST_F(InputFixture, ScriptedDragMovesAFingerInEvenSteps) {
  InputScript::Drag({0, 0}, {90, 30}, 3);
  std::vector<TouchPhase> phases;
  std::vector<float> xs;
  for (int i = 0; i < 6; ++i) {
    Frame();
    // Frames without a finger are skipped, as GetTouch(0) would hand back a default touch. The
    // drag fills five of the six frames: Began at 0, three moves of 30, and Ended at 90.
    if (Input::touchCount() == 0) continue;
    phases.push_back(Input::GetTouch(0).phase);
    xs.push_back(Input::GetTouch(0).position.x);
  }
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved,
                                             TouchPhase::Moved, TouchPhase::Ended}));
  EXPECT_EQ(xs, (std::vector<float>{0, 30, 60, 90, 90}));
  // The mouse form drives button 0.
  InputScript::useTouch = false;
  InputScript::ClickAt({5, 5});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The flag is static, so it is set back to keep later tests on touch.
  InputScript::useTouch = true;
}
