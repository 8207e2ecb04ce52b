// The fast reader of scene and template files must give what the usual parse gives: the same
// value with the same number kinds, and for faulty text the same error line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/data/JsonFile.h"

namespace {

// Same value, and the same kind at every node (== alone takes 1 and 1u and 1.0 as equal).
bool SameKinds(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto o = b.find(it.key());
      if (o == b.end() || !SameKinds(it.value(), *o)) return false;
    }
    return true;
  }
  if (a.is_array()) {
    for (size_t i = 0; i < a.size(); ++i)
      if (!SameKinds(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

}  // namespace

TEST(LargeJsonText, ReadsWhatTheUsualParseReadsAndFailsWithItsErrors) {
  const int max = eng::data::kMaxJsonDepth;
  const std::string cases[] = {
      // values the scene data holds
      R"({"objects": [{"name": "Crate", "position": [1, -2.5, 0], "layer": 3, "active": false,
          "components": [{"type": "Mover", "speed": 1e2, "label": "caf\u00e9 \"quoted\" \\ / \n",
          "steps": [], "none": null, "map": {}}]}]})",
      // number kinds: non-negative whole numbers are unsigned, negative ones signed
      "[0, 1, -1, 1.0, -0.0, 1E-400, 9223372036854775807, 9223372036854775808, 18446744073709551615, "
      "-9223372036854775808]",
      "18446744073709551616",  // beyond 64 bits: a double in the usual parse
      // a repeated key keeps its last value
      R"({"a": 1, "b": 2, "a": "last"})",
      // a surrogate pair, and lone halves (the usual parse refuses those)
      R"(["\ud83d\ude00"])", R"(["\udc00"])", R"(["\ud800 x"])", R"(["\uDBFF"])",
      // faults
      "", "   ", "{", "[1, 2,]", "{\"a\": 1,}", "[1] 2", "{\"a\" 1}", "[01]", "[1.]", "[.5]", "[+1]",
      "[\"tab\there\"]", "[\"\xff\xfe\"]", "[\"a\x01\"]", "// comment\n{}", "{'a': 1}", "[true, nul]",
      "1e999", "[-1e400]", std::string("[1]\0[2]", 7), std::string("[\"a\0b\"]", 7),
      "\xEF\xBB\xBF{\"bom\": 1}",
      // nesting at and past the limit
      std::string(max, '[') + std::string(max, ']'), std::string(max + 1, '[') + std::string(max + 1, ']'),
  };
  for (const std::string& text : cases) {
    nlohmann::json usual, large;
    std::string usualErr, largeErr;
    bool usualOk = eng::data::ParseJsonText(text, usual, usualErr);
    bool largeOk = eng::data::ParseLargeJsonText(text, large, largeErr);
    const std::string shown = text.substr(0, 60);
    ASSERT_EQ(largeOk, usualOk) << shown << ": " << usualErr;
    EXPECT_EQ(largeErr, usualErr) << shown;
    if (usualOk) {
      EXPECT_TRUE(SameKinds(large, usual)) << shown << "\n" << large.dump() << "\n" << usual.dump();
    }
  }
}

TEST(LargeJsonText, FilesReadAsWithTheUsualReader) {
  const std::string path = testing::TempDir() + "large_json_file.json";
  std::ofstream(path) << "{\"objects\": [\n  {\"name\": \"A\"},\n  {\"name\": }\n]}\n";
  nlohmann::json doc;
  std::string usual, large;
  EXPECT_FALSE(eng::data::ReadJsonFile(path, doc, usual));
  EXPECT_FALSE(eng::data::ReadLargeJsonFile(path, doc, large));
  EXPECT_EQ(large, usual);
  EXPECT_NE(large.find("malformed JSON at line 3, column"), std::string::npos) << large;

  std::ofstream(path, std::ios::trunc) << "{\"objects\": [{\"name\": \"A\"}]}";
  ASSERT_TRUE(eng::data::ReadLargeJsonFile(path, doc, large)) << large;
  EXPECT_EQ(doc["objects"][0]["name"], "A");
  std::remove(path.c_str());

  EXPECT_FALSE(eng::data::ReadLargeJsonFile(path, doc, large));
  EXPECT_EQ(large, "cannot be read");
}
