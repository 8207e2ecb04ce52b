// The game's analytics pass-through with the real services layer behind it: before any
// analytics component it fails quietly ("No Analytics"), once one existed it logs even after the
// component's object is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/sdk/firebase/FirebaseAnalytics.h"
#include "services/VelaAnalytics.h"
#include "tests/game/support/GameTestSupport.h"

TEST(AnalyticsForwarder, FailsQuietlyBeforeAnyAnalyticsAndServesAfterItsObjectIsGone) {
  gametest::FreshEngine("analytics_forwarder");
  std::vector<std::string> lines;
  eng::Log::SetSink([&](eng::LogLevel, std::string_view s) { lines.emplace_back(s); });
  eng::SceneManager::CreateEmptyScene("Level");
  auto* gm = eng::GameObject::Create("GameManager")->AddComponent<GameManager>();
  ASSERT_FALSE(VelaAnalytics::EverSet());  // a process of its own

  gm->Analytics("Early Event");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "No Analytics"), 1);
  EXPECT_TRUE(eng::sdk::FirebaseAnalytics::Pending(10).empty());

  eng::GameObject* a = eng::GameObject::Create("Analytics");
  a->AddComponent<VelaAnalytics>();
  gm->Analytics("Level3Skiped");
  eng::GameObject::DestroyImmediate(a);
  gm->Analytics("House_1 Task Started");
  std::vector<std::string> names;
  for (auto& e : eng::sdk::FirebaseAnalytics::Pending(10)) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Level3Skiped", "House_1_Task_Started"}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "No Analytics"), 1);
  eng::Log::SetSink(nullptr);
  eng::Engine::Shutdown();
}
