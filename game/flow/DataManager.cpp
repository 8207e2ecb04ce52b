#include "game/flow/DataManager.h"

#include "platform/data/Registry.h"

#include "game/flow/SaveLoadData.h"
#include "platform/core/Find.h"
#include "platform/core/Log.h"

eng::Ref<DataManager> DataManager::_Instance;

DataManager* DataManager::Instance() {
  if (!_Instance) _Instance = eng::FindObjectOfType<DataManager>();
  return _Instance.Get();
}

void DataManager::Awake() { Initialized(); }

GameData DataManager::DefaultRecord() const {
  if (m_DefaultData) return m_DefaultData->Get_Default_Data();
  eng::Log::Error("DataManager: no default data asset; starting from an empty record");
  return GameData{};
}

void DataManager::Initialized() {
  if (!_Instance) _Instance = this;
  if (!SaveLoadData::FileCheck()) {
    Data = std::make_shared<GameData>(DefaultRecord());
    Save();
  }
  Data = SaveLoadData::LoadData();
  if (!Data) {
    // The file was unreadable (and has been set aside) or could not be written: the default
    // record serves, and a good file takes the broken one's place.
    Data = std::make_shared<GameData>(DefaultRecord());
    Save();
  }
}

void DataManager::Save() {
  if (!Data) return;
  if (SaveLoadData::SaveData(*Data)) {
    if (unsaved) eng::Log::Info("DataManager: progress saved again");
    unsaved = false;
    return;
  }
  unsaved = true;
  if (failureShown_) return;
  failureShown_ = true;
  eng::Log::Error("DataManager: progress could not be saved; it is kept while the game runs and "
                  "every later save tries again");
  if (eng::GameObject* panel = saveFailedPanel.Get()) panel->SetActive(true);
}

void DataManager::Load() {
  auto fresh = SaveLoadData::LoadData();
  if (fresh) {
    Data = std::move(fresh);
  } else if (Data) {
    // A failed write or a vanished file must not take the record away from the game.
    Data = std::make_shared<GameData>(*Data);
    eng::Log::Error("DataManager: save file not read back; keeping the record in memory");
  }
}

void DataManager::SaveAndLoad() {
  Save();
  // Reading back the older file would take back what was just earned.
  if (!unsaved) Load();
}

void DataManager::OnApplicationPause(bool paused) {
  if (paused && unsaved) Save();
}

void DataManager::OnApplicationQuit() {
  if (unsaved) Save();
}

REGISTER_COMPONENT(DataManager)
    .field("m_DefaultData", &DataManager::m_DefaultData)
    .field("saveFailedPanel", &DataManager::saveFailedPanel)
    .op("Initialized", &DataManager::Initialized)
    .op("Save", &DataManager::Save)
    .op("Load", &DataManager::Load)
    .op("SaveAndLoad", &DataManager::SaveAndLoad);
