#include "game/flow/SaveLoadData.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Nrbf.h"

namespace {

// The record is 155 bytes; anything far larger is not a save file and is not read into memory.
constexpr size_t kReadLimit = 64 * 1024;

}  // namespace

std::string SaveLoadData::FilePath() { return eng::DataFolder::PathFor(fileName); }

bool SaveLoadData::FileCheck() { return eng::AtomicFile::Exists(FilePath()); }

eng::Expected<std::vector<uint8_t>> SaveLoadData::Encode(const GameData& data) {
  eng::Nrbf::ClassRecord r{"GameData", eng::Nrbf::LibraryDisplayName(kLibraryName), {}};
  r.Add("Cash", data.Cash).Add("selectedLanguageIndex", int32_t{data.selectedLanguageIndex});
  return eng::Nrbf::WriteClass(r);
}

eng::Expected<GameData> SaveLoadData::Decode(std::span<const uint8_t> bytes) {
  auto rec = eng::Nrbf::ReadClass(bytes, "GameData");
  if (!rec) return eng::Unexpected(rec.error());
  auto cash = rec->Get<float>("Cash");
  auto lang = rec->Get<int32_t>("selectedLanguageIndex");
  if (!cash) return eng::Unexpected("GameData has no Single member \"Cash\"");
  if (!lang) return eng::Unexpected("GameData has no Int32 member \"selectedLanguageIndex\"");
  // A NaN or infinite balance cannot come from play; it would spread through every sum.
  if (!std::isfinite(*cash)) return eng::Unexpected("GameData.Cash is not a finite number");
  GameData d;
  d.Cash = *cash;
  d.selectedLanguageIndex = *lang;
  return d;
}

std::shared_ptr<GameData> SaveLoadData::LoadData() {
  std::string path = FilePath();
  // A writer killed mid-save leaves its temp file behind (the save file itself is whole).
  eng::AtomicFile::RemoveStaleTemps(path);
  if (!eng::AtomicFile::Exists(path)) {
    eng::Log::Error("No File Found");
    return nullptr;
  }
  auto bytes = eng::AtomicFile::ReadBytes(path, kReadLimit);
  if (!bytes) {
    eng::AtomicFile::SetAside(path, "save file cannot be read: " + bytes.error());
    return nullptr;
  }
  auto data = Decode(*bytes);
  if (!data) {
    // Kept for inspection rather than overwritten: the next save starts a fresh file.
    eng::AtomicFile::SetAside(path, "save file is not a GameData record: " + data.error());
    return nullptr;
  }
  return std::make_shared<GameData>(*data);
}

bool SaveLoadData::SaveData(const GameData& data) {
  auto bytes = Encode(data);
  if (!bytes) {
    eng::Log::Error("save file not written: " + bytes.error());
    return false;
  }
  std::string path = FilePath();
  if (path.empty()) return false;  // PathFor logged why
  eng::Status st = eng::AtomicFile::WriteAll(path, std::span<const uint8_t>(*bytes));
  if (!st) {
    eng::Log::Error("save file not written: " + st.error());
    return false;
  }
  return true;
}

void SaveLoadData::ClearAllData() {
  std::string path = FilePath();
  if (!eng::AtomicFile::Exists(path)) {
    eng::Log::Error("No File Found");
    return;
  }
  if (eng::Status st = eng::AtomicFile::Remove(path); !st) eng::Log::Error("save file not deleted: " + st.error());
}
