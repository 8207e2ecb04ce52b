#pragma once
// Keys by code and by the names scene data and scripts use ("a", "space", "left shift", "f1").
#include <string_view>

namespace eng {

enum class KeyCode {
  None = 0,
  Backspace, Tab, Return, Escape, Space, Delete,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Mouse0, Mouse1, Mouse2,
  Count
};

// The key named `name` (case-insensitive; "" or unknown gives None).
KeyCode KeyFromName(std::string_view name);
// The canonical lower-case name of `k` ("left shift"); "" for None.
std::string_view KeyName(KeyCode k);

}  // namespace eng
