/*
 * Ties each task kind to its spelled name, in the registration for data and in a switch for code
 * that needs the text; a new kind needs an entry in both.
 */
#include "game/interaction/TaskMainEnum.h"

#include "platform/data/Registry.h"

REGISTER_ENUM(TaskMainEnum, {{"THROW_GARBAGE", TaskMainEnum::THROW_GARBAGE},
                             {"TRASH_BIN", TaskMainEnum::TRASH_BIN},
                             {"PAINTING", TaskMainEnum::PAINTING},
                             {"PLACEMENT", TaskMainEnum::PLACEMENT},
                             {"TILES", TaskMainEnum::TILES},
                             {"SCREEN_DUST", TaskMainEnum::SCREEN_DUST}});

const char* TaskMainEnumName(TaskMainEnum e) {
  switch (e) {
    case TaskMainEnum::THROW_GARBAGE: return "THROW_GARBAGE";
    case TaskMainEnum::TRASH_BIN: return "TRASH_BIN";
    case TaskMainEnum::PAINTING: return "PAINTING";
    case TaskMainEnum::PLACEMENT: return "PLACEMENT";
    case TaskMainEnum::TILES: return "TILES";
    case TaskMainEnum::SCREEN_DUST: return "SCREEN_DUST";
  }
  // Reached only by a value outside the enumerators, such as one cast from a stray integer.
  return "?";
}
