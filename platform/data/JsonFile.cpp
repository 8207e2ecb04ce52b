#include "platform/data/JsonFile.h"

#include <algorithm>
#include <fstream>
#include <sstream>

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

}  // namespace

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

bool ReadJsonFile(const std::string& fullPath, nlohmann::json& out, std::string& error) {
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
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), size);
  return ParseJsonText(text, out, error);
}

}  // namespace eng::data
