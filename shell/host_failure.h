// A run that cannot start in a host's window (the preview panel's window, or
// on Linux a screensaver daemon's) says so on standard error, not in a box:
// a box would wait behind the host's window for a click that nobody can
// give, and the process would never end. The saver's own full screen and the
// settings keep the box, where a person at the screen answers it.
#pragma once

#include <windows.h>

// Says why the preview could not start in `parent` (null: none was given):
//   halvane: Initialization failed...: there is no window 12345678
void SayCannotStartInHost(HWND parent);
