/*
 * Strips markup from a string and records the colour in force at each code point that remains.
 * Parse walks the text once with a stack of open colours, skipping the tags it accepts and copying
 * the rest through append. ParseColor reads a colour tag's value, and its failure is what leaves
 * that tag in the text. Bold, italic and size tags are dropped without leaving a trace in the
 * result.
 */
#include "platform/render/RichText.h"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace eng {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx. Parse adds no colour for them, which keeps
// `colors` at one entry per code point.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<Color> RichText::ParseColor(const std::string& raw) {
  std::string v = raw;
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') {
    if (v.size() != 7 && v.size() != 9) return std::nullopt;
    float ch[4] = {1, 1, 1, 1};
    // Two digits a channel; with no alpha pair ch[3] stays 1. "#FF8000" gives 255, 128 and 0, each
    // over 255. The length check above keeps i + 1 inside the string.
    for (size_t i = 1, k = 0; i < v.size(); i += 2, ++k) {
      int hi = HexDigit(v[i]), lo = HexDigit(v[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color(ch[0], ch[1], ch[2], ch[3]);
  }
  static const std::pair<const char*, Color> kNames[] = {
      {"black", {0, 0, 0, 1}},       {"white", {1, 1, 1, 1}},       {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}},    {"lime", {0, 1, 0, 1}},        {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 1, 0, 1}},      {"cyan", {0, 1, 1, 1}},        {"magenta", {1, 0, 1, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
  };
  // The match is exact, so "Red" is unknown.
  for (const auto& [name, c] : kNames)
    if (v == name) return c;
  return std::nullopt;
}

RichText RichText::Parse(const std::string& text) {
  RichText out;
  std::vector<Color> stack;
  size_t i = 0;
  auto append = [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) {
      out.plain += text[k];
      if (!IsContinuation(static_cast<unsigned char>(text[k])))
        out.colors.push_back(stack.empty() ? std::nullopt : std::optional<Color>(stack.back()));
    }
  };
  while (i < text.size()) {
    if (text[i] == '<') {
      size_t end = text.find('>', i);
      if (end != std::string::npos) {
        std::string tag = text.substr(i + 1, end - i - 1);
        bool known = true;
        if (tag.rfind("color=", 0) == 0) {
          if (auto c = ParseColor(tag.substr(6))) stack.push_back(*c);
          else known = false;
        } else if (tag == "/color") {
          // A closing tag with no colour open is still removed from the text.
          if (!stack.empty()) stack.pop_back();
        } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "/size") {
        } else if (tag.rfind("size=", 0) == 0 && tag.size() > 5) {
          char* e = nullptr;
          std::strtod(tag.c_str() + 5, &e);
          // The whole value must read as a number: "size=20" is dropped, "size=20px" stays as
          // text.
          known = e && *e == '\0';
        } else {
          known = false;
        }
        if (known) {
          i = end + 1;
          continue;
        }
      }
    }
    // Searching from i + 1 gets past a '<' that opened no known tag, so it is copied as text and
    // the loop moves on.
    size_t next = text.find('<', i + 1);
    if (next == std::string::npos) next = text.size();
    append(i, next);
    i = next;
  }
  return out;
}

}  // namespace eng
