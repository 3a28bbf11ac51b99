// The fixed texts the run loop shows when the device or the scene could not
// be made.
#pragma once

#include "shell/run_mode.h"

// The message for a run error code, or null for SceneFailed, whose own
// message the scene build has already shown.
const char* RunErrorMessage(int error);
