// The real "Office" scene with the persistent resources: entry, the mail panel and its five
// rows, selecting and accepting a mail.
#include <string>
#include <vector>

#include "game/flow/GameManager.h"
#include "game/flow/MailManager.h"
#include "game/flow/OfficeManager.h"
#include "game/flow/UIManager.h"
#include "platform/core/Find.h"
#include "platform/data/AssetDatabase.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Text.h"
#include "tests/game/menu/MenuSupport.h"

using namespace menutest;

namespace {

// The tests enter the office, click buttons by their path in the scene, let some frames pass and
// then read the managers and the stored keys. "UnlockedMails" decides which rows are open and is
// stored before the scene loads, so Enter comes first, then OpenMails, then the rows. Selecting a
// row stores its index in "Mails", and accepting it loads the job of that index. The desk's
// monitor must follow the same locks and selection.
class Office : public MenuTest {
 protected:
  // A negative count leaves the key unset, as on a first run, while 0 stores a real zero. The key
  // is written before the hooks and the load, so neither can see an older value. A failed ASSERT
  // in a helper like this ends the helper, not the calling test.
  void Enter(int unlockedMails) {
    if (unlockedMails >= 0) SettingsStore::SetInt("UnlockedMails", unlockedMails);
    Engine::RunStartupHooks();
    ASSERT_TRUE(gametest::LoadScene("Office"));
  }
  // The Mails button, clicked the way a finger would.
  void OpenMails() {
    ASSERT_TRUE(InputScript::Click("Canvas/MailsBtn"));
    // The click needs frames to be handled before the panel's state can be read.
    gametest::Frames(3);
    MailManager* mm = MailManager::Instance();
    ASSERT_NE(mm, nullptr);
    ASSERT_TRUE(mm->mailPanel->activeInHierarchy());
  }
  // Lists the rows that are open by both signs, lock hidden and button interactable; a row with
  // only one of them is left out.
  std::vector<int> Open() const {
    std::vector<int> v;
    MailManager* mm = MailManager::Instance();
    for (size_t i = 0; i < mm->mails.size(); ++i)
      if (!mm->mails[i].locks->activeSelf() && mm->mails[i].lvlBtn->interactable) v.push_back(static_cast<int>(i));
    return v;
  }
};

TEST_F(Office, EntryFadesPlacesThePlayerAtTheDeskAndStartsTheCutScene) {
  Enter(-1);
  OfficeManager* office = FindObjectOfType<OfficeManager>();
  ASSERT_NE(office, nullptr);
  gametest::Frames(1);  // the office's first frame: its start
  EXPECT_TRUE(office->fader->activeSelf());
  EXPECT_FALSE(office->timelineActivation->activeSelf());
  Transform* player = GameManager::Instance()->player.Get();
  Vector3 start = player->position();
  // Makes sure that there is a way to go; a player already at the desk would pass the later check
  // without being moved.
  ASSERT_GT(Vector3::Distance(start, office->playerPos->position()), 0.5f);

  gametest::Seconds(0.3);
  EXPECT_LT(Vector3::Distance(player->position(), office->playerPos->position()), 0.05f);
  EXPECT_LT(Quaternion::Angle(player->rotation(), office->playerPos->rotation()), 1.0f);
  EXPECT_TRUE(office->timelineActivation->activeSelf());

  // The fade of the controls, bound in scene data.
  office->DoFade(false);
  EXPECT_FALSE(UIManager::Instance()->controls->interactable);
}

TEST_F(Office, MailRowsOpenUpToTheUnlockedMail) {
  struct Case {
    int unlocked;
    std::vector<int> open;
  };
  for (const Case& c : std::vector<Case>{{-1, {0}}, {0, {0}}, {2, {0, 1, 2}}}) {
    SCOPED_TRACE("UnlockedMails " + std::to_string(c.unlocked));
    // Each case needs a new engine and empty settings. Enter writes nothing for -1, so that case
    // relies on DeleteAll for its missing key.
    Engine::Shutdown();
    SettingsStore::DeleteAll();
    Enter(c.unlocked);
    OpenMails();
    MailManager* mm = MailManager::Instance();
    ASSERT_EQ(mm->mails.size(), 5u);
    EXPECT_EQ(Open(), c.open);
    // The opening selected the first mail and showed it.
    EXPECT_EQ(mm->selectedIndex, 0);
    EXPECT_EQ(mm->clientHeaderText->text(), "Living room after the move");
    EXPECT_NE(mm->clientSp->sprite, nullptr);
  }
}

TEST_F(Office, ALockedRowIgnoresTheClickAndAnOpenOneIsAcceptedIntoItsJob) {
  Enter(2);
  OpenMails();
  MailManager* mm = MailManager::Instance();
  // With 2 unlocked, rows 0 to 2 are open and Row3 is the first locked one. The click itself
  // succeeds; the selection and the stored key are what must not change.
  ASSERT_TRUE(InputScript::Click("Canvas/MailPanel/Window/List/Content/Row3"));
  gametest::Frames(3);
  EXPECT_EQ(mm->selectedIndex, 0);
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 0);

  ASSERT_TRUE(InputScript::Click("Canvas/MailPanel/Window/List/Content/Row2"));
  gametest::Frames(3);
  EXPECT_EQ(mm->selectedIndex, 2);
  // The index is stored on selection, before Accept is pressed.
  EXPECT_EQ(SettingsStore::GetInt("Mails"), 2);
  EXPECT_EQ(mm->clientHeaderText->text(), "Kitchen floor and dining corner");
  EXPECT_TRUE(mm->mails[2].highlighters->activeSelf());
  EXPECT_FALSE(mm->mails[0].highlighters->activeSelf());

  ASSERT_TRUE(InputScript::Click("Canvas/MailPanel/Window/Details/AcceptBtn"));
  // The scene change takes some frames, so the loop steps until the name changes and gives up
  // after 120. Mail indexes start at 0 and house names at 1, so mail 2 leads to House_3.
  for (int i = 0; i < 120 && SceneManager::GetActiveScene()->name() != "House_3"; ++i) gametest::Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "House_3");
}

// The desk's monitor mirrors the mail list: its locks from the office's first frame (before
// the panel has ever opened), then the row the player selects, and its rows keep the subjects.
TEST_F(Office, TheMonitorShowsTheMailListsLocksAndSelection) {
  Enter(1);
  gametest::Frames(2);
  GameObject* screenGo = GameObject::Find("Room/Computer/MailScreen");
  ASSERT_NE(screenGo, nullptr);
  Transform* screen = screenGo->transform();
  // Transform::Find reaches hidden objects too.
  auto at = [&](const std::string& path) {
    Transform* t = screen->Find(path);
    return t ? t->gameObject() : nullptr;
  };
  // A missing lock is reported as a failure and then read as unlocked, so the test goes on without
  // touching a null pointer.
  auto locked = [&](int row) {
    GameObject* lock = at("Row" + std::to_string(row) + "/Lock");
    EXPECT_NE(lock, nullptr) << row;
    return lock && lock->activeSelf();
  };
  auto lit = [&](int row) {
    GameObject* h = at("Row" + std::to_string(row) + "/Highlight");
    EXPECT_NE(h, nullptr) << row;
    return h && h->activeSelf();
  };
  EXPECT_FALSE(MailManager::Instance()->mailPanel->activeInHierarchy());
  // Rows count from 0, so an unlocked mail of 1 opens two rows and leaves three locked.
  EXPECT_EQ((std::vector<bool>{locked(0), locked(1), locked(2), locked(3), locked(4)}),
            (std::vector<bool>{false, false, true, true, true}));
  EXPECT_FALSE(lit(0));
  EXPECT_FALSE(lit(1));

  // Opening the panel selects the first mail, so the highlight appears on row 0 and then follows
  // the click to row 1.
  OpenMails();
  EXPECT_TRUE(lit(0));
  ASSERT_TRUE(InputScript::Click("Canvas/MailPanel/Window/List/Content/Row1"));
  gametest::Frames(2);
  EXPECT_TRUE(lit(1));
  EXPECT_FALSE(lit(0));
  Text* subject = at("Row1/Subject")->GetComponent<Text>();
  // Compared with the list's own text, not a fixed string, so rewording a mail does not break the
  // test.
  EXPECT_EQ(subject->text(), GameObject::Find("Canvas/MailPanel/Window/List/Content/Row1/Subject")->GetComponent<Text>()->text());
}

TEST_F(Office, TheControlsRestWhileTheMailPanelIsOpen) {
  Enter(-1);
  // The office cut-scene holds the controls first; they come back a second after it ends.
  gametest::Seconds(10.5);
  CanvasGroup* controls = UIManager::Instance()->controls.Get();
  // If the cut-scene still held the controls, the check after opening the panel would prove
  // nothing.
  ASSERT_TRUE(controls->interactable);
  OpenMails();
  EXPECT_FALSE(controls->interactable);
  ASSERT_TRUE(InputScript::Click("Canvas/MailPanel/Window/CloseBtn"));
  // Longer than the quarter-second fade of the controls, so alpha must be back at exactly 1.
  gametest::Seconds(0.3);
  EXPECT_FALSE(MailManager::Instance()->mailPanel->activeInHierarchy());
  EXPECT_TRUE(controls->interactable);
  EXPECT_FLOAT_EQ(controls->alpha, 1.0f);
}

TEST_F(Office, EveryMailHasAJobScene) {
  // Index 4 is the last of the five mails, so all rows are open.
  Enter(4);
  OpenMails();
  MailManager* mm = MailManager::Instance();
  SceneHandler* jobs = SceneHandler::Instance();
  ASSERT_NE(jobs, nullptr);
  // A mail's index picks the entry in the scene list, so a mail without an entry would have no job
  // to load.
  EXPECT_EQ(jobs->scenes.size(), mm->mails.size());
  for (const std::string& s : jobs->scenes)
    EXPECT_TRUE(AssetDatabase::Main().FindFile("scenes/" + s + ".json", typeid(Asset))) << s;
}

}  // namespace
