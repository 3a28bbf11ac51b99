// What the frame watchdog (frame_watchdog.h) decides from its samples of the
// input state: whether the frame in progress is stuck and the input since it
// began ends the run by the window procedure's rules. Free of threads and of
// the system, so that tests can drive it sample by sample.
#pragma once

#include <windows.h>

#include "shell/mouse_rule.h"
#include "shell/run_mode.h"

// A frame counts as stuck once it has been in progress this long.
const DWORD kStuckFrameMs = 1000;

// Mouse buttons have virtual-key codes too; clicks never end the saver.
bool IsMouseButtonKey(int virtualKey);

// The virtual keys 1-255 in the order a sample reads them: Alt and Ctrl
// (both sides) last, so that an Alt pressed just before a key is seen in the
// same sample.
const int* ModifierKeysLast();

class StallWatch {
public:
    StallWatch(RunMode mode, SaverError error, bool exitOnMouse);

    // Whether `frame` (a frame's serial number, never 0) is one not watched
    // yet; the caller then hands over the window procedure's mouse counts as
    // they stand, with WatchFrame, before the next Sample.
    bool IsNewFrame(unsigned frame) const { return frame != watched; }
    void WatchFrame(unsigned frame, MousePosition windowLast, DWORD windowMoves);

    // One sample. `frame` is the frame in progress (0: none) and `elapsedMs`
    // how long it has been; `keys[vk]` is GetAsyncKeyState(vk) (0x8000: down
    // now, 0x0001: went down since the last sample), Alt and Ctrl read after
    // the other keys (ModifierKeysLast); `cursor` is where the
    // pointer is. True when the run is to end: the frame is stuck, and since
    // it began a key that makes WM_KEYDOWN went down, or the mouse rule was
    // met counting on from the window's own counts.
    bool Sample(unsigned frame, DWORD elapsedMs, const SHORT keys[256], POINT cursor);

private:
    // Whether a key that ends the run went down in this sample.
    bool EndingKeyWentDown(const SHORT keys[256]);

    RunMode mode;
    SaverError error;
    bool exitOnMouse;
    bool wasDown[256] = {};
    unsigned watched = 0;
    bool keyEnds = false, mouseEnds = false;
    MousePosition last;
    DWORD moves = 0;
};
