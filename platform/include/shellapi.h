// The shell functions, under the system header's name: on Windows they are
// not part of <windows.h> in a lean build, so the programs include this too.
#pragma once

#include "win32/shell.h"
