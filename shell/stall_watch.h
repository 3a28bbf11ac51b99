// What the frame watchdog (frame_watchdog.h) decides from its samples of the
// input state: whether the input read while a frame is stuck ends the run by
// the window procedure's rules. Free of threads and of the system, so that
// tests can drive it sample by sample.
#pragma once

#include <windows.h>

#include "shell/mouse_rule.h"
#include "shell/run_mode.h"

// A frame counts as stuck once it has been in progress this long; before
// that the watchdog reads no input at all.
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
    // Starts watching a stuck frame. Its first key sample only says which
    // keys are down already (they are no new press), since what went down
    // before the watchdog asked is not its to see.
    void WatchFrame(unsigned frame, MousePosition windowLast, DWORD windowMoves);

    // One sample of the stuck frame being watched: `keys[vk]` is
    // GetAsyncKeyState(vk) (0x8000: down now, 0x0001: went down since the last
    // sample), Alt and Ctrl read after the other keys (ModifierKeysLast);
    // `cursor` is where the pointer is. True when the run is to end: a key
    // that makes WM_KEYDOWN went down, or the mouse rule was met counting on
    // from the window's own counts.
    bool Sample(const SHORT keys[256], POINT cursor);

    // What met the rule once Sample said so: a key (else the mouse).
    bool EndedByKey() const { return keyEnds; }

private:
    // Whether a key that ends the run went down in this sample.
    bool EndingKeyWentDown(const SHORT keys[256]);

    RunMode mode;
    SaverError error;
    bool exitOnMouse;
    bool wasDown[256] = {};
    unsigned watched = 0;
    bool firstSample = true;
    bool keyEnds = false, mouseEnds = false;
    MousePosition last;
    DWORD moves = 0;
};
