#include "platform/data/JsonFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include <simdjson.h>

namespace eng::data {

namespace {

// The library counts bytes; designers count lines.
std::string Where(const std::string& text, std::size_t at) {
  at = std::min(at, text.size());
  int line = 1, col = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Offset of the bracket that opens level kMaxJsonDepth + 1, or npos.
std::size_t TooDeepAt(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string::npos;
}

// A \u escape in the surrogate range (D800-DFFF): nlohmann refuses lone halves, and simdjson's
// versions have not all agreed, so such text takes the usual parse.
bool HasSurrogateEscape(const std::string& text) {
  for (std::size_t i = text.find("\\u"); i != std::string::npos; i = text.find("\\u", i + 1)) {
    if (i + 3 >= text.size() || (text[i + 2] != 'd' && text[i + 2] != 'D')) continue;
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 3])));
    if ((c >= '8' && c <= '9') || (c >= 'a' && c <= 'f')) return true;
  }
  return false;
}

using Json = nlohmann::json;

Json Convert(simdjson::dom::element e) {
  using T = simdjson::dom::element_type;
  switch (e.type()) {
    case T::OBJECT: {
      Json j(Json::value_t::object);
      auto& o = j.get_ref<Json::object_t&>();
      // A repeated key keeps its last value, as nlohmann's own parse does.
      for (auto f : simdjson::dom::object(e)) o.insert_or_assign(std::string(f.key), Convert(f.value));
      return j;
    }
    case T::ARRAY: {
      Json j(Json::value_t::array);
      auto& a = j.get_ref<Json::array_t&>();
      simdjson::dom::array arr(e);
      a.reserve(arr.size());
      for (auto v : arr) a.push_back(Convert(v));
      return j;
    }
    case T::STRING:
      return Json(std::string(std::string_view(e)));
    case T::INT64: {
      // nlohmann keeps non-negative whole numbers unsigned.
      int64_t v = int64_t(e);
      return v < 0 ? Json(v) : Json(static_cast<uint64_t>(v));
    }
    case T::UINT64:
      return Json(uint64_t(e));
    case T::DOUBLE:
      return Json(double(e));
    case T::BOOL:
      return Json(bool(e));
    case T::NULL_VALUE:
      return Json(nullptr);
  }
  return Json();
}

}  // namespace

bool ParseLargeJsonText(const std::string& text, nlohmann::json& out, std::string& error) {
  if (TooDeepAt(text) == std::string::npos && !HasSurrogateEscape(text)) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text).get(root) == simdjson::SUCCESS) {
      out = Convert(root);
      return true;
    }
  }
  return ParseJsonText(text, out, error);  // the usual parse names the fault
}

bool ParseJsonText(const std::string& text, nlohmann::json& out, std::string& error) {
  if (std::size_t deep = TooDeepAt(text); deep != std::string::npos) {
    error = "malformed JSON at " + Where(text, deep) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
            " levels";
    return false;
  }
  try {
    out = nlohmann::json::parse(text);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." -> the reason.
    auto p = what.find(": ");
    error = "malformed JSON at " + Where(text, e.byte ? e.byte - 1 : 0) +
            (p == std::string::npos ? "" : what.substr(p));
    return false;
  } catch (const nlohmann::json::exception& e) {
    // The parser throws others too: a number beyond any double (1e999) is out_of_range.406.
    std::string what = e.what();
    auto p = what.find("] ");
    error = "malformed JSON: " + (p == std::string::npos ? what : what.substr(p + 2));
    return false;
  }
}

bool ReadJsonFileText(const std::string& fullPath, std::string& text, std::string& error) {
  std::ifstream in(fullPath, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  if (size < 0 || static_cast<std::size_t>(size) > kMaxJsonFileBytes) {
    error = "is too large to be a data file";
    return false;
  }
  in.seekg(0);
  // Room for simdjson's padding, so it need not copy the text.
  text.reserve(static_cast<std::size_t>(size) + simdjson::SIMDJSON_PADDING);
  text.assign(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), size);
  return true;
}

bool ReadJsonFile(const std::string& fullPath, nlohmann::json& out, std::string& error) {
  std::string text;
  return ReadJsonFileText(fullPath, text, error) && ParseJsonText(text, out, error);
}

bool ReadLargeJsonFile(const std::string& fullPath, nlohmann::json& out, std::string& error) {
  std::string text;
  return ReadJsonFileText(fullPath, text, error) && ParseLargeJsonText(text, out, error);
}

}  // namespace eng::data
