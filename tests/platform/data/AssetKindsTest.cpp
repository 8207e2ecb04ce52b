// Asset kinds a module registers with the database from outside the data module: which files
// hold them, built-ins by name, one file loaded as two kinds, hand-read data types and the
// asset check loading every file of a checked kind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/data/AssetCheck.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/Registry.h"

namespace {

namespace fs = std::filesystem;

// A blob is a file of text; a "blob" asked for as a Shape counts its lines.
class Blob : public eng::Asset {
 public:
  const char* AssetKind() const override { return "Blob"; }
  std::string text;
};
class Shape : public eng::Asset {
 public:
  const char* AssetKind() const override { return "Shape"; }
  int lines = 0;
  std::shared_ptr<Blob> from;
};

int loads = 0;

std::shared_ptr<eng::Asset> LoadBlob(eng::AssetDatabase& db, const eng::AssetFile& f, const std::type_info& want,
                                     std::string& error) {
  ++loads;
  if (want == typeid(Shape)) {  // built on the file's blob, loaded once
    auto blob = std::dynamic_pointer_cast<Blob>(db.Load(f.path, typeid(Blob), &error));
    if (!blob) return nullptr;
    auto s = std::make_shared<Shape>();
    s->from = blob;
    for (char c : blob->text) s->lines += c == '\n';
    return s;
  }
  std::ifstream in(f.fullPath);
  auto b = std::make_shared<Blob>();
  std::getline(in, b->text, '\0');
  if (b->text.rfind("blob", 0) != 0) {
    error = "not a blob";
    return nullptr;
  }
  return b;
}

const bool kRegistered = [] {
  eng::AssetDatabase::Kind blob;
  blob.exts = {"blob"};
  blob.cachedApart = true;
  blob.checkEachFile = true;
  blob.builtin = [](const std::string& name) -> std::shared_ptr<eng::Asset> {
    static auto empty = [] {
      auto b = std::make_shared<Blob>();
      b->text = "blob";
      return b;
    }();
    return name == "EmptyBlob" ? empty : nullptr;
  };
  eng::AssetDatabase::RegisterKind(typeid(Blob), "Blob", blob);
  eng::AssetDatabase::Kind shape;
  shape.exts = {"blob"};
  shape.dataFiles = true;
  shape.cachedApart = true;
  eng::AssetDatabase::RegisterKind(typeid(Shape), "Shape", shape);
  eng::AssetDatabase::RegisterLoader("BLOB", eng::AssetDatabase::DatabaseLoader(LoadBlob));
  eng::AssetDatabase::RegisterDataType(
      "Shape", [](eng::AssetDatabase&, const nlohmann::json& doc, eng::data::ReadContext&, std::string& error)
                   -> std::shared_ptr<eng::Asset> {
        if (!doc.contains("lines") || !doc["lines"].is_number_integer()) {
          error = "a Shape needs \"lines\"";
          return nullptr;
        }
        auto s = std::make_shared<Shape>();
        s->lines = doc["lines"].get<int>();
        return s;
      });
  return true;
}();

class AssetKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vostrel-kinds-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "models");
    fs::create_directories(root_ / "data");
    Write("models/rock.blob", "blob\na\nb\n");
    Write("models/bad.blob", "not one");
    Write("data/square.json", R"({"type": "Shape", "lines": 4})");
    Write("data/noLines.json", R"({"type": "Shape"})");
    loads = 0;
  }
  void TearDown() override { fs::remove_all(root_); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  fs::path root_;
};

TEST_F(AssetKinds, AModuleKindIsFoundByNameLoadedOnceAndSharedBetweenItsTwoKinds) {
  eng::AssetDatabase db(root_.string());
  std::string err;
  Blob* rock = db.Load<Blob>("rock", &err);
  ASSERT_NE(rock, nullptr) << err;
  EXPECT_EQ(rock->name, "rock");
  EXPECT_EQ(rock->path, "models/rock.blob");
  Shape* shape = db.Load<Shape>("rock", &err);
  ASSERT_NE(shape, nullptr) << err;
  EXPECT_EQ(shape->lines, 3);
  EXPECT_EQ(shape->from.get(), rock);  // built on the blob already loaded
  EXPECT_EQ(db.Load<Shape>("models/rock", &err), shape);
  EXPECT_EQ(db.Load<Blob>("rock", &err), rock);
  EXPECT_EQ(loads, 2);  // one per kind, then the cache

  // A hand-read data type; the name "square" is a data file, not a blob.
  Shape* square = db.Load<Shape>("square", &err);
  ASSERT_NE(square, nullptr) << err;
  EXPECT_EQ(square->lines, 4);
  EXPECT_EQ(square->name, "square");
  EXPECT_EQ(db.Load<Blob>("square", &err), nullptr);
  EXPECT_NE(err.find("unknown asset \"square\""), std::string::npos) << err;

  // Built-ins by name come before files and only for their own kind.
  ASSERT_NE(db.Load<Blob>("EmptyBlob", &err), nullptr);
  EXPECT_EQ(db.Load<Shape>("EmptyBlob", &err), nullptr);
}

TEST_F(AssetKinds, BadFilesOfAKindAreReportedByLoadAndByTheAssetCheck) {
  eng::AssetDatabase db(root_.string());
  std::string err;
  EXPECT_EQ(db.Load<Blob>("bad", &err), nullptr);
  EXPECT_EQ(err, "assets/models/bad.blob: not a blob");
  EXPECT_EQ(db.Load<Shape>("noLines", &err), nullptr);
  EXPECT_EQ(err, "assets/data/noLines.json: a Shape needs \"lines\"");

  // The check loads every file of a checked kind whether or not anything names it.
  auto problems = eng::data::CheckAssets(root_.string());
  EXPECT_NE(std::find(problems.begin(), problems.end(), "assets/models/bad.blob: not a blob"), problems.end())
      << ::testing::PrintToString(problems);
  EXPECT_NE(std::find(problems.begin(), problems.end(), "assets/data/noLines.json: a Shape needs \"lines\""),
            problems.end())
      << ::testing::PrintToString(problems);
  for (auto& p : problems) EXPECT_EQ(p.find("rock"), std::string::npos) << p;
}

}  // namespace
