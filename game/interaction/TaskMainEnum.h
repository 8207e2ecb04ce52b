#pragma once
// The kind of a task line, of its row and of everything that reports to it. Lines and reporters
// are matched by equality only.
#include <cstdint>

enum class TaskMainEnum : int32_t {
  THROW_GARBAGE = 0,
  TRASH_BIN = 1,
  PAINTING = 2,
  PLACEMENT = 3,
  TILES = 4,
  SCREEN_DUST = 5,
};

// The kind's name as scene data spells it ("TRASH_BIN"); "?" for a value outside the list.
const char* TaskMainEnumName(TaskMainEnum e);
