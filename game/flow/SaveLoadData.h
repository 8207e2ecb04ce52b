#pragma once
// The save file: "Vostrel.Data" in the data folder, one binary-formatter message ([MS-NRBF])
// whose root object is a GameData. Every write replaces the file atomically, so a kill during a
// save leaves the old record or the new one, never a broken file.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/storage/Expected.h"

#include "game/flow/GameData.h"

class SaveLoadData {
 public:
  static constexpr const char* fileName = "Vostrel.Data";
  // The code library the record names as the home of GameData.
  static constexpr const char* kLibraryName = "Vostrel.Runtime";

  // Full path of the save file in the current data folder.
  static std::string FilePath();
  // Whether the save file exists.
  static bool FileCheck();
  // The stored record; nullptr when there is no file ("No File Found" is logged) or when the
  // file cannot be read as a GameData (it is then set aside with an error line).
  static std::shared_ptr<GameData> LoadData();
  // Writes `data` as the save file; false (logged) when the write failed and the old file stays.
  static bool SaveData(const GameData& data);
  // Deletes the save file; logs "No File Found" when there is none.
  static void ClearAllData();

  // The bytes of the file for `data`.
  static eng::Expected<std::vector<uint8_t>> Encode(const GameData& data);
  // The record in file bytes, or why they are not one.
  static eng::Expected<GameData> Decode(std::span<const uint8_t> bytes);
};
