#include "platform/data/JsonFile.h"

#include <fstream>
#include <sstream>

namespace eng::data {

bool ParseJsonText(const std::string& text, nlohmann::json& out, std::string& error) {
  try {
    out = nlohmann::json::parse(text);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    // The library counts bytes; designers count lines.
    std::size_t at = std::min<std::size_t>(e.byte ? e.byte - 1 : 0, text.size());
    int line = 1, col = 1;
    for (std::size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." -> the reason.
    auto p = what.find(": ");
    error = "malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(col) +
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
