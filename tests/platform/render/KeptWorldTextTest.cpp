// World text keeps its layout between frames: whatever changes what it shows must lay it out
// again, and what only moves or tints it must still show. Each case draws a text, changes one
// thing, draws again and compares with a text made fresh with the change, which has nothing kept.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/AllocationCount.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Font.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/TextMesh.h"
#include "platform/render/UiDrawList.h"

using namespace eng;

namespace {

class KeptWorldText : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    if (!Font::Default()->valid()) GTEST_SKIP() << "no font file (fonts-dejavu-core) on this machine";
  }
  void TearDown() override { Engine::Shutdown(); }

  // A floating reward as the game spawns them: two lines, so spacing and alignment show.
  static TextMesh* Make() {
    GameObject* go = GameObject::Create("Reward");
    go->transform()->SetPosition({1, 2, 3});
    auto* t = go->AddComponent<TextMesh>();
    t->text = "+42\nclean!";
    t->fontSize = 12;
    t->color = Color(1, 0.8f, 0.2f, 1);
    return t;
  }

  std::vector<UiVertex> Draw() {
    builder_.BuildWorldText(out_);
    return out_.vertices;
  }

  FrameBuilder builder_;
  UiDrawList out_;
};

bool Same(const std::vector<UiVertex>& a, const std::vector<UiVertex>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::fabs(a[i].x - b[i].x) > 1e-5f || std::fabs(a[i].y - b[i].y) > 1e-5f || std::fabs(a[i].z - b[i].z) > 1e-5f ||
        std::fabs(a[i].u - b[i].u) > 1e-6f || std::fabs(a[i].v - b[i].v) > 1e-6f || a[i].r != b[i].r ||
        a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a)
      return false;
  }
  return true;
}

TEST_F(KeptWorldText, EveryChangeToAWarmTextShowsAsOnAFreshOne) {
  struct Case {
    const char* name;
    std::function<void(TextMesh*)> change;
  };
  const Case cases[] = {
      {"text", [](TextMesh* t) { t->text = "+47\nclean!"; }},
      {"text of the same length, last character", [](TextMesh* t) { t->text = "+42\nclean?"; }},
      {"text shortened", [](TextMesh* t) { t->text = "+42"; }},
      {"font size", [](TextMesh* t) { t->fontSize = 30; }},
      {"font size back to the default", [](TextMesh* t) { t->fontSize = 0; }},
      {"line spacing", [](TextMesh* t) { t->lineSpacing = 1.6f; }},
      {"alignment", [](TextMesh* t) { t->alignment = TextAlignment::Left; }},
      {"font", [](TextMesh* t) { t->font = Font::DefaultStyled(true, false); }},
      {"character size", [](TextMesh* t) { t->characterSize = 2.5f; }},
      {"anchor", [](TextMesh* t) { t->anchor = TextAnchor::LowerRight; }},
      {"colour", [](TextMesh* t) { t->color = Color(0.2f, 1, 0.4f, 0.5f); }},
      {"moved", [](TextMesh* t) { t->transform()->SetPosition({-2, 0.5f, 1}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextMesh* warm = Make();
    const std::vector<UiVertex> before = Draw();
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(Same(Draw(), before));  // drawn again unchanged: the same
    c.change(warm);
    const std::vector<UiVertex> changed = Draw();
    EXPECT_FALSE(Same(changed, before)) << "the change does not show at all";
    GameObject::DestroyImmediate(warm->gameObject());
    TextMesh* fresh = Make();
    c.change(fresh);
    EXPECT_TRUE(Same(Draw(), changed)) << "the warm text does not draw as a fresh one";
    GameObject::DestroyImmediate(fresh->gameObject());
  }
}

// A pop-up fading out over its last second, as FloatingText does it: the kept layout is drawn
// with a new colour every frame and nothing is allocated.
TEST_F(KeptWorldText, AFadingPopUpDrawsWithoutAllocating) {
  TextMesh* t = Make();
  Draw();
  Draw();
  const int64_t before = AllocationCount::Total();
  for (int frame = 0; frame < 60; ++frame) {
    t->color.a = 1 - static_cast<float>(frame) / 60;
    builder_.BuildWorldText(out_);
  }
  EXPECT_EQ(AllocationCount::Total() - before, 0);
  EXPECT_FALSE(out_.vertices.empty());
}

}  // namespace
