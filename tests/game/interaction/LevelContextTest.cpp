// The level context: the unlock, the information prompt, the pass-throughs, the floating text
// and the reward effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "LevelFixture.h"
#include "game/flow/FacadeCalls.h"
#include "game/flow/FloatingText.h"
#include "game/interaction/Enum_Main.h"
#include "platform/core/Find.h"
#include "platform/data/AssetDatabase.h"
#include "platform/render/TextMesh.h"
#include "platform/storage/SettingsStore.h"
#include "platform/tween/Tween.h"

namespace leveltest {
namespace {

using gametest::Frames;
using gametest::Seconds;

// [SECTION] unlock

struct UnlockCase {
  int mails, unlocked;  // -1: key absent
  // Expected UnlockedMails after the first call, and again after the second.
  int after;
};

struct Unlock : LevelFixture, ::testing::WithParamInterface<UnlockCase> {};

// The count goes up by one only when the mail played equals the unlocked count. With 1 and 1 it
// becomes 2; the second call then compares 1 with 2 and changes nothing, so finishing a level
// twice cannot unlock two mails.
TEST_P(Unlock, RaisesOnlyFromTheNewestMail) {
  const UnlockCase& c = GetParam();
  if (c.mails >= 0) SettingsStore::SetInt("Mails", c.mails);
  if (c.unlocked >= 0) SettingsStore::SetInt("UnlockedMails", c.unlocked);
  ui->UnlockLevel();
  EXPECT_TRUE(ui->completePanel->activeSelf());
  EXPECT_EQ(SettingsStore::GetInt("UnlockedMails"), c.after);
  ui->UnlockLevel();  // a second call in the same level (skip after completion)
  EXPECT_EQ(SettingsStore::GetInt("UnlockedMails"), c.after);
}

INSTANTIATE_TEST_SUITE_P(LevelContext, Unlock,
                         ::testing::Values(UnlockCase{1, 1, 2}, UnlockCase{0, 1, 1},
                                           UnlockCase{-1, -1, 1}, UnlockCase{2, 3, 3}));

// [SECTION] prompt

using LevelContext = LevelFixture;

TEST_F(LevelContext, APromptRunsThreeAndAHalfSecondsAndIgnoresRequestsMeanwhile) {
  Frames(1);
  Transform* panel = ui->infoPanel.Get();
  ui->ShowPrompt("Pick Dustbin First");
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  // The prompt unfolds along y only: it starts at height 0 and has reached full size 0.3 s later.
  EXPECT_EQ(panel->localScale(), (Vector3{1, 0, 1}));
  EXPECT_EQ(ui->infoText->text(), "Pick Dustbin First");
  Seconds(0.3);
  EXPECT_EQ(panel->localScale(), (Vector3{1, 1, 1}));

  Seconds(0.7);  // 1 s in
  // A request during a showing is dropped, not queued, and does not lengthen the showing: the
  // panel is still gone at 3.6 s, and "Tasks" appears only when asked for again.
  ui->ShowPrompt("Tasks");
  EXPECT_EQ(ui->infoText->text(), "Pick Dustbin First");

  Seconds(2.6);  // 3.6 s in: folded and hidden
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  // No tween may be left on the panel, or it would go on changing the scale of the next prompt.
  EXPECT_FALSE(Tween::IsTweening(panel));
  ui->ShowPrompt("Tasks");
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(ui->infoText->text(), "Tasks");
}

TEST_F(LevelContext, ThePromptIsTranslated) {
  Localization::Main().SetCurrentLanguage("German");
  ui->ShowPrompt("Pick Dustbin First");
  EXPECT_EQ(ui->infoText->text(), Localization::Main().Translate("Pick Dustbin First"));
  // Guards the check above, which would also hold if both sides were still the English text.
  EXPECT_NE(ui->infoText->text(), "Pick Dustbin First");
}

// [SECTION] pass-throughs

// A build or run without the ads layer is not an error: one information line per call kind.
TEST_F(LevelContext, PassThroughsWithoutAdsOrAnalyticsLogAndReturn) {
  gametest::LogCapture log;
  std::vector<std::pair<LogLevel, std::string>> lines;
  Log::SetSink([&](LogLevel l, std::string_view t) { lines.emplace_back(l, std::string(t)); });
  // Three rounds, yet each ads line may appear once: the notice is given per kind of call, not per
  // call.
  for (int i = 0; i < 3; ++i) {
    gm->ShowAds();
    gm->ShowRewardedAds();
    gm->Analytics("House_1 Task Started");
  }
  auto count = [&](const std::string& part) {
    return std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.second.find(part) != std::string::npos; });
  };
  EXPECT_EQ(count("ShowAds skipped: no ads facade instance"), 1);
  EXPECT_EQ(count("ShowRewardedAds skipped: no ads facade instance"), 1);
  EXPECT_GE(count("No Analytics"), 1);
  for (auto& [level, text] : lines) EXPECT_NE(level, LogLevel::Error) << text;

  // A facade that is there and fails is an error, every time.
  FacadeCalls::Backend failing;
  // The exception must not reach the caller. It ends as an error line made of the call's name and
  // the exception's text.
  failing.showAdsWithADLoading = [](float, bool) { throw std::runtime_error("network down"); };
  FacadeCalls::SetBackend(failing);
  lines.clear();
  gm->ShowAds();
  gm->ShowAds();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (std::pair<LogLevel, std::string>{LogLevel::Error, "ShowAds failed: network down"}));
  // Puts the empty backend back, since the backend is shared and would go on throwing in later
  // tests.
  FacadeCalls::SetBackend({});
  gm->TimeScale(0.5f);
  EXPECT_EQ(Time::timeScale, 0.5f);
  // The time scale is global; left at 0.5 it would slow the timing of whatever runs next.
  gm->TimeScale(1);
}

// Unlike DataManager, which keeps its first live instance and searches the scenes for another,
// this one is replaced by each newcomer and becomes null when that one is destroyed, even though
// gm still exists.
TEST_F(LevelContext, TheLastManagerCreatedIsTheInstance) {
  EXPECT_EQ(GameManager::Instance(), gm);
  GameObject* second = GameObject::Create("SecondManagers");
  auto* gm2 = second->AddComponent<GameManager>();
  EXPECT_EQ(GameManager::Instance(), gm2);
  GameObject::DestroyImmediate(second);
  EXPECT_EQ(GameManager::Instance(), nullptr) << "nothing re-registers the older one";
}

// [SECTION] floating text and the reward effect

TEST_F(LevelContext, AFadingFloatingTextStaysOpaqueThenFadesToNothingAndGoes) {
  GameObject* go = GameObject::Create("Float");
  // The TextMesh goes on first, because FloatingText picks up the mesh on its own object when it
  // is added.
  auto* mesh = go->AddComponent<TextMesh>();
  auto* ft = go->AddComponent<FloatingText>();
  ft->LifeTime = 3;
  ft->FadeEnd = true;
  // The alpha of 0.2 is there to be overridden: the mesh shows this colour with the text's own
  // alpha, which begins at 1.
  ft->TextColor = Color(1, 0, 0, 0.2f);
  ASSERT_EQ(ft->textMesh.Get(), mesh);
  // Turns false once the object is destroyed. After that ft and mesh dangle, so only ref may be
  // looked at.
  Ref<GameObject> ref(go);
  Frames(1);  // started: its clock runs from here
  // Steps to t seconds after the text's own start. Working from the current time on every call
  // keeps frame rounding from adding up over the steps.
  auto until = [ft](double t) { Seconds(ft->timeTemp + t - Time::timeD); };
  until(1.98);
  EXPECT_FLOAT_EQ(ft->alpha, 1);
  EXPECT_EQ(mesh->color, Color(1, 0, 0, 1));
  until(2.5);
  // The fade fills the last second of the life: with LifeTime 3, an age of 2.5 s leaves 3 - 2.5 =
  // 0.5, and 2.985 s leaves about 0.015.
  EXPECT_NEAR(ft->alpha, 0.5f, 0.02f);
  until(2.985);
  ASSERT_TRUE(ref);
  EXPECT_NEAR(ft->alpha, 0.0f, 0.02f);
  until(3.02);
  EXPECT_FALSE(ref) << "destroyed at the end of its life";
}

TEST_F(LevelContext, SetTextWithoutATextMeshDoesNothing) {
  auto* ft = GameObject::Create("Float")->AddComponent<FloatingText>();
  ft->SetText("+12");
  EXPECT_EQ(ft->textMesh.Get(), nullptr);
}

TEST_F(LevelContext, TheRewardEffectSpawnsPlusANumberAtTheHitPoint) {
  pp->Generate_Effect();  // no template: nothing
  EXPECT_TRUE(eng::FindObjectsOfType<FloatingText>().empty());

  pp->textFloat = AssetDatabase::Main().LoadTemplate("FloatingText");
  ASSERT_NE(pp->textFloat, nullptr);
  GameObject* g = Garbage("G", {0, 0.15f, 2});
  Frames(2);
  // Aims at the garbage so that hitInfo[0] holds the point where the effect must appear.
  LookAt(g);
  pp->Generate_Effect();
  auto texts = eng::FindObjectsOfType<FloatingText>();
  ASSERT_EQ(texts.size(), 1u);
  FloatingText* ft = texts[0];
  EXPECT_NEAR(Vector3::Distance(ft->transform()->position(), pp->hitInfo[0].point), 0, 1e-4);
  const std::string& t = ft->textMesh->text;
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], '+');
  // Skips the plus sign. The number varies from call to call, so only its range, 5 to 99, is
  // checked.
  int n = std::stoi(t.substr(1));
  EXPECT_GE(n, 5);
  EXPECT_LE(n, 99);
}

TEST_F(LevelContext, EnumMainWiresTheFirstButtonToTheCurrentBodysOwnWiring) {
  TrashBin* bin = Dustbin({0, 0, 2});
  Frames(2);
  LookAt(bin->transform()->position() + Vector3{0, 0.2f, 0});
  ASSERT_EQ(pp->curBody.Get(), bin->GetComponent<Rigidbody>());
  auto* em = managers->AddComponent<Enum_Main>();
  // With the aim off the bin, the button checked next is the work of AssignTrashBinListeners and
  // not of looking at the bin.
  LookAway();
  em->AssignTrashBinListeners();
  EXPECT_TRUE(Shown(first));
  EXPECT_EQ(LabelOf(first), "PICK");
  // The second button appearing with "PICK TRASH" shows that the press ran the bin's own handler
  // and not merely that a label was set.
  first->button()->Press();
  EXPECT_TRUE(Shown(second));
  EXPECT_EQ(LabelOf(second), "PICK TRASH");
}

}  // namespace
}  // namespace leveltest
