// The timeline player: tracks evaluated at the director's time, signals when the time passes
// them (also across a jump), camera shots through the brain and the camera given back after.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/timeline/PlayableDirector.h"
#include "platform/timeline/VirtualCamera.h"
#include "platform/timeline/VirtualCameraBrain.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.f / 60;

// The scene has a camera with a brain, a shot at x 5 with field of view 40, and a prop that a 4
// second timeline moves and switches off. Clip times are start and end: the shot holds from 1 to 3
// s, the activation from 0 to 2 s.
struct Director : ::testing::Test {
  GameObject* camObj = nullptr;
  GameObject* shot = nullptr;
  GameObject* prop = nullptr;
  PlayableDirector* d = nullptr;
  std::vector<double> signals;

  void SetUp() override {
    Engine::Shutdown();
    Time::timeScale = 1;
    camObj = GameObject::Create("Camera");
    // This height and the field of view of 60 are what the first test expects back once the shot
    // is over, so they must differ from the shot's own values.
    camObj->transform()->SetLocalPosition({0, 1.6f, 0});
    camObj->AddComponent<Camera>()->fieldOfView = 60;
    camObj->AddComponent<VirtualCameraBrain>();
    shot = GameObject::Create("Shot");
    shot->transform()->SetPosition({5, 2, -3});
    shot->AddComponent<VirtualCamera>()->fieldOfView = 40;
    prop = GameObject::Create("Prop");
    GameObject* go = GameObject::Create("Cutscene");
    d = go->AddComponent<PlayableDirector>();
    TimelineAsset& t = d->playableAsset;
    t.duration = 4;
    TimelineTrack cam;
    cam.type = TimelineTrackType::Camera;
    cam.streamName = "Camera";
    cam.clips.push_back({1, 3, Ref<GameObject>(shot)});
    TimelineTrack act;
    act.type = TimelineTrackType::Activation;
    act.target = prop;
    act.clips.push_back({0, 2, {}});
    TimelineTrack anim;
    anim.type = TimelineTrackType::Animation;
    anim.target = prop;
    anim.keys.push_back({0, {0, 0, 0}, Quaternion::identity()});
    anim.keys.push_back({2, {4, 0, 0}, Quaternion::identity()});
    TimelineTrack sig;
    sig.type = TimelineTrackType::Signal;
    for (double at : {0.5, 2.5, 3.5}) {
      TimelineSignal s;
      s.time = at;
      // The listener stores its own time, so the vector shows both the order of the signals and
      // any repeat. The time is captured by value because the loop variable is gone when the
      // signal fires.
      s.event.AddListener([this, at] { signals.push_back(at); });
      sig.signals.push_back(std::move(s));
    }
    t.tracks = {cam, act, anim, sig};
    // The outputs are read after the tracks are assigned, and the one to bind is found by the
    // track's stream name, not by the object called Camera.
    for (const PlayableBinding& out : d->outputs())
      if (out.streamName == "Camera") d->SetGenericBinding(out, camObj->GetComponent<VirtualCameraBrain>());
  }
  void TearDown() override { Engine::Shutdown(); }
  void Run(double seconds) {
    // Adding a half rounds to the nearest frame; plain truncation could lose one when the division
    // lands just under a whole number. Run(0.05) steps 3 frames.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) Engine::Step(kFrame);
  }
};

TEST_F(Director, TracksFollowTheTimeAndTheCameraComesBackAfterTheShot) {
  d->Play();
  // One frame over half a second, so the 0.5 s mark is behind. The prop then stands near 4 * 0.5 /
  // 2 = 1, and the extra frame adds only about 0.03.
  Run(0.5 + kFrame);
  EXPECT_TRUE(prop->activeSelf());
  EXPECT_NEAR(prop->transform()->localPosition().x, 1, 0.05);  // a quarter of the way at 0.5 s
  EXPECT_NEAR(camObj->transform()->position().x, 0, 1e-4);     // no shot before 1 s
  Run(1.0);
  EXPECT_NEAR(camObj->transform()->position().x, 5, 1e-4);
  EXPECT_FLOAT_EQ(camObj->GetComponent<Camera>()->fieldOfView, 40);
  Run(1.0);
  EXPECT_FALSE(prop->activeSelf()) << "the activation clip ended at 2 s";
  Run(1.0);  // shot over at 3 s
  EXPECT_NEAR(camObj->transform()->localPosition().y, 1.6f, 1e-4);
  EXPECT_FLOAT_EQ(camObj->GetComponent<Camera>()->fieldOfView, 60);
  Run(1.0);
  EXPECT_EQ(d->state(), PlayState::Paused);
  EXPECT_EQ(signals, (std::vector<double>{0.5, 2.5, 3.5}));
}

TEST_F(Director, AJumpPastSignalsRunsThemOnceAndStoppingEndsTheShot) {
  int stopped = 0;
  d->stopped.AddListener([&] { ++stopped; });
  d->Play();
  Run(1.5);
  ASSERT_NEAR(camObj->transform()->position().x, 5, 1e-4);
  // From about 1.5 s to 3.9 s, which passes the signals at 2.5 and 3.5 and the end of the shot at
  // 3.
  d->time = d->duration() - 0.1;  // a skip
  Run(0.05);
  EXPECT_EQ(signals, (std::vector<double>{0.5, 2.5, 3.5}));
  EXPECT_NEAR(camObj->transform()->position().x, 0, 1e-4);
  EXPECT_EQ(stopped, 0);
  // The 3 frames before reached about 3.95 s, still short of the end; these 6 go past 4 s, so
  // stopped fires here and not at the jump.
  Run(0.1);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(signals.size(), 3u);
}

}  // namespace
