// The runner's menu commands and dump fields, from the program (app/).
#include "app/ScenarioMenuCommands.cpp"  // NOLINT(bugprone-suspicious-include)
