/*
 * Runs tweens frame by frame through the engine and compares the values they write with numbers
 * worked out by hand from duration, delay and ease. The ease curves and paths are checked directly
 * first, without an engine. The other tests share a fixture with one moving object, and use a
 * small component with a float when a tween needs a getter and a setter. Time passes only through
 * engine steps of a sixtieth of a second, so a 0.5 s tween takes 30 frames; many tests step a
 * frame or more beyond the end to leave room for rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/tween/Tween.h"
#include "tests/platform/tween/TweenTestSupport.h"

using namespace eng;

namespace {

using tweentest::Frames;
using tweentest::kFrame;

::testing::AssertionResult Near(Vector3 a, Vector3 b, float eps = 1e-3f) {
  // The tolerance is a distance, so it covers the three axes together. A NaN in either vector
  // makes the comparison false and fails the check.
  if (Vector3::Distance(a, b) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

// A float owned by a component, as an image's fill amount or a group's opacity would be.
struct Gauge : Component {
  float fill = 0;
  // Counts setter calls, which shows that a tween really ran before its owner was destroyed.
  int writes = 0;
};

struct TweenFixture : ::testing::Test {
  GameObject* go = nullptr;
  Transform* t = nullptr;
  void SetUp() override {
    // Shutting down before as well as after keeps tweens and objects of an earlier test out of
    // this one.
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    go = GameObject::Create("Mover");
    t = go->transform();
  }
  void TearDown() override { Engine::Shutdown(); }
  TweenHandle FillTo(Gauge* g, float to, float duration) {
    // The component is passed as the target, so a tween can be killed or looked up by it. The
    // lambdas keep only the raw pointer, and the tween's life therefore has to end with the
    // component.
    return Tween::To(
        g, [g] { return g->fill; },
        [g](float v) {
          g->fill = v;
          ++g->writes;
        },
        to, duration);
  }
};

}  // namespace

TEST(Ease, EveryCurveRunsFromZeroToOneAndNamesRoundTrip) {
  // The loop takes InOutBounce as the last enum value; a curve added behind it would not be
  // covered.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(EaseName(e));
    EXPECT_FLOAT_EQ(EaseValue(e, 0), 0);
    EXPECT_FLOAT_EQ(EaseValue(e, 1), 1);
    // Between the ends a curve may leave the range 0 to 1, so only a finite value is asked for
    // here.
    EXPECT_TRUE(std::isfinite(EaseValue(e, 0.37f)));
    Ease back;
    ASSERT_TRUE(EaseFromName(EaseName(e), back));
    EXPECT_EQ(back, e);
  }
  // OutQuad is 1 - (1 - 0.5)^2 = 0.75, InQuad is 0.5^2 = 0.25, and the first half of InOutQuad is
  // 2 * 0.25^2 = 0.125.
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InOutQuad, 0.25f), 0.125f);
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);  // overshoots
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
  Ease e;
  EXPECT_FALSE(EaseFromName("Wobbly", e));
}

TEST(TweenPathTest, BothKindsPassThroughEveryPointAndEndOnTheLast) {
  const std::vector<Vector3> pts{{1, 0, 0}, {1, 2, 0}, {4, 2, 3}};
  for (PathType type : {PathType::Linear, PathType::CatmullRom}) {
    SCOPED_TRACE(type == PathType::Linear ? "linear" : "catmull-rom");
    TweenPath p;
    // The start is given apart from the points, so three points make three segments.
    p.Build({0, 0, 0}, pts.data(), 3, type, 10);
    EXPECT_TRUE(Near(p.Evaluate(0), {0, 0, 0}));
    EXPECT_TRUE(Near(p.Evaluate(1), pts.back()));
    for (Vector3 w : pts) {
      bool found = false;
      // The points are looked for among the samples, because the fraction at which Evaluate
      // reaches one depends on the lengths of the segments.
      for (Vector3 s : p.samples()) found |= Vector3::Distance(s, w) < 1e-5f;
      EXPECT_TRUE(found);
    }
    // The linear path keeps the start and the three points, 4 in all; the curve has 3 segments of
    // 10 samples plus the start, 31.
    EXPECT_EQ(p.samples().size(), type == PathType::Linear ? 4u : 31u);  // 10 per curved segment
  }
  // Linear paths go at constant speed: half the time, half the length.
  TweenPath p;
  const Vector3 two[] = {{3, 0, 0}, {3, 1, 0}};  // lengths 3 and 1
  p.Build({0, 0, 0}, two, 2, PathType::Linear, 10);
  EXPECT_FLOAT_EQ(p.length(), 4);
  EXPECT_TRUE(Near(p.Evaluate(0.5f), {2, 0, 0}));
  // 0.875 of length 4 is 3.5: the whole first segment and half of the second.
  EXPECT_TRUE(Near(p.Evaluate(0.875f), {3, 0.5f, 0}));
  // A curve through points off the straight line bulges: it is longer than the chords.
  TweenPath c;
  c.Build({0, 0, 0}, pts.data(), 3, PathType::CatmullRom, 10);
  TweenPath l;
  l.Build({0, 0, 0}, pts.data(), 3, PathType::Linear, 10);
  EXPECT_GT(c.length(), l.length());
  // Degenerate input: no points, or all in one place.
  TweenPath e;
  e.Build({1, 1, 1}, nullptr, 0, PathType::CatmullRom, 10);
  EXPECT_TRUE(Near(e.Evaluate(0.5f), {1, 1, 1}));
  // The length is zero, so a fraction of it says nothing about position. The result must still be
  // the point itself and not NaN.
  const Vector3 same[] = {{1, 1, 1}, {1, 1, 1}};
  e.Build({1, 1, 1}, same, 2, PathType::CatmullRom, 10);
  EXPECT_TRUE(Near(e.Evaluate(0.3f), {1, 1, 1}));
}

TEST_F(TweenFixture, PathTweensReachTheirEndPointsInWorldAndLocalSpace) {
  GameObject* parent = GameObject::Create("Parent");
  // The offset sets world and local positions apart, so a path that ends in the wrong space misses
  // its last point by 10.
  parent->transform()->SetPosition({10, 0, 0});
  t->SetParent(parent->transform(), false);
  const std::vector<Vector3> pts{{0, 1, 0}, {2, 1, 0}, {2, 3, 1}};
  struct Case {
    bool local;
    PathType type;
  };
  for (Case c : {Case{true, PathType::CatmullRom}, Case{true, PathType::Linear}, Case{false, PathType::Linear},
                 Case{false, PathType::CatmullRom}}) {
    SCOPED_TRACE(std::string(c.local ? "local " : "world ") + (c.type == PathType::Linear ? "linear" : "curve"));
    t->SetLocalPosition({0, 0, 0});
    bool done = false;
    TweenHandle h = c.local ? Tween::LocalPath(t, pts, 0.45f, c.type, 10) : Tween::Path(t, pts, 0.35f, c.type, 10);
    h.SetEase(Ease::Linear).OnComplete([&] { done = true; });
    // The durations of 0.45 s and 0.35 s are 27 and 21 frames: both tweens are still running after
    // 10 and both are over after 30.
    Frames(10);
    EXPECT_FALSE(done);
    Vector3 mid = c.local ? t->localPosition() : t->position();
    EXPECT_FALSE(Near(mid, {0, 0, 0}));
    Frames(20);
    EXPECT_TRUE(done);
    if (c.local)
      EXPECT_TRUE(Near(t->localPosition(), pts.back()));
    else
      EXPECT_TRUE(Near(t->position(), pts.back()));
  }
}

TEST_F(TweenFixture, DelayWaitsAndStartValuesAreReadWhenTheTweenStarts) {
  t->SetLocalPosition({0, 0, 0});
  Tween::LocalMove(t, {10, 0, 0}, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
  Frames(15);  // 0.25 s into the delay; someone else moves it meanwhile
  EXPECT_TRUE(Near(t->localPosition(), {0, 0, 0}));
  t->SetLocalPosition({4, 0, 0});
  // The delay ends after 30 frames in all, and the start is read then as 4. Half of the way to 10
  // is 7; one frame is worth 0.1, which the tolerance of 0.15 allows for.
  Frames(15);  // delay over
  Frames(30);  // half of the tween
  EXPECT_TRUE(Near(t->localPosition(), {7, 0, 0}, 0.15f));  // halfway from 4, not from 0
  Frames(31);
  EXPECT_TRUE(Near(t->localPosition(), {10, 0, 0}));
}

TEST_F(TweenFixture, DefaultEaseIsOutQuadAndLinearIsLinear) {
  auto* a = go->AddComponent<Gauge>();
  auto* b = go->AddComponent<Gauge>();
  FillTo(a, 1, 1.0f);
  FillTo(b, 1, 1.0f).SetEase(Ease::Linear);
  // Halfway through a second OutQuad has reached 0.75 and linear 0.5, so the two gauges tell the
  // eases apart. At both ends they would agree.
  Frames(30);
  EXPECT_NEAR(a->fill, 0.75f, 0.02f);
  EXPECT_NEAR(b->fill, 0.5f, 0.02f);
  Frames(31);
  EXPECT_FLOAT_EQ(a->fill, 1);
  EXPECT_FLOAT_EQ(b->fill, 1);
}

TEST_F(TweenFixture, KillAllStopsWhereTheyAreWithoutCompleting) {
  auto* g = go->AddComponent<Gauge>();
  int completions = 0;
  FillTo(g, 1, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  Tween::LocalMove(t, {5, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
  Tween::DelayedCall(nullptr, 0.5f, [&] { ++completions; });
  Frames(15);
  float fillAt = g->fill;
  Vector3 posAt = t->localPosition();
  // The delayed call counts as a tween too, which makes three.
  EXPECT_EQ(Tween::KillAll(), 3);
  // Long enough for all three to have finished, had any survived the kill.
  Frames(90);
  EXPECT_EQ(completions, 0);
  EXPECT_FLOAT_EQ(g->fill, fillAt);
  EXPECT_TRUE(Near(t->localPosition(), posAt));
  EXPECT_FALSE(Tween::IsTweening(g));
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenFixture, KillByIdOrTargetAndKillWithCompleteJumpsToTheEnd) {
  auto* g = go->AddComponent<Gauge>();
  int completions = 0;
  Tween::LocalMove(t, {5, 0, 0}, 1.0f).SetId("move");
  TweenHandle fill = FillTo(g, 1, 1.0f).OnComplete([&] { ++completions; });
  Frames(5);
  // Kill returns how many tweens it ended, so the same id gives 0 the second time.
  EXPECT_EQ(Tween::Kill("move"), 1);
  EXPECT_EQ(Tween::Kill("move"), 0);
  // With the second argument true the end value is written and the completion runs inside the
  // call, before the next frame.
  EXPECT_EQ(Tween::Kill(g, true), 1);
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(g->fill, 1);
  EXPECT_FALSE(fill.IsActive());
  fill.SetDelay(3).Kill();  // an ended handle is inert
  Frames(5);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenFixture, TweenOnADestroyedTargetEndsQuietly) {
  auto* g = go->AddComponent<Gauge>();
  int completions = 0;
  GameObject* other = GameObject::Create("Other");
  Tween::LocalMove(other->transform(), {5, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
  Tween::ShakeRotation(other->transform(), 0.5f, 10.0f, 3, 0);
  // The lambdas hold a raw pointer: they must not run once the owner is gone.
  FillTo(g, 1, 0.5f).OnComplete([&] { ++completions; });
  // Still in its delay when the target goes, so waiting tweens are covered as well as running
  // ones. The delay would be over within the frames stepped below.
  Tween::Float(g, 0, 1, 0.5f, [&](float) { ++completions; }).SetDelay(1);
  Frames(5);
  int writes = g->writes;
  EXPECT_GT(writes, 0);
  // One tween target goes with its whole object, the other as a single component.
  GameObject::Destroy(other);
  GameObject::DestroyImmediate(g);
  Frames(60);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(Tween::ActiveCount(), 0u);
  EXPECT_FALSE(Tween::IsTweening(g));
}

TEST_F(TweenFixture, UnscaledTweenAdvancesAtTimeScaleZero) {
  auto* scaled = go->AddComponent<Gauge>();
  auto* real = go->AddComponent<Gauge>();
  FillTo(scaled, 1, 0.5f);
  bool done = false;
  // Delay and tween together take 45 frames, fewer than the 50 stepped, so this finishes only if
  // the delay ignores the time scale too.
  FillTo(real, 1, 0.5f).SetEase(Ease::Linear).SetUnscaled().SetDelay(0.25f).OnComplete([&] { done = true; });
  Time::timeScale = 0;
  Frames(50);
  EXPECT_FLOAT_EQ(scaled->fill, 0);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(real->fill, 1);
  EXPECT_TRUE(Tween::IsTweening(scaled));  // waiting for time to move again
  Time::timeScale = 1;
  Frames(31);
  EXPECT_FLOAT_EQ(scaled->fill, 1);
}

TEST_F(TweenFixture, IsTweeningCoversWaitingAndRunningOnly) {
  EXPECT_FALSE(Tween::IsTweening(t));
  TweenHandle h = Tween::Scale(t, {1, 1, 1}, 0.25f).From(Vector3{1, 0, 1}).SetDelay(0.5f);
  EXPECT_TRUE(Tween::IsTweening(t));  // waiting
  EXPECT_TRUE(h.IsActive());
  EXPECT_FALSE(h.IsPlaying());
  // The delay is 30 frames and the tween 15, so frame 35 falls inside the run and frame 55 is past
  // its end.
  Frames(35);
  EXPECT_TRUE(h.IsPlaying());
  EXPECT_TRUE(Tween::IsTweening(t));
  EXPECT_FALSE(Tween::IsTweening(go));  // the target is the transform, not its object
  Frames(20);
  EXPECT_FALSE(Tween::IsTweening(t));
  EXPECT_TRUE(Near(t->localScale(), {1, 1, 1}));
}

// The information panel's unfold: from a flat scale, then a delayed fold made in the callback.
TEST_F(TweenFixture, ChainedTweenFromACompletionStartsOnTheNextFrame) {
  t->SetLocalScale({0, 0, 0});
  bool folded = false;
  Tween::Scale(t, {1, 1, 1}, 0.25f).From(Vector3{1, 0, 1}).OnComplete([&] {
    Tween::Scale(t, {0, 0, 0}, 0.25f).SetDelay(3).OnComplete([&] { folded = true; });
  });
  // One frame is a fifteenth of the tween, where OutQuad gives y about 0.13. Starting from the
  // current scale of 0 would have left x just as low, instead of at 1.
  Engine::Step(kFrame);
  EXPECT_NEAR(t->localScale().x, 1, 1e-5f);  // the from value is applied from the start
  EXPECT_LT(t->localScale().y, 0.3f);
  Frames(16);
  EXPECT_TRUE(Near(t->localScale(), {1, 1, 1}));
  EXPECT_TRUE(Tween::IsTweening(t));  // the fold waits
  // The fold's delay alone takes 180 frames and the fold 15 more, so it cannot be finished yet;
  // the next 20 frames carry it past the end.
  Frames(180);
  EXPECT_FALSE(folded);
  Frames(20);
  EXPECT_TRUE(folded);
  EXPECT_TRUE(Near(t->localScale(), {0, 0, 0}));
}

TEST_F(TweenFixture, RestartByIdPlaysKeptTweensAgainFromTheirStart) {
  auto* g = go->AddComponent<Gauge>();
  int completions = 0;
  // Without SetAutoKill(false) the tween would be gone on completion and Restart would find
  // nothing. While it is kept but complete, IsTweening says false.
  FillTo(g, 1, 0.5f).SetEase(Ease::Linear).SetId("AppOpen_Icon").SetAutoKill(false).OnComplete([&] { ++completions; });
  Frames(40);
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(g->fill, 1);
  EXPECT_FALSE(Tween::IsTweening("AppOpen_Icon"));
  EXPECT_EQ(Tween::Restart("AppOpen_Icon"), 1);
  EXPECT_FLOAT_EQ(g->fill, 0);  // rewound to the start it read the first time
  EXPECT_TRUE(Tween::IsTweening("AppOpen_Icon"));
  Frames(15);
  EXPECT_NEAR(g->fill, 0.5f, 0.02f);
  EXPECT_EQ(Tween::Restart("AppOpen_Icon"), 1);  // while running: from the start again
  Frames(15);
  EXPECT_NEAR(g->fill, 0.5f, 0.02f);
  Frames(20);
  // Two completions for three starts: the run that was restarted halfway never reached its end.
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(Tween::Restart("Nobody"), 0);
  // An auto-killed tween is gone once complete: nothing to restart.
  FillTo(g, 0, 0.1f).SetId("once");
  Frames(10);
  EXPECT_EQ(Tween::Restart("once"), 0);
}

// Two tweens of one value: the one made later wins, whichever pool slots they got.
TEST_F(TweenFixture, LaterTweenOfTheSameValueWins) {
  // Each lasts less than one frame, so two frames are enough to finish them and free their slots.
  for (int i = 0; i < 5; ++i) Tween::Float(nullptr, 0, 1, 0.01f, nullptr);
  Frames(2);  // leaves free slots behind, handed out last-freed first
  // Both tweens run for the same 30 frames and write the same position, so the order in which they
  // are updated decides where the object ends.
  Tween::LocalMove(t, {5, 0, 0}, 0.5f);
  Tween::LocalMove(t, {-5, 0, 0}, 0.5f);
  Frames(40);
  EXPECT_TRUE(Near(t->localPosition(), {-5, 0, 0}));
}

TEST_F(TweenFixture, LocalRotateTakesTheShortestWay) {
  t->SetLocalRotation(Quaternion::Euler(0, 10, 0));
  Tween::LocalRotate(t, {0, 350, 0}, 1.0f).SetEase(Ease::Linear);
  Frames(30);
  // Halfway from 10 to 350 the short way is 0, not 180.
  EXPECT_LT(Quaternion::Angle(t->localRotation(), Quaternion::identity()), 0.5f);
  Frames(31);
  EXPECT_LT(Quaternion::Angle(t->localRotation(), Quaternion::Euler(0, 350, 0)), 0.01f);

  Quaternion q = Quaternion::AngleAxis(90, {1, 0, 0});
  // This one sets the world rotation from a quaternion; 0.2 s is 12 frames, one fewer than
  // stepped.
  Tween::RotateQuaternion(t, q, 0.2f);
  Frames(13);
  EXPECT_LT(Quaternion::Angle(t->rotation(), q), 0.01f);
}

TEST_F(TweenFixture, ShakeAndPunchSwingAndComeBackToRest) {
  // A fixed seed makes the swing the same on every run, so the angle bounds below cannot fail by
  // chance.
  Random::InitState(7);
  Quaternion rest = Quaternion::Euler(5, 20, 0);
  t->SetLocalRotation(rest);
  float maxAngle = 0;
  Tween::ShakeRotation(t, 0.24f, 10.0f, 3, 0);
  // The shake takes 14.4 frames, so the sixteenth is past its end and must show the rest pose.
  for (int i = 0; i < 16; ++i) {
    Engine::Step(kFrame);
    maxAngle = std::max(maxAngle, Quaternion::Angle(t->localRotation(), rest));
  }
  EXPECT_GT(maxAngle, 2.0f);
  EXPECT_LT(maxAngle, 20.0f);
  EXPECT_LT(Quaternion::Angle(t->localRotation(), rest), 0.01f);
  EXPECT_FALSE(Tween::IsTweening(t));

  t->SetLocalScale({1, 1, 1});
  // The starting values lie outside the expected range, so the first frame replaces both.
  float maxScale = 0, minScale = 2;
  Tween::PunchScale(t, {0.5f, 0.5f, 0.5f}, 0.5f, 10, 1);
  for (int i = 0; i < 32; ++i) {
    Engine::Step(kFrame);
    maxScale = std::max(maxScale, t->localScale().x);
    minScale = std::min(minScale, t->localScale().x);
  }
  EXPECT_GT(maxScale, 1.3f);
  EXPECT_LT(minScale, 0.9f);  // swings back past the rest
  EXPECT_TRUE(Near(t->localScale(), {1, 1, 1}));
}

// Two trash landings close together: the camera must end where it was before the first shake,
// however far into the first one the second began.
TEST_F(TweenFixture, OverlappingShakesComeBackToThePoseBeforeTheFirst) {
  Quaternion rest = Quaternion::Euler(5, 20, 0);
  // Each gap is shorter than the shake's 14.4 frames, so the second one starts while the first
  // still has the object off its rest.
  for (int gapFrames : {1, 3, 6, 9, 12}) {
    SCOPED_TRACE(gapFrames);
    // Seeding again for each gap gives the same first shake, and only the moment of the second one
    // differs.
    Random::InitState(7);
    t->SetLocalRotation(rest);
    Tween::ShakeRotation(t, 0.24f, 10.0f, 3, 0.0f, true);
    Frames(gapFrames);
    float offAtSecond = Quaternion::Angle(t->localRotation(), rest);
    Tween::ShakeRotation(t, 0.24f, 10.0f, 3, 0.0f, true);
    float maxAngle = 0;
    for (int i = 0; i < 30; ++i) {
      Engine::Step(kFrame);
      maxAngle = std::max(maxAngle, Quaternion::Angle(t->localRotation(), rest));
    }
    EXPECT_GT(offAtSecond + maxAngle, 1.0f);  // the second shake did start off rest, and shook
    EXPECT_LT(Quaternion::Angle(t->localRotation(), rest), 0.01f);
    EXPECT_FALSE(Tween::IsTweening(t));
  }
  // The same for position shakes; a shake after the last one ended rests where the object is.
  t->SetLocalPosition({1, 2, 3});
  Tween::ShakePosition(t, 0.3f, {0.5f, 0.5f, 0.5f}, 10, 90);
  Frames(5);
  Tween::ShakePosition(t, 0.3f, {0.5f, 0.5f, 0.5f}, 10, 90);
  Frames(30);
  EXPECT_TRUE(Near(t->localPosition(), {1, 2, 3}));
  // No shake is running now, so the new one must take this position as its rest. A remembered one
  // would pull the object back to 1, 2, 3.
  t->SetLocalPosition({4, 0, 0});
  Tween::ShakePosition(t, 0.3f, {0.5f, 0.5f, 0.5f}, 10, 90);
  Frames(30);
  EXPECT_TRUE(Near(t->localPosition(), {4, 0, 0}));
}

TEST_F(TweenFixture, ShakeRepeatsForTheSameSeed) {
  auto run = [&] {
    // Seed and position are both set again, since either would change the trace.
    Random::InitState(42);
    t->SetLocalPosition({0, 0, 0});
    Tween::ShakePosition(t, 0.5f, {1, 1, 1}, 10, 90);
    std::vector<Vector3> trace;
    for (int i = 0; i < 20; ++i) {
      Engine::Step(kFrame);
      trace.push_back(t->localPosition());
    }
    // The shake lasts 30 frames and only 20 were stepped; left alive, it would go on into the
    // second run and disturb it.
    Tween::KillAll();
    return trace;
  };
  EXPECT_EQ(run(), run());
}

TEST_F(TweenFixture, RelativeFromLoopsAndFloatValues) {
  t->SetLocalPosition({1, 2, 3});
  // Relative makes the value an offset: x goes from 1 to 0.5. Only x is tweened, so y and z must
  // stay as they are.
  Tween::LocalMoveX(t, -0.5f, 0.15f).SetRelative();
  Frames(10);
  EXPECT_TRUE(Near(t->localPosition(), {0.5f, 2, 3}));

  auto* g = go->AddComponent<Gauge>();
  bool done = false;
  FillTo(g, 1, 0.25f).SetLoops(2, LoopType::Yoyo).SetEase(Ease::Linear).OnComplete([&] { done = true; });
  // Each loop takes 15 frames, so the yoyo is near its peak here and back at 0 after 30. The
  // completion belongs to the last loop.
  Frames(15);
  EXPECT_NEAR(g->fill, 1, 0.05f);
  Frames(16);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(g->fill, 0);  // a yoyo with an even count ends where it began

  int ticks = 0;
  TweenHandle forever = Tween::Float(nullptr, 0, 1, 0.1f, [&](float) { ++ticks; }).SetLoops(-1);
  Frames(60);
  // The setter runs once a frame, also on the frames where one of the ten loops ends and the next
  // begins.
  EXPECT_EQ(ticks, 60);
  EXPECT_TRUE(forever.IsActive());
  // Endless loops never complete, so this tween has to be killed by hand.
  forever.Kill();

  std::vector<float> seen;
  Tween::Float(nullptr, 10, 20, 0.5f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  Frames(31);
  ASSERT_FALSE(seen.empty());
  // The first call comes after one step, a thirtieth of the way, so it gives about 10.33 and not
  // the start value 10.
  EXPECT_NEAR(seen.front(), 10 + 10 * (1.0f / 30), 0.01f);
  EXPECT_FLOAT_EQ(seen.back(), 20);
}

// The fill gauge: its completion deactivates its object, whose teardown kills every tween,
// the completing one included.
TEST_F(TweenFixture, KillAllFromInsideACompletionIsSafe) {
  struct Filler : Component {
    float fill = 0;
    int picked = 0;
    void OnDisable() override {
      fill = 0;
      Tween::KillAll();
    }
  };
  GameObject* gauge = GameObject::Create("Gauge");
  auto* f = gauge->AddComponent<Filler>();
  GameObject* other = GameObject::Create("Other");
  bool otherDone = false;
  Tween::LocalMove(other->transform(), {9, 0, 0}, 2.0f).OnComplete([&] { otherDone = true; });
  Tween::To(f, [f] { return f->fill; }, [f](float v) { f->fill = v; }, 1, 1.0f)
      .SetEase(Ease::Linear)
      .OnComplete([f] {
        ++f->picked;
        // Deactivating runs OnDisable at once, so KillAll is called while this tween is still
        // inside its own completion.
        f->gameObject()->SetActive(false);
      });
  Frames(70);
  EXPECT_EQ(f->picked, 1);
  EXPECT_FALSE(gauge->activeSelf());
  // OnDisable set this to 0; a last write by the killed tween would show as another value.
  EXPECT_FLOAT_EQ(f->fill, 0);
  Frames(100);
  EXPECT_FALSE(otherDone);  // stopped where it was
  // Killed after about a second of two, where OutQuad has covered three quarters: x is near 6.75,
  // clearly between start and end.
  EXPECT_GT(other->transform()->localPosition().x, 1);
  EXPECT_LT(other->transform()->localPosition().x, 9);
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenFixture, MissingTargetsAndBadNumbersAreHarmless) {
  TweenHandle h = Tween::Move(nullptr, {1, 1, 1}, 1);
  EXPECT_FALSE(h.IsActive());
  // Setters on a handle without a tween do nothing, so a chain needs no check for a missing
  // target, and its completion must not run.
  h.SetDelay(1).SetEase(Ease::InBack).OnComplete([] { FAIL(); });
  // A negative duration and a NaN delay must not keep the tween waiting for ever: it still has to
  // reach its end value.
  Tween::LocalMove(t, {1, 0, 0}, -3).SetDelay(NAN);
  Transform* other = GameObject::Create("Other")->transform();
  // An empty path has nowhere to go, so the object stays at its start, and the tween ends all the
  // same.
  Tween::LocalPath(other, {}, 0.2f, PathType::CatmullRom, 0);
  Frames(20);
  EXPECT_TRUE(Near(t->localPosition(), {1, 0, 0}));
  EXPECT_TRUE(Near(other->localPosition(), {0, 0, 0}));
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenFixture, ShutdownClearsEveryTween) {
  int calls = 0;
  Tween::Float(nullptr, 0, 1, 1, [&](float) { ++calls; });
  Tween::DelayedCall(nullptr, 0.1f, [&] { ++calls; });
  // One tween is due to run and one is waiting. No frame has been stepped yet, so a single call
  // later would mean that one of them outlived the shutdown.
  Engine::Shutdown();
  // A new scene lets the frames below run in a working engine, where a leftover tween would show
  // itself.
  SceneManager::CreateEmptyScene("Again");
  Frames(30);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}
