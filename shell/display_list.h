// The display list made at start-up: the desktop's display devices with their
// rectangles and monitor handles, at most nine of them.
//
// RSaver::EnumerateDisplays fills its own `displays` and `displayCount` with
// ListDisplays; window creation uses the first entries to place the saver
// windows.
#pragma once

#include <windows.h>

#include "shell/display_info.h"

// How many entries the list holds at most.
constexpr DWORD kMaxDisplays = 9;

// Lists the display devices: mirroring drivers are skipped, devices not
// attached to the desktop get an entry with a zero rectangle and no monitor,
// and the primary device is placed at (0, 0) whatever position its mode gives.
void ListDisplays(DisplayInfo (&displays)[kMaxDisplays], DWORD& displayCount);
