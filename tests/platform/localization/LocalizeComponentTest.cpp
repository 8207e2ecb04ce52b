// Localize and SetLanguage on scene objects, driven the way scene data drives them.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Registry.h"
#include "platform/localization/Localization.h"
#include "platform/localization/Localize.h"
#include "platform/localization/SetLanguage.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Text.h"

namespace {

using namespace eng;
namespace fs = std::filesystem;

class LocalizeComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("vostrel-localize-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    DataFolder::SetOverride(dir.string());
    Localization::ResetMain();
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
  }
  void TearDown() override {
    Engine::Shutdown();
    Localization::ResetMain();
    DataFolder::SetOverride("");
    fs::remove_all(dir);
  }
  // A UI text showing `term` (set before the component wakes, as scene data does).
  static Text* Label(const std::string& name, const std::string& term, GameObject* parent = nullptr) {
    GameObject* g = GameObject::Create(name);
    if (parent) g->transform()->SetParent(parent->transform(), false);
    Text* t = g->AddComponent<Text>();
    GameObject::SuspendLifecycle();
    auto* l = g->AddComponent<Localize>();
    l->term = term;
    GameObject::ResumeLifecycle(g);
    return t;
  }
  fs::path dir;
};

TEST_F(LocalizeComponentTest, TextsFollowTheLanguage) {
  Text* pick = Label("Pick", "PICK");
  Text* off = Label("Off", "Off");
  EXPECT_EQ(pick->text(), "PICK");
  Localization::Main().SetCurrentLanguage("Russian");
  EXPECT_EQ(pick->text(), "ВЗЯТЬ");
  EXPECT_EQ(off->text(), "Выкл");
  Localization::Main().SetCurrentLanguage("Arabic");
  EXPECT_EQ(pick->text(), Localization::Main().Translate("PICK"));
  EXPECT_NE(pick->text(), "التقط") << "shown in visual order, shaped";
}

TEST_F(LocalizeComponentTest, AHiddenTextCatchesUpWhenShown) {
  GameObject* panel = GameObject::Create("Panel");
  Text* t = Label("Label", "Settings", panel);
  panel->SetActive(false);
  Localization::Main().SetCurrentLanguage("German");
  EXPECT_EQ(t->text(), "Settings");
  panel->SetActive(true);
  EXPECT_EQ(t->text(), "Einstellungen");
}

TEST_F(LocalizeComponentTest, AnEmptyTermTakesTheTextsOwnString) {
  GameObject* g = GameObject::Create("Label");
  Text* t = g->AddComponent<Text>();
  t->SetText("Play");
  Localization::Main().SetCurrentLanguage("Spanish");
  g->AddComponent<Localize>();
  EXPECT_EQ(t->text(), "Jugar");
  Localization::Main().SetCurrentLanguage("English");
  EXPECT_EQ(t->text(), "Play");
}

TEST_F(LocalizeComponentTest, SetTermShowsTheNewTermAndDestroyedTextsStopListening) {
  Text* t = Label("Button", "PICK");
  auto* l = t->GetComponent<Localize>();
  l->SetTerm("DROP");
  EXPECT_EQ(t->text(), "DROP");
  int before = Localization::Main().OnLanguageChanged.listenerCount();
  GameObject::DestroyImmediate(t->gameObject());
  EXPECT_EQ(Localization::Main().OnLanguageChanged.listenerCount(), before - 1);
  Localization::Main().SetCurrentLanguage("French");  // must not reach the freed component
}

TEST_F(LocalizeComponentTest, SetLanguageAppliesKnownNamesAndIgnoresUnknownOnes) {
  auto* row = GameObject::Create("Row")->AddComponent<SetLanguage>();
  row->language = "Turkish";
  EXPECT_TRUE(row->IsKnown());
  std::string err;
  ASSERT_TRUE(data::CallOp(row, "ApplyLanguage", data::Json::array(), &err)) << err;
  EXPECT_EQ(Localization::Main().currentLanguage(), "Turkish");
  row->language = "Portuguese (Portugal)";  // region dropped: the Brazilian table serves
  row->ApplyLanguage();
  EXPECT_EQ(Localization::Main().currentLanguageCode(), "pt-BR");
  row->language = "Klingon";
  EXPECT_FALSE(row->IsKnown());
  row->ApplyLanguage();
  EXPECT_EQ(Localization::Main().currentLanguageCode(), "pt-BR");
}

TEST_F(LocalizeComponentTest, ComponentsAreRegisteredByTheirNames) {
  const data::TypeInfo* loc = data::Registry::Find("Localize");
  ASSERT_NE(loc, nullptr);
  ASSERT_NE(loc->FindOp("OnLocalize"), nullptr);
  const data::TypeInfo* set = data::Registry::Find("SetLanguage");
  ASSERT_NE(set, nullptr);
  EXPECT_NE(set->FindOp("ApplyLanguage"), nullptr);
  auto c = data::Registry::CreateComponent("SetLanguage");
  ASSERT_NE(c, nullptr);
  void* self = c.get();
  EXPECT_NE(set->FindField("language", self), nullptr);
  self = c.get();
  EXPECT_EQ(set->FindField("nope", self), nullptr);
}

}  // namespace
