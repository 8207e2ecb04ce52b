// The compact document that scene, template and data files are read into must answer every
// question a reader asks exactly as the nlohmann value of the same text does: kinds, numbers,
// sizes, key order, repeated keys, lookups of present and absent keys, and errors for bad text.
// And a scene built from it must come out as the same objects, fields and error lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "TestTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/Inspect.h"
#include "platform/data/JsonFile.h"
#include "platform/data/JsonView.h"
#include "platform/data/Prefab.h"
#include "platform/data/SceneBuilder.h"

namespace {

using eng::data::JsonDocument;
using eng::data::JsonView;

// Every question a reader may ask, asked of both views; the first difference, or "".
std::string Differs(const JsonView& a, const JsonView& b, const std::string& at = "$") {
  auto bad = [&](const std::string& what) { return at + ": " + what + " (" + a.dump() + " / " + b.dump() + ")"; };
  if (a.kind() != b.kind()) return bad("kind");
  if (a.is_null() != b.is_null() || a.is_boolean() != b.is_boolean() || a.is_number() != b.is_number() ||
      a.is_number_integer() != b.is_number_integer() || a.is_number_unsigned() != b.is_number_unsigned() ||
      a.is_number_float() != b.is_number_float() || a.is_string() != b.is_string() ||
      a.is_array() != b.is_array() || a.is_object() != b.is_object())
    return bad("kind test");
  if (a.size() != b.size()) return bad("size");
  if (a.str() != b.str()) return bad("text");
  if (a.is_boolean() && a.get<bool>() != b.get<bool>()) return bad("bool");
  if (a.is_number() && (a.get<int64_t>() != b.get<int64_t>() || a.get<uint64_t>() != b.get<uint64_t>() ||
                        a.get<double>() != b.get<double>() || a.get<float>() != b.get<float>()))
    return bad("number");
  if (a.dump() != b.dump()) return bad("dump");
  if (a.find("absent") != a.end() || b.find("absent") != b.end()) return bad("absent key found");
  if (!a[a.size()].is_null() || !b[b.size()].is_null()) return bad("item past the end");
  // Iteration: same keys in the same order, same values; single values iterate as themselves.
  auto ia = a.begin(), ib = b.begin();
  for (std::size_t n = 0; ia != a.end() || ib != b.end(); ++ia, ++ib, ++n) {
    if (ia == a.end() || ib == b.end()) return bad("iteration length");
    if (ia.key() != ib.key()) return bad("key order at " + std::to_string(n));
    std::string inner = a.is_object() ? at + "." + std::string(ia.key()) : at + "[" + std::to_string(n) + "]";
    if (!a.is_array() && !a.is_object()) {
      if (ia->dump() != ib->dump()) return bad("single value iteration");
      continue;
    }
    if (std::string d = Differs(*ia, *ib, inner); !d.empty()) return d;
    if (a.is_object()) {
      auto fa = a.find(ia.key()), fb = b.find(ib.key());
      if (fa == a.end() || fb == b.end() || fa->dump() != fb->dump()) return bad("lookup of " + std::string(ia.key()));
    } else if (a[n].dump() != b[n].dump()) {
      return bad("item " + std::to_string(n));
    }
  }
  if (a.ToJson() != b.ToJson()) return bad("copy");
  return "";
}

}  // namespace

TEST(JsonDocument, AnswersAsTheUsualParseAndFailsWithItsErrors) {
  const int max = eng::data::kMaxJsonDepth;
  const std::string cases[] = {
      R"({"objects": [{"name": "Crate", "position": [1, -2.5, 0], "layer": 3, "active": false,
          "components": [{"type": "Mover", "speed": 1e2, "label": "caf\u00e9 \"quoted\" \\ / \n",
          "steps": [], "none": null, "map": {}}]}]})",
      // number kinds: non-negative whole numbers are unsigned, negative ones signed
      "[0, 1, -1, 1.0, -0.0, 1E-400, 9223372036854775807, 9223372036854775808, 18446744073709551615, "
      "-9223372036854775808, 0.1, 1e300, -3]",
      "18446744073709551616", "true", "null", "\"text\"", "2.5", "-7",
      // keys out of order, repeated keys (the last wins, wherever it stands), comment keys
      R"({"b": 1, "a": 2, "a": "last", "c": {"z": 1, "y": [true, false], "z": 2}, "//": "note", "B": 3, "": 0})",
      R"({"k": 1, "k": 2, "k": 3})", R"({"é": 1, "e": 2, "~": 3, "\u0000x": 4})",
      // a surrogate pair, and lone halves (the usual parse refuses those)
      R"(["\ud83d\ude00"])", R"(["\udc00"])", R"(["\\ud800"])",
      // faults
      "", "   ", "{", "[1, 2,]", "{\"a\": 1,}", "[1] 2", "{\"a\" 1}", "[01]", "[1.]", "[.5]", "[+1]",
      "[\"tab\there\"]", "[\"\xff\xfe\"]", "[\"a\x01\"]", "// comment\n{}", "{'a': 1}", "[true, nul]",
      "1e999", "[-1e400]", std::string("[1]\0[2]", 7), std::string("[\"a\0b\"]", 7),
      "\xEF\xBB\xBF{\"bom\": 1}",
      std::string(max, '[') + std::string(max, ']'), std::string(max + 1, '[') + std::string(max + 1, ']'),
  };
  for (const std::string& text : cases) {
    nlohmann::json usual;
    std::string usualErr, docErr;
    JsonDocument doc;
    bool usualOk = eng::data::ParseJsonText(text, usual, usualErr);
    bool docOk = doc.Parse(text, docErr);
    const std::string shown = text.substr(0, 60);
    ASSERT_EQ(docOk, usualOk) << shown << ": " << usualErr;
    EXPECT_EQ(docErr, usualErr) << shown;
    if (usualOk) EXPECT_EQ(Differs(doc.root(), JsonView(usual)), "") << shown;
  }
}

TEST(JsonDocument, LargeDocumentsAndMadeObjects) {
  // Past the first block, and an object too large for the short sort.
  std::string text = "{\"items\": [";
  for (int i = 0; i < 20000; ++i) text += (i ? ", " : "") + std::string("{\"n\": ") + std::to_string(i) + ", \"s\": \"x\"}";
  text += "], \"wide\": {";
  for (int i = 200; i-- > 0;) text += "\"k" + std::to_string(i % 150) + "\": " + std::to_string(i) + (i ? ", " : "");
  text += "}}";
  JsonDocument doc;
  std::string err;
  ASSERT_TRUE(doc.Parse(text, err)) << err;
  nlohmann::json usual = nlohmann::json::parse(text);
  EXPECT_EQ(Differs(doc.root(), JsonView(usual)), "");
  EXPECT_EQ(doc.root().find("wide")->size(), 150u);
  EXPECT_EQ(doc.root().find("wide")->find("k3")->get<int>(), 3);  // 153 came first, 3 last

  JsonView made = doc.MakeObject("mesh", *doc.root().find("items")->operator[](7).node());
  EXPECT_EQ(made.dump(), R"({"mesh":{"n":7,"s":"x"}})");
}

TEST(JsonDocument, FilesReadAsWithTheUsualReader) {
  const std::string path = testing::TempDir() + "json_document_file.json";
  std::ofstream(path) << "{\"objects\": [\n  {\"name\": \"A\"},\n  {\"name\": }\n]}\n";
  nlohmann::json usualDoc;
  std::string usual, ours;
  JsonDocument doc;
  EXPECT_FALSE(eng::data::ReadJsonFile(path, usualDoc, usual));
  EXPECT_FALSE(doc.ReadFile(path, ours));
  EXPECT_EQ(ours, usual);
  std::ofstream(path, std::ios::trunc) << "{\"objects\": [{\"name\": \"A\"}]}";
  ASSERT_TRUE(doc.ReadFile(path, ours)) << ours;
  EXPECT_EQ(doc.root().find("objects")->operator[](0).find("name")->str(), "A");
  std::remove(path.c_str());
  EXPECT_FALSE(doc.ReadFile(path, ours));
  EXPECT_EQ(ours, "cannot be read");
}

namespace {

// Every object of a build (roots, then level by level) as the inspector shows it, then the error lines.
nlohmann::json BuildDump(eng::AssetDatabase& db, const JsonView& doc, bool dry) {
  eng::Scene scene("dump");
  nlohmann::json out = nlohmann::json::array();
  {
    eng::data::SceneBuilder b(db, dry);
    b.AddScene(doc, "assets/scenes/Dump.json", scene);
    b.Finish();
    std::vector<eng::GameObject*> order;
    for (auto* r : scene.GetRootGameObjects()) order.push_back(r);
    for (std::size_t i = 0; i < order.size(); ++i)
      for (auto& ch : order[i]->children()) order.push_back(ch.get());
    for (auto* g : order) out.push_back(eng::data::InspectObject(g));
    out.push_back(b.errors());
  }
  return out;
}

}  // namespace

TEST(JsonDocument, ScenesBuildTheSameFromEitherStore) {
  eng::Engine::Shutdown();
  eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
  namespace fs = std::filesystem;
  int files = 0;
  for (const char* root : {"/data/assets", "/data/broken"}) {
    const std::string dir = std::string(VOSTREL_FIXTURES) + root;
    eng::AssetDatabase db(dir);
    db.SetLogErrors(false);
    for (auto& e : fs::recursive_directory_iterator(dir + "/scenes")) {
      if (e.path().extension() != ".json") continue;
      std::string err;
      nlohmann::json usual;
      JsonDocument doc;
      bool ok = eng::data::ReadJsonFile(e.path().string(), usual, err);
      ASSERT_EQ(doc.ReadFile(e.path().string(), err), ok) << e.path();
      if (!ok) continue;
      ++files;
      for (bool dry : {true, false}) {
        nlohmann::json fromUsual = BuildDump(db, JsonView(usual), dry);
        nlohmann::json fromDoc = BuildDump(db, doc.root(), dry);
        EXPECT_EQ(fromDoc, fromUsual) << e.path() << (dry ? " (dry)" : "");
        EXPECT_GT(fromDoc.size(), 1u) << e.path();
      }
    }
  }
  EXPECT_GE(files, 3);
  eng::Engine::Shutdown();
  eng::Log::SetSink(nullptr);
}
