#pragma once
// Reading JSON documents from disk with errors that point at a line and column.
#include <string>

#include <nlohmann/json.hpp>

namespace eng::data {

// Largest data file we read; anything bigger is a mistake, not a level.
constexpr std::size_t kMaxJsonFileBytes = 64u << 20;
// Deepest nesting of lists and objects we read: copying or printing a value recurses once per
// level, so a deeper file would overflow the stack. Real data nests under 20.
constexpr int kMaxJsonDepth = 256;

// Reads `fullPath` whole into `text`, with room after it for simdjson's padding; false with why
// it could not be read (or that it is larger than any data file) in `error`.
bool ReadJsonFileText(const std::string& fullPath, std::string& text, std::string& error);
// Reads and parses `fullPath`; false with "line L, column C: what" (or why the file could not
// be read) in `error`.
bool ReadJsonFile(const std::string& fullPath, nlohmann::json& out, std::string& error);
// Parses `text`; same errors.
bool ParseJsonText(const std::string& text, nlohmann::json& out, std::string& error);

// The same for large files (scenes, templates): the same value and the same errors, read with
// simdjson, which takes a tenth of the time of the usual parse (half of a 10,000-object scene's
// load was the parse). Text that simdjson rejects, or that holds a \u escape of a surrogate (which
// the two libraries judge differently), is parsed the usual way, so errors read as before. One
// difference: "-0" reads as the unsigned number 0 rather than the signed one.
bool ParseLargeJsonText(const std::string& text, nlohmann::json& out, std::string& error);
bool ReadLargeJsonFile(const std::string& fullPath, nlohmann::json& out, std::string& error);

}  // namespace eng::data
