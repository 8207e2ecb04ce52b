#pragma once
// A scene event that passes a value to its calls (see platform/core/SceneEvent.h).
#include "platform/core/SceneEvent.h"

namespace eng {

template <class T>
using ValueEvent = BasicSceneEvent<T>;

}  // namespace eng
