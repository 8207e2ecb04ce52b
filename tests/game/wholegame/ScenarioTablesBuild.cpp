// The runner's flow dump fields, from the program (app/), built as in the program.
#include "app/ScenarioFlowDump.cpp"  // NOLINT(bugprone-suspicious-include)
