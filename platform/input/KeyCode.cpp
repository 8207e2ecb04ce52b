/*
 * Translates between key codes and their lower-case names through one table indexed by code and
 * built on first use. KeyName reads a slot directly, while KeyFromName lower-cases its input,
 * tries two aliases and then searches the slots in order.
 */
#include "platform/input/KeyCode.h"

#include <array>
#include <cctype>
#include <string>

namespace eng {

namespace {

struct Names {
  std::array<std::string, static_cast<size_t>(KeyCode::Count)> byCode;
  Names() {
    auto set = [&](KeyCode k, const char* n) { byCode[static_cast<size_t>(k)] = n; };
    set(KeyCode::Backspace, "backspace");
    set(KeyCode::Tab, "tab");
    set(KeyCode::Return, "return");
    set(KeyCode::Escape, "escape");
    set(KeyCode::Space, "space");
    set(KeyCode::Delete, "delete");
    // Relies on the digits being consecutive in the enum, as the loops below do for letters and
    // function keys: Alpha0 + 3 gets "3".
    for (int i = 0; i <= 9; ++i)
      byCode[static_cast<size_t>(KeyCode::Alpha0) + i] = std::string(1, static_cast<char>('0' + i));
    for (int i = 0; i < 26; ++i)
      byCode[static_cast<size_t>(KeyCode::A) + i] = std::string(1, static_cast<char>('a' + i));
    set(KeyCode::UpArrow, "up");
    set(KeyCode::DownArrow, "down");
    set(KeyCode::LeftArrow, "left");
    set(KeyCode::RightArrow, "right");
    set(KeyCode::LeftShift, "left shift");
    set(KeyCode::RightShift, "right shift");
    set(KeyCode::LeftControl, "left ctrl");
    set(KeyCode::RightControl, "right ctrl");
    set(KeyCode::LeftAlt, "left alt");
    set(KeyCode::RightAlt, "right alt");
    for (int i = 0; i < 12; ++i)
      byCode[static_cast<size_t>(KeyCode::F1) + i] = "f" + std::to_string(i + 1);
    set(KeyCode::Mouse0, "mouse 0");
    set(KeyCode::Mouse1, "mouse 1");
    set(KeyCode::Mouse2, "mouse 2");
  }
};

const Names& N() {
  static Names n;
  return n;
}

}  // namespace

KeyCode KeyFromName(std::string_view name) {
  if (name.empty()) return KeyCode::None;
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Aliases are handled here because a slot holds one name; KeyName gives "return" for this key.
  if (lower == "enter") return KeyCode::Return;
  if (lower == "esc") return KeyCode::Escape;
  const auto& names = N().byCode;
  // Starts at 1 to skip None, whose slot has no name.
  for (size_t i = 1; i < names.size(); ++i)
    if (names[i] == lower) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

std::string_view KeyName(KeyCode k) {
  auto i = static_cast<size_t>(k);
  // Also catches a negative code, which becomes a huge size_t.
  if (i >= N().byCode.size()) return {};
  return N().byCode[i];
}

}  // namespace eng
