#include "services/GDPRScript.h"

REGISTER_COMPONENT(GDPRScript);
