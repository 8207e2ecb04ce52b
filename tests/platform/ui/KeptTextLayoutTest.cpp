// A text keeps its drawn layout (and its best-fit size) between frames: whatever changes what it
// shows must lay it out again. Each case draws a text, changes one thing, draws again and
// compares with a text made fresh with the changed settings, which has nothing kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/AllocationCount.h"
#include "platform/localization/Localization.h"
#include "platform/localization/Localize.h"
#include "platform/render/Font.h"
#include "platform/render/UiDrawList.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using namespace uitest;
namespace fs = std::filesystem;

// Where a label's glyph quads land on the screen, and their colours.
struct Drawn {
  std::vector<Vector2> corners;
  std::vector<uint32_t> colours;
  // Glyph height of the tallest quad: follows the size drawn.
  float tallest = 0;
};

bool Same(const Drawn& a, const Drawn& b) {
  if (a.corners.size() != b.corners.size()) return false;
  for (size_t i = 0; i < a.corners.size(); ++i)
    if (std::fabs(a.corners[i].x - b.corners[i].x) > 1e-3f || std::fabs(a.corners[i].y - b.corners[i].y) > 1e-3f)
      return false;
  return a.colours == b.colours;
}

// The settings a case starts from: a best-fit task label as the game's level canvas has them.
struct Label {
  std::string text = "Collect the trash";
  Vector2 size{300, 40};
};

class KeptTextLayoutTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    if (!Font::Default()->valid()) GTEST_SKIP() << "no font file (fonts-dejavu-core) on this machine";
    Screen::SetResolution(1280, 720);
  }

  // A stretching holder (so a case can resize the label through its parent) with the label.
  Text* Make(const Label& l = {}) {
    GameObject* holder = MakeRect("Holder", canvas, {0, 0}, l.size);
    GameObject* go = MakeRect("Label", holder, {0, 0}, {0, 0});
    RT(go)->SetAnchorMin({0, 0});
    RT(go)->SetAnchorMax({1, 1});
    Text* t = go->AddComponent<Text>();
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 10;
    t->resizeTextMaxSize = 40;
    t->alignment = TextAnchor::MiddleCenter;
    t->SetText(l.text);
    return t;
  }

  static Drawn Draw() {
    UiDrawList screen, world;
    CanvasRenderer::Build(screen, world);
    Drawn d;
    for (size_t i = 0; i + 3 < screen.vertices.size(); i += 4) {
      for (int k = 0; k < 4; ++k) {
        const UiVertex& v = screen.vertices[i + k];
        d.corners.push_back({v.x, v.y});
        d.colours.push_back(uint32_t(v.r) | uint32_t(v.g) << 8 | uint32_t(v.b) << 16 | uint32_t(v.a) << 24);
      }
      d.tallest = std::max(d.tallest, screen.vertices[i + 1].y - screen.vertices[i].y);
    }
    return d;
  }

  // What a text made now with `change` applied draws, the kept one hidden meanwhile.
  Drawn Fresh(Text* kept, const std::function<void(Text*)>& change) {
    GameObject* keptHolder = kept->transform()->parent()->gameObject();
    keptHolder->SetActive(false);
    Text* twin = Make();
    change(twin);
    Drawn d = Draw();
    GameObject::DestroyImmediate(twin->transform()->parent()->gameObject());
    keptHolder->SetActive(true);
    return d;
  }
};

struct Change {
  const char* name;
  std::function<void(Text*)> apply;
  const char* startText = "Collect the trash";
};

RectTransform* Holder(Text* t) { return static_cast<RectTransform*>(t->transform()->parent()); }

TEST_F(KeptTextLayoutTest, EveryChangeToWhatTheTextShowsIsDrawnOnTheNextFrame) {
  const char* wrapped = "Collect the trash in the dustbin and the bottles in the crate";
  const char* marked = "<color=red>Trash</color> bin";
  const Change changes[] = {
      {"longer text", [](Text* t) { t->SetText("1- Collect Trash In The Dustbin and every bottle on the floor"); }},
      {"text set twice, ending longer",
       [](Text* t) {
         t->SetText("x");
         t->SetText("Collect the trash, then the bottles");
       }},
      {"rectangle narrowed through its parent", [](Text* t) { Holder(t)->SetSizeDelta({140, 40}); }},
      {"rectangle made taller", [](Text* t) { Holder(t)->SetSizeDelta({300, 90}); }},
      {"largest size lowered (field written directly)", [](Text* t) { t->resizeTextMaxSize = 16; }},
      {"smallest size raised past the fit", [](Text* t) { t->resizeTextMinSize = 36; }},
      {"best fit turned off", [](Text* t) { t->resizeTextForBestFit = false; }},
      {"font size of a text without best fit",
       [](Text* t) {
         t->resizeTextForBestFit = false;
         t->fontSize = 25;
       }},
      {"bold", [](Text* t) { t->fontStyle = FontStyle::Bold; }},
      {"no wrapping", [](Text* t) { t->horizontalOverflow = HorizontalWrapMode::Overflow; }, wrapped},
      {"alignment (field written directly)", [](Text* t) { t->alignment = TextAnchor::UpperLeft; }},
      {"line spacing of wrapped lines", [](Text* t) { t->lineSpacing = 1.6f; }, wrapped},
      {"lines no longer cut to the height",
       [](Text* t) {
         t->resizeTextForBestFit = false;
         t->fontSize = 20;
         t->verticalOverflow = VerticalWrapMode::Overflow;
       },
       wrapped},
      {"markup no longer read", [](Text* t) { t->supportRichText = false; }, marked},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    Label start;
    start.text = c.startText;
    Text* t = Make(start);
    Drawn before = Draw();
    Draw();  // a second frame with nothing changed
    c.apply(t);
    Drawn after = Draw();
    Drawn fresh = Fresh(t, [&](Text* twin) {
      twin->SetText(c.startText);
      c.apply(twin);
    });
    EXPECT_FALSE(Same(before, fresh)) << "the change must show, or the case proves nothing";
    EXPECT_TRUE(Same(after, fresh)) << "drawn " << after.corners.size() / 4 << " glyphs, tallest " << after.tallest
                                    << "; fresh " << fresh.corners.size() / 4 << " glyphs, tallest " << fresh.tallest;
    GameObject::DestroyImmediate(Holder(t)->gameObject());
  }
}

// The direction of the change, from the drawn glyphs alone (not from the layout code).
TEST_F(KeptTextLayoutTest, ABestFitLabelShrinksAndGrowsWithItsRectangle) {
  Text* t = Make();
  const float wide = Draw().tallest;
  Holder(t)->SetSizeDelta({120, 40});
  const float narrow = Draw().tallest;
  Holder(t)->SetSizeDelta({300, 40});
  const float again = Draw().tallest;
  EXPECT_LT(narrow, wide * 0.7f);
  EXPECT_FLOAT_EQ(again, wide);
}

// A screen of another size changes the canvas's scale, so the glyphs are rasterised at
// another density: the fit is measured again at the new one.
TEST_F(KeptTextLayoutTest, AnotherCanvasScaleIsFittedAgain) {
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1280, 720};
  Text* t = Make();
  Drawn big = Draw();
  Screen::SetResolution(640, 360);
  Frames(1);
  Drawn small = Draw();
  EXPECT_TRUE(Same(small, Fresh(t, [](Text*) {})));
  EXPECT_LT(small.tallest, 0.7f * big.tallest);
}

// A label that follows the language through its Localize component.
class KeptTextLanguageTest : public KeptTextLayoutTest {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vostrel-kepttext-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    DataFolder::SetOverride(dir.string());
    Localization::ResetMain();
    KeptTextLayoutTest::SetUp();
  }
  void TearDown() override {
    KeptTextLayoutTest::TearDown();
    Localization::ResetMain();
    DataFolder::SetOverride("");
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(KeptTextLanguageTest, ALanguageSwitchRefitsTheLabel) {
  Localization& loc = Localization::Main();
  ASSERT_TRUE(loc.AddTerm("Collect the trash", "en", "Collect the trash"));
  ASSERT_TRUE(loc.AddTerm("Collect the trash", "ru", "Соберите весь мусор в мусорное ведро на кухне"));
  loc.SetCurrentLanguage("English");
  Text* t = Make();
  GameObject::SuspendLifecycle();
  t->gameObject()->AddComponent<Localize>()->term = "Collect the trash";
  GameObject::ResumeLifecycle(t->gameObject());
  Drawn english = Draw();
  loc.SetCurrentLanguage("Russian");
  Drawn russian = Draw();
  Drawn fresh = Fresh(t, [](Text* twin) { twin->SetText("Соберите весь мусор в мусорное ведро на кухне"); });
  EXPECT_TRUE(Same(russian, fresh));
  EXPECT_LT(russian.tallest, english.tallest);
  loc.SetCurrentLanguage("English");
  EXPECT_TRUE(Same(Draw(), english));
}

// Markup is not measured: a best-fit label with colour tags fits like its plain text.
TEST_F(KeptTextLayoutTest, MarkupDoesNotShrinkABestFitLabel) {
  Label plain{"Trash in the bin", {200, 40}};
  Text* rich = Make({"<color=#ff0000>Trash</color> in the <color=green>bin</color>", {200, 40}});
  const float withTags = Draw().tallest;
  GameObject::DestroyImmediate(Holder(rich)->gameObject());
  Make(plain);
  EXPECT_FLOAT_EQ(withTags, Draw().tallest);
}

// Once drawn, a label with markup and a fading colour draws without touching the heap: the
// markup is read when the text changes, not every frame, while the colour still follows.
TEST_F(KeptTextLayoutTest, AWarmRichLabelDrawsWithoutAllocatingAndFollowsItsColour) {
  Text* t = Make({"<color=red>Trash</color> in the bin", {300, 40}});
  UiDrawList screen, world;
  for (int i = 0; i < 3; ++i) CanvasRenderer::Build(screen, world);
  const int64_t before = AllocationCount::Total();
  for (int i = 0; i < 20; ++i) {
    t->canvasAlpha = 1 - 0.04f * static_cast<float>(i);
    CanvasRenderer::Build(screen, world);
  }
  EXPECT_EQ(AllocationCount::Total() - before, 0);
  ASSERT_FALSE(screen.vertices.empty());
  // The red span keeps its colour and fades with the text; the rest is the text's white.
  const UiVertex& first = screen.vertices.front();
  const UiVertex& last = screen.vertices.back();
  EXPECT_EQ(first.r, 255);
  EXPECT_EQ(first.g, 0);
  EXPECT_EQ(last.g, 255);
  EXPECT_NEAR(first.a, 255 * 0.24f, 1.5f);
  EXPECT_NEAR(last.a, 255 * 0.24f, 1.5f);
}

}  // namespace
