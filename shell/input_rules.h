// The input rules that end a full-screen run, free of windows: the window
// procedure applies them to its messages, and the frame watchdog to the input
// state it reads while a frame is stuck, so that both end the run on exactly
// the same input.
#pragma once

#include <windows.h>

#include "shell/run_mode.h"

// Whether a key message ends the run: WM_KEYDOWN, whatever the key, except in
// test mode (system keys come as WM_SYSKEYDOWN and never do).
bool KeyMessageEndsRun(RunMode mode, UINT message);

// Whether mouse movement counts towards the mouse rule (mouse_rule.h): only
// in a full-screen run that has Direct3D, and only with "ExitOnMouse" on.
bool MouseRuleApplies(RunMode mode, SaverError error, bool exitOnMouse);

// The message the system makes of a key going down, for code that reads the
// key state instead of messages: WM_SYSKEYDOWN for F10, for Alt itself and
// for any key while Alt is held, unless Ctrl is held too; WM_KEYDOWN
// otherwise.
UINT KeyDownMessage(int virtualKey, bool altDown, bool ctrlDown);
