#include "game/flow/Mail.h"

REGISTER_COMPONENT(Mail);
