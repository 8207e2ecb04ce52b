// The band board played with a finger through the scenario runner, and the ambient motions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "game/flow/CameraRotation.h"
#include "game/flow/Floating.h"
#include "game/support/GameTestSupport.h"
#include "game/support/RunScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace {

// Plays the band board with scripted drags and clicks, reads card, slot and mute state back
// through the script's expect lines, and then measures two ambient motions on objects made in
// code. The fixture gives each board test a fresh engine with the Board scene loaded, and Play
// passes the script text to the one runner. A nonzero result stops the test and prints the
// runner's FailureText. The ambient test does not use the fixture, so it starts and shuts down the
// engine itself.
struct Board : ::testing::Test {
  ScenarioRunner runner;

  void SetUp() override {
    gametest::FreshEngine("board");
    runner.SetOutput([](const std::string&) {});
    ASSERT_TRUE(gametest::LoadScene("Board"));
  }
  void TearDown() override { eng::Engine::Shutdown(); }
  // A script that fails to load is reported with its error text, but EXPECT_TRUE does not stop
  // here, so RunScript is still called; it is the caller's ASSERT_EQ on the result that ends the
  // test.
  int Play(const std::string& script) {
    std::string err;
    EXPECT_TRUE(runner.LoadText(script, "board.txt", err)) << err;
    return gametest::RunScript(runner, 60 * 60);
  }
};

// Slot names count from 1 but the board.slots index counts from 0, so Slot1 is read as
// board.slots.0. The drummer has to land first, because the bassist's drop tests an occupied slot.
// The string pieces join into one text, so each command needs its own \n or it would run into the
// next.
TEST_F(Board, ADropFillsTheSlotASecondDropOnItBouncesBack) {
  ASSERT_EQ(Play("wait 0.2\n"
                 "drag Board/Cards/Drummer Board/Slots/Slot1\n"
                 "expect board.slots.0.card Drummer\n"
                 "expect board.slots.0.playing true\n"
                 "expect board.slots.0.clip loop_drums\n"
                 "expect board.slots.0.animation Anim_Drummer\n"
                 "expect board.slots.0.panel true\n"
                 "expect board.cards.0.shown false\n"
                 "expect board.filled Slot1\n"
                 // Slot1 holds the drummer: the bassist goes back where it started, still free.
                 "drag Board/Cards/Bassist Board/Slots/Slot1\n"
                 "expect board.slots.0.card Drummer\n"
                 "expect board.cards.1.shown true\n"
                 "expect board.cards.1.canDrag true\n"
                 "expect board.cards.1.atStart true\n"
                 // A drop beside every slot returns the card as well.
                 "drag Board/Cards/Singer Board/Title\n"
                 "expect board.cards.2.atStart true\n"
                 "expect board.cards.2.canDrag true\n"),
            0)
      << runner.FailureText();
}

// Muted state of slots 1, 2, 3 through the script: false, false, true after the drops; true,
// false, true after solo on slot 2, and the same after a second solo there. Solo on the muted slot
// 1 then gives false, false, true: it clears that slot's own mute and leaves slot 2 playing. Mute
// on slot 1 also stops its animator, seen as speed 0.
TEST_F(Board, SoloMutesTheOthersAgainDoesNothingAndOnAMutedSlotOnlyUnmutesIt) {
  // Slots 1 and 2 start unmuted; slot 3 keeps the default and starts muted.
  ASSERT_EQ(Play("wait 0.2\n"
                 "drag Board/Cards/Drummer Board/Slots/Slot1\n"
                 "drag Board/Cards/Bassist Board/Slots/Slot2\n"
                 "drag Board/Cards/Singer Board/Slots/Slot3\n"
                 "expect board.slots.2.muted true\n"
                 "expect board.slots.0.muted false\n"
                 "click Board/Slots/Slot2/Panel/Solo\n"
                 "expect board.slots.0.muted true\n"
                 "expect board.slots.1.muted false\n"
                 "expect board.slots.2.muted true\n"
                 "click Board/Slots/Slot2/Panel/Solo\n"
                 "expect board.slots.0.muted true\n"
                 "expect board.slots.1.muted false\n"
                 "click Board/Slots/Slot1/Panel/Solo\n"
                 "expect board.slots.0.muted false\n"
                 "expect board.slots.1.muted false\n"
                 "expect board.slots.2.muted true\n"
                 "click Board/Slots/Slot1/Panel/Mute\n"
                 "expect board.slots.0.muted true\n"
                 "expect @Board/Slots/Slot1:Animator.speed 0\n"),
            0)
      << runner.FailureText();
}

// The filled list follows the order of the drops, not the slot numbers: Slot2 is filled first and
// so stands at index 0. Keys is board.cards.3. The last drag goes to a different slot, which shows
// that the returned card really can be used again and not only that its canDrag flag is set.
TEST_F(Board, EmptyingASlotGivesTheCardBackAndTakesTheSlotOffTheList) {
  ASSERT_EQ(Play("wait 0.2\n"
                 "drag Board/Cards/Keys Board/Slots/Slot2\n"
                 "drag Board/Cards/Drummer Board/Slots/Slot1\n"
                 "expect board.filled.0 Slot2\n"
                 "expect board.filled.1 Slot1\n"
                 "click Board/Slots/Slot2/Panel/Empty\n"
                 "expect board.slots.1.card null\n"
                 "expect board.slots.1.playing false\n"
                 "expect board.slots.1.clip null\n"
                 "expect board.slots.1.panel false\n"
                 "expect board.slots.1.animation Anim_EmptySlot\n"
                 "expect board.cards.3.shown true\n"
                 "expect board.cards.3.canDrag true\n"
                 "expect board.cards.3.atStart true\n"
                 "expect-not board.filled Slot2\n"
                 "expect board.filled Slot1\n"
                 // The card can be dragged in again.
                 "drag Board/Cards/Keys Board/Slots/Slot3\n"
                 "expect board.slots.2.card Keys\n"),
            0)
      << runner.FailureText();
}

TEST(Ambient, FloatingRisesOneUnitASecondAfterACatchUpAndRotationTurnsAtItsRate) {
  gametest::FreshEngine("ambient");
  ASSERT_TRUE(gametest::LoadScene("Demo"));
  eng::GameObject* balloon = eng::GameObject::Create("Balloon");
  balloon->transform()->SetPosition({1, 2, 3});
  balloon->AddComponent<Floating>()->PositionDirection = {0, 1, 0};
  eng::GameObject* spinner = eng::GameObject::Create("Spinner");
  spinner->AddComponent<CameraRotation>();  // default: 5 degrees a second about y
  gametest::Frames(30);                     // the catch-up: half the way each frame
  // The baseline is taken only after the catch-up has died down; measured from the start, the
  // first frames would pull the rate away from 1.
  double y0 = balloon->transform()->position().y, t0 = eng::Time::timeD;
  float yaw0 = spinner->transform()->eulerAngles().y;
  gametest::Seconds(2);
  // Dividing by the time that really passed keeps the result right even if the run overshoots 2
  // seconds by part of a frame.
  double rate = (balloon->transform()->position().y - y0) / (eng::Time::timeD - t0);
  EXPECT_NEAR(rate, 1.0, 0.01);
  EXPECT_NEAR(balloon->transform()->position().x, 1, 1e-4);
  // 5 degrees a second for 2 seconds is 10 degrees. The tolerance of 0.2 equals 0.04 seconds of
  // turning, and the angle stays far below 360, so a plain subtraction is enough.
  EXPECT_NEAR(spinner->transform()->eulerAngles().y - yaw0, 10, 0.2);
  eng::Engine::Shutdown();
}

}  // namespace
