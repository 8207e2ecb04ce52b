// Scenario commands and dump fields of the menus: the office's mail list, the main menu's
// cash and switches, the links opened, and the save file as stored.
//
//   mail 2                 # click mail row 2 (fails when the row is locked or the panel hidden)
//   expect mails.selected 2
//   expect menu.cash 200.00
//   expect saveFile.tail 00004843000000000b
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "game/flow/MailManager.h"
#include "game/flow/MainMenuManager.h"
#include "game/flow/Performance_Setting.h"
#include "game/flow/SaveLoadData.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/device/OpenLink.h"
#include "platform/input/InputScript.h"
#include "platform/storage/SettingsStore.h"

namespace {

using R = ScenarioRunner::Result;
using Call = ScenarioRunner::Call;
using nlohmann::json;

std::string ObjectPath(const eng::GameObject* go) {
  std::string path;
  for (const eng::GameObject* g = go; g; g = g->parentObject())
    path = path.empty() ? std::string(g->name) : g->name + "/" + path;
  return path;
}

bool Shown(const eng::GameObject* go) { return go && go->activeInHierarchy(); }

// A row counts as open when its lock is hidden and its button takes clicks.
bool RowOpen(const Mails& row) {
  const eng::GameObject* lock = row.locks.Get();
  const eng::Button* b = row.lvlBtn.Get();
  return (!lock || !lock->activeSelf()) && b && b->interactable;
}

std::string Hex(const std::vector<unsigned char>& bytes, size_t from) {
  std::string out;
  char buf[3];
  for (size_t i = from; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    out += buf;
  }
  return out;
}

R MailCommand(Call& c) {
  MailManager* mm = MailManager::Instance();
  if (c.calls == 1) {
    int index = 0;
    try {
      size_t used = 0;
      index = std::stoi(c.args[1], &used);
      if (used != c.args[1].size()) throw std::invalid_argument("trailing");
    } catch (...) {
      c.error = "mail: not a row number: " + c.args[1];
      return R::Fail;
    }
    if (!mm || !Shown(mm->mailPanel.Get())) {
      c.error = "mail: the mail panel is not shown";
      return R::Fail;
    }
    if (index < 0 || index >= static_cast<int>(mm->mails.size())) {
      c.error = "mail: the list has no row " + c.args[1];
      return R::Fail;
    }
    eng::Button* b = mm->mails[static_cast<size_t>(index)].lvlBtn.Get();
    if (!b || !Shown(b->gameObject()) || !eng::InputScript::Click(ObjectPath(b->gameObject()))) {
      c.error = "mail: row " + c.args[1] + " has no button on screen";
      return R::Fail;
    }
    c.scratch = index;
    return R::Wait;
  }
  if (eng::InputScript::busy()) return R::Wait;
  // A locked row's button swallows the click: the selection stays where it was.
  if (!mm || mm->selectedIndex != static_cast<int>(c.scratch) ||
      eng::SettingsStore::GetInt("Mails") != static_cast<int>(c.scratch)) {
    c.error = "mail: row " + c.args[1] + " did not get selected (locked?)";
    return R::Fail;
  }
  return R::Next;
}

[[maybe_unused]] const bool kRegistered = [] {
  ScenarioRunner::RegisterCommand("mail", 1, 1, "mail N  -- click mail row N of the office's mail panel", &MailCommand);

  // "mails": the mail panel, the selected row, the open rows and the detail view's subject.
  ScenarioRunner::RegisterDumpField("mails", [](json& v) {
    MailManager* mm = MailManager::Instance();
    if (!mm) {
      v = nullptr;
      return;
    }
    v = json::object();
    v["panel"] = Shown(mm->mailPanel.Get());
    v["selected"] = mm->selectedIndex;
    json open = json::array();
    for (size_t i = 0; i < mm->mails.size(); ++i)
      if (RowOpen(mm->mails[i])) open.push_back(static_cast<int>(i));
    v["open"] = open;
    eng::Text* header = mm->clientHeaderText.Get();
    v["header"] = header ? header->text() : std::string();
  });

  // "menu": the cash display, the global sound pause and which menu panels are up.
  ScenarioRunner::RegisterDumpField("menu", [](json& v) {
    MainMenuManager* menu = eng::FindObjectOfType<MainMenuManager>();
    if (!menu) {
      v = nullptr;
      return;
    }
    v = json::object();
    eng::Text* cash = menu->cashText.Get();
    v["cash"] = cash ? cash->text() : std::string();
    v["soundPaused"] = eng::AudioListener::pause;
    Performance_Setting* s = Performance_Setting::Instance();
    v["settingsPanel"] = s && Shown(s->settingPanel.Get());
    v["languagePanel"] = s && Shown(s->languagePanel.Get());
  });

  // "links": every address opened in this (headless) run, oldest first.
  ScenarioRunner::RegisterDumpField("links", [](json& v) { v = eng::OpenLink::opened(); });

  // "saveFile": the save file as stored: its size and its last 9 bytes (cash, language index,
  // end record) in hex; null while there is no file.
  ScenarioRunner::RegisterDumpField("saveFile", [](json& v) {
    std::ifstream f(SaveLoadData::FilePath(), std::ios::binary);
    if (!f) {
      v = nullptr;
      return;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    v = json{{"size", bytes.size()}, {"tail", Hex(bytes, bytes.size() >= 9 ? bytes.size() - 9 : 0)}};
  });
  return true;
}();

}  // namespace
