// The runner lives in the program (app/); these tests build it in.
#include "app/ScenarioRunner.cpp"  // NOLINT(bugprone-suspicious-include)
