// The Demo scene from assets/, and tweens set up by scene data.
#include <gtest/gtest.h>

#include "platform/data/Registry.h"

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneManager.h"
#include "platform/data/JsonSceneSource.h"
#include "platform/data/SceneBuilder.h"
#include "platform/tween/DemoSpinner.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenAnimation.h"
#include "tests/platform/tween/TweenTestSupport.h"

using namespace eng;

namespace {

struct DemoFixture : ::testing::Test {
  std::vector<std::string> errors;
  void SetUp() override {
    Engine::Shutdown();
    Log::SetSink([this](LogLevel l, std::string_view s) {
      if (l == LogLevel::Error) errors.emplace_back(s);
    });
    data::InstallSceneSource(VOSTREL_ASSETS);
  }
  void TearDown() override {
    Engine::Shutdown();
    Log::SetSink(nullptr);
    SceneManager::SetSource(nullptr);
  }
  std::string Errors() const {
    std::string s;
    for (auto& e : errors) s += e + "\n";
    return s;
  }
};

using tweentest::Frames;

}  // namespace

TEST_F(DemoFixture, DemoSceneLoadsCleanAndItsRoutinesAndTweensRun) {
  errors.clear();  // the build list and layer files are not this test's business
  ASSERT_TRUE(SceneManager::LoadScene("Demo"));
  Frames(1);
  ASSERT_TRUE(data::LastLoadErrors().empty()) << data::LastLoadErrors().front();
  GameObject* spinnerGo = GameObject::Find("Demo/Spinner");
  ASSERT_NE(spinnerGo, nullptr);
  auto* spinner = spinnerGo->GetComponent<DemoSpinner>();
  ASSERT_NE(spinner, nullptr);
  Vector3 start = spinnerGo->transform()->localPosition();
  Quaternion rot = spinnerGo->transform()->localRotation();
  EXPECT_EQ(GameObject::Find("Hidden"), nullptr);

  Frames(60);
  EXPECT_NEAR(spinnerGo->transform()->localPosition().y, start.y + 0.25f, 0.01f);  // top of the bob
  Frames(60);
  EXPECT_EQ(spinner->turns, 1);  // 200 degrees a second for two seconds
  EXPECT_GE(spinner->pulses, 3);
  EXPECT_GT(Quaternion::Angle(spinnerGo->transform()->localRotation(), rot), 1.0f);
  EXPECT_TRUE(Tween::IsTweening(spinnerGo->transform()));
  EXPECT_TRUE(Tween::IsTweening("Demo_Pulse"));
  EXPECT_GE(Routines::Count(), 2u);  // the two active spinners
  EXPECT_TRUE(errors.empty()) << Errors();

  // Loading another scene ends the demo's routines and tweens with their objects.
  GameObject* pulsing = GameObject::Find("Pulsing");
  ASSERT_NE(pulsing, nullptr);
  Ref<Transform> pulsingT(pulsing->transform());
  SceneManager::LoadScene("Demo");
  Frames(2);
  EXPECT_FALSE(pulsingT);
  EXPECT_LE(Tween::ActiveCount(), 4u);  // only the new copy's tweens
}

TEST_F(DemoFixture, TweenAnimationPlaysAndRestartsById) {
  SceneManager::CreateEmptyScene("Test");
  GameObject* icon = GameObject::Create("Icon");
  icon->SetActive(false);
  auto* anim = icon->AddComponent<TweenAnimation>();
  anim->id = "AppOpen_Icon";
  anim->animationType = TweenAnimationType::Scale;
  anim->endValue = {2, 2, 2};
  anim->duration = 0.25f;
  anim->ease = Ease::Linear;
  icon->SetActive(true);
  Frames(20);
  EXPECT_FLOAT_EQ(icon->transform()->localScale().x, 2);
  EXPECT_FALSE(Tween::IsTweening("AppOpen_Icon"));  // completed, kept
  EXPECT_EQ(Tween::Restart("AppOpen_Icon"), 1);
  EXPECT_FLOAT_EQ(icon->transform()->localScale().x, 1);
  Frames(8);
  EXPECT_NEAR(icon->transform()->localScale().x, 1.5f, 0.05f);
  anim->Kill();
  EXPECT_FALSE(Tween::IsTweening(icon->transform()));
  anim->Restart();  // killed: made again, from where it stands now
  EXPECT_TRUE(Tween::IsTweening("AppOpen_Icon"));
  Frames(20);
  EXPECT_FLOAT_EQ(icon->transform()->localScale().x, 2);

  // Scene-data names of the enums.
  auto* reg = data::Registry::Find("TweenAnimation");
  ASSERT_NE(reg, nullptr);
}
