#include <gtest/gtest.h>

#include "CoreTestSupport.h"

using namespace eng;
using namespace coretest;

namespace {

// An interface that is not a component (the game's IAUTO_DROP and IActions are such).
struct ITool {
  virtual ~ITool() = default;
  virtual int Power() const = 0;
};
struct Hammer : Component, ITool {
  int power;
  explicit Hammer(int p = 1) : power(p) {}
  int Power() const override { return power; }
};
struct Saw : Component {};
struct Drill : Component {};
struct Rope : Component {};
struct Tape : Component {};

// Asks for another type from its destructor, once the object is going.
struct AsksWhenGone : Component {
  bool* sawHammer;
  explicit AsksWhenGone(bool* s) : sawHammer(s) {}
  ~AsksWhenGone() override { *sawHammer = gameObject()->GetComponent<Hammer>() != nullptr; }
};

using ComponentLookupTest = CoreFixture;

TEST_F(ComponentLookupTest, AnswersFollowEveryChangeOfTheComponentList) {
  GameObject* go = GameObject::Create("Box");
  // Asked before it exists (a remembered miss), then added.
  EXPECT_EQ(go->GetComponent<Hammer>(), nullptr);
  EXPECT_EQ(go->GetComponent<ITool>(), nullptr);
  Hammer* first = go->AddComponent<Hammer>(1);
  EXPECT_EQ(go->GetComponent<Hammer>(), first);
  ASSERT_EQ(go->GetComponent<ITool>(), static_cast<ITool*>(first));
  EXPECT_EQ(go->GetComponent<ITool>()->Power(), 1);

  // A second of the same type is not the answer while the first is there.
  Hammer* second = go->AddComponent<Hammer>(2);
  EXPECT_EQ(go->GetComponent<Hammer>(), first);

  // Destroyed at the end of the frame: still found until then, then the second is.
  GameObject::Destroy(first);
  EXPECT_EQ(go->GetComponent<Hammer>(), first);
  Frames(1);
  EXPECT_EQ(go->GetComponent<Hammer>(), second);
  EXPECT_EQ(go->GetComponent<ITool>()->Power(), 2);

  // Destroyed at once.
  GameObject::DestroyImmediate(second);
  EXPECT_EQ(go->GetComponent<Hammer>(), nullptr);
  EXPECT_EQ(go->GetComponent<ITool>(), nullptr);
}

TEST_F(ComponentLookupTest, ManyTypesAskedInTurnAllGetTheirOwnAnswer) {
  GameObject* go = GameObject::Create("Bench");
  Saw* saw = go->AddComponent<Saw>();
  Drill* drill = go->AddComponent<Drill>();
  Rope* rope = go->AddComponent<Rope>();
  Hammer* hammer = go->AddComponent<Hammer>(3);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(go->GetComponent<Saw>(), saw);
    EXPECT_EQ(go->GetComponent<Tape>(), nullptr);
    EXPECT_EQ(go->GetComponent<Drill>(), drill);
    EXPECT_EQ(go->GetComponent<ITool>(), static_cast<ITool*>(hammer));
    EXPECT_EQ(go->GetComponent<Rope>(), rope);
    EXPECT_EQ(go->GetComponent<Hammer>(), hammer);
    EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
    EXPECT_EQ(go->GetComponent<Component>(), go->transform());
  }
  // An answer is per object.
  GameObject* other = GameObject::Create("Other");
  EXPECT_EQ(other->GetComponent<Saw>(), nullptr);
  EXPECT_EQ(go->GetComponent<Saw>(), saw);
}

TEST_F(ComponentLookupTest, AComponentGoingWithItsObjectNoLongerFindsThoseGoneBefore) {
  bool sawHammer = true;
  GameObject* go = GameObject::Create("Crate");
  go->AddComponent<AsksWhenGone>(&sawHammer);
  go->AddComponent<Hammer>();  // destroyed first: components go in reverse order
  ASSERT_NE(go->GetComponent<Hammer>(), nullptr);
  GameObject::DestroyImmediate(go);
  Frames(1);
  EXPECT_FALSE(sawHammer);
}

}  // namespace
