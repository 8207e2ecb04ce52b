#pragma once
// Owns the progress record in memory and writes it through the save file. Callers change
// `Data` and then call SaveAndLoad, which writes the record and reads it back as a new object;
// read DataManager::Instance()->Data at the moment of use, never keep it.
#include <memory>

#include "game/flow/DefaultData.h"
#include "game/flow/GameData.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class DataManager : public eng::Component {
  VOSTREL_COMPONENT(DataManager)

  static eng::Ref<DataManager> _Instance;
  // The registered manager; when none is alive, the first one found in the loaded scenes
  // (registered then). nullptr when there is none.
  static DataManager* Instance();

  std::shared_ptr<DefaultData> m_DefaultData;  // the first-start record
  std::shared_ptr<GameData> Data;              // the current record; never null once created
  // Shown once per run when a save fails (full or read-only disk); optional.
  eng::Ref<eng::GameObject> saveFailedPanel;
  // The last write failed: the record in memory is newer than the file, and every later save
  // (and the app's pause or quit) writes it again.
  bool unsaved = false;

  void Awake() override;

  // Start-up: registers, writes the default record when there is no file, then reads the file.
  void Initialized();
  // Writes `Data` to the save file. A failed write keeps `Data`, sets `unsaved`, and tells the
  // player once (saveFailedPanel) and the log.
  void Save();
  // Replaces `Data` with a fresh copy read from the save file (keeps it when the read fails).
  void Load();
  // Save, then Load: what callers use after changing `Data`. After a failed write the file is
  // older than the record, so nothing is read back.
  void SaveAndLoad();

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  GameData DefaultRecord() const;
  bool failureShown_ = false;
};
