// The mail list on a panel built by code: unlocking, selecting, enabling, accepting.
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "game/flow/MailData.h"
#include "game/flow/MailManager.h"
#include "game/flow/OfficeManager.h"
#include "platform/localization/Localization.h"
#include "platform/render/Texture.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/game/menu/MenuSupport.h"

using namespace menutest;

namespace {

constexpr int kRows = 5;

class Mails_ : public CodeScenesTest {
 protected:
  GameObject* panel = nullptr;
  GameObject* holder = nullptr;
  MailManager* mm = nullptr;
  std::vector<std::shared_ptr<MailData>> data;

  // A panel with five locked rows; the manager sits on the panel itself or on an object of
  // its own. The panel starts hidden unless `shown`.
  void Build(bool managerOnPanel, bool shown) {
    holder = GameObject::Create("Office");
    panel = GameObject::Create("MailPanel");
    panel->transform()->SetParent(holder->transform());
    panel->SetActive(shown);
    GameObject* owner = managerOnPanel ? panel : holder;
    // Fields are set before the manager wakes, as scene data would do.
    owner->SetActive(false);
    if (!managerOnPanel) panel->SetActive(shown);
    mm = owner->AddComponent<MailManager>();
    mm->mailPanel = panel;
    auto text = [&](const char* name) {
      GameObject* g = GameObject::Create(name);
      g->transform()->SetParent(panel->transform());
      return g->AddComponent<Text>();
    };
    mm->clientHeaderText = text("Header");
    mm->clientNameText = text("Name");
    mm->msgTime = text("Time");
    mm->longDesc = text("Body");
    GameObject* pic = GameObject::Create("Picture");
    pic->transform()->SetParent(panel->transform());
    mm->clientSp = pic->AddComponent<Image>();
    for (int i = 0; i < kRows; ++i) {
      auto d = std::make_shared<MailData>();
      d->clientHeader = i == 2 ? "Play" : "Subject " + std::to_string(i);  // "Play" is also a term
      d->clientName = "Client " + std::to_string(i);
      d->msgTime = "1" + std::to_string(i) + ":00";
      d->longDesc = "Body of mail " + std::to_string(i);
      d->sp = Sprite::Create(std::make_shared<Texture>(), Rect{0, 0, 8, 8});
      data.push_back(d);
      GameObject* row = GameObject::Create("Row" + std::to_string(i));
      row->transform()->SetParent(panel->transform());
      Button* b = row->AddComponent<Button>();
      b->interactable = false;
      GameObject* h = GameObject::Create("Highlight");
      h->transform()->SetParent(row->transform());
      h->SetActive(false);
      GameObject* lock = GameObject::Create("Lock");
      lock->transform()->SetParent(row->transform());
      mm->mails.push_back(Mails{d, h, lock, b});
    }
    if (managerOnPanel) owner->SetActive(shown);
    else owner->SetActive(true);
  }

  std::vector<int> Highlighted() const {
    std::vector<int> v;
    for (int i = 0; i < kRows; ++i)
      if (mm->mails[i].highlighters->activeSelf()) v.push_back(i);
    return v;
  }
  std::vector<int> Open() const {
    std::vector<int> v;
    for (int i = 0; i < kRows; ++i) {
      bool unlocked = !mm->mails[i].locks->activeSelf();
      EXPECT_EQ(unlocked, mm->mails[i].lvlBtn->interactable) << "row " << i;
      if (unlocked) v.push_back(i);
    }
    return v;
  }
};

TEST_F(Mails_, RowsOpenUpToTheStoredIndexWhenTheManagerStarts) {
  struct Case {
    int unlocked;  // -1: the key is absent (first start); below -1: stored as it is
    std::vector<int> open;
  };
  const std::vector<Case> cases = {
      {-1, {0}}, {0, {0}}, {2, {0, 1, 2}}, {4, {0, 1, 2, 3, 4}}, {9, {0, 1, 2, 3, 4}},
      // A damaged settings file: mail 0 stays open.
      {-7, {0}}, {std::numeric_limits<int>::min(), {0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("UnlockedMails " + std::to_string(c.unlocked));
    SettingsStore::DeleteAll();
    if (c.unlocked >= 0 || c.unlocked < -1) SettingsStore::SetInt("UnlockedMails", c.unlocked);
    Build(false, false);
    EXPECT_EQ(Open(), std::vector<int>{}) << "nothing opens before the manager starts";
    gametest::Frames(1);
    EXPECT_EQ(Open(), c.open);
    GameObject::DestroyImmediate(holder);
    data.clear();
  }
}

TEST_F(Mails_, SelectingShowsOneHighlightStoresTheIndexAndFillsTheDetailsAsStored) {
  Localization::Main().SetCurrentLanguage("Russian");  // mail texts are never translated
  Build(false, true);
  gametest::Frames(1);
  mm->SelectMail(2);
  EXPECT_EQ(Highlighted(), std::vector<int>{2});
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 2);
  EXPECT_EQ(mm->selectedIndex, 2);
  EXPECT_EQ(mm->clientHeaderText->text(), "Play");
  EXPECT_EQ(mm->clientNameText->text(), "Client 2");
  EXPECT_EQ(mm->msgTime->text(), "12:00");
  EXPECT_EQ(mm->longDesc->text(), "Body of mail 2");
  EXPECT_EQ(mm->clientSp->sprite, data[2]->sp);

  mm->SelectMail(4);
  EXPECT_EQ(Highlighted(), std::vector<int>{4});
  EXPECT_EQ(mm->clientHeaderText->text(), "Subject 4");

  // A row the list does not have: logged, and the choice stays.
  mm->SelectMail(7);
  EXPECT_TRUE(Logged("no mail row 7"));
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 4);
  EXPECT_EQ(Highlighted(), std::vector<int>{4});
}

TEST_F(Mails_, EnablingWhileThePanelIsShownStartsOnTheFirstMail) {
  Build(true, true);
  gametest::Frames(1);
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 0);
  mm->SelectMail(3);
  ASSERT_EQ(SettingsStore::GetInt("Mails"), 3);

  // Closing and opening the panel (the manager lives on it) resets the choice.
  panel->SetActive(false);
  panel->SetActive(true);
  EXPECT_EQ(mm->selectedIndex, 0);
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 0);
  EXPECT_EQ(Highlighted(), std::vector<int>{0});
  EXPECT_EQ(mm->clientHeaderText->text(), "Subject 0");
}

TEST_F(Mails_, EnablingWhileThePanelIsHiddenChangesNothing) {
  Build(false, false);
  gametest::Frames(1);
  mm->SelectMail(3);
  mm->SetEnabled(false);
  mm->SetEnabled(true);
  EXPECT_EQ(mm->selectedIndex, 3);
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 3);
  EXPECT_EQ(Highlighted(), std::vector<int>{3});
}

TEST_F(Mails_, TheOfficeOpensAPanelWhoseManagerHasNotWokenYet) {
  SettingsStore::SetInt("UnlockedMails", 1);
  SettingsStore::SetInt("Mails", 4);
  Build(true, false);
  // Its Awake has not run: the office still finds it, through the hidden panel.
  ASSERT_EQ(MailManager::Instance(), mm);
  GameObject* officeObj = GameObject::Create("Managers");
  OfficeManager* office = officeObj->AddComponent<OfficeManager>();
  office->MailPanelActivation();
  EXPECT_TRUE(panel->activeInHierarchy());
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 0);
  EXPECT_EQ(Highlighted(), std::vector<int>{0});
  gametest::Frames(1);
  EXPECT_EQ(Open(), (std::vector<int>{0, 1}));
}

TEST_F(Mails_, AcceptLoadsTheJobOfTheSelectedMail) {
  for (const char* n : {"Job0", "Job1", "Job2"}) source.Add(n);
  MakeFlow({"Job0", "Job1", "Job2"});
  Build(false, true);
  gametest::Frames(1);
  mm->SelectMail(2);
  mm->Accept();
  Settle();
  EXPECT_EQ(Active(), "Job2");
  EXPECT_EQ(loaded, std::vector<std::string>{"Job2"});
}

TEST_F(Mails_, AMailWithoutAJobSceneStaysInTheOffice) {
  for (const char* n : {"Job0", "Job1", "Job2"}) source.Add(n);
  MakeFlow({"Job0", "Job1", "Job2"});
  Build(false, true);
  gametest::Frames(1);
  mm->SelectMail(4);
  mm->Accept();
  Settle();
  EXPECT_TRUE(Logged("mail 4 has no job scene"));
  EXPECT_EQ(Active(), "Level");
  EXPECT_TRUE(loaded.empty());
}

}  // namespace
