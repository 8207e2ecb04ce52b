#pragma once
// The screen lives in core (cameras and the renderer read it below ui); this path still works.
#include "platform/core/Screen.h"
