// Test aid: a Present that takes 20 s, as a driver stuck in one frame would.
//
//   HALVANE_HOLD_PRESENT=n   the Present of scene frame n (1 is the first)
//                            starts 20 s late
//   HALVANE_HOLD_PRESENT=Ln  the same for the loading screen at step n (6 is
//                            the first shown, 0 the last)
//
// When the hold begins, standard error says "halvane: holding the Present of
// frame n for 20 s" (or "of loading step n"), which a test waits for. Inert
// when the variable is not set; a value of another form is refused by name
// (platform/switches/switches.h). It shows that input still ends a
// full-screen run while a frame is stuck (shell/frame_watchdog.h).
#pragma once

#include <string>

// Which Present to hold.
struct HeldPresent {
    bool given = false;   // false: hold none
    bool loading = false; // a loading-screen step rather than a scene frame
    unsigned number = 0;  // the scene frame (1 and up) or the loading step (0 to 6)
};

// The Present to hold from the variable's text (null: none). A text of
// another form holds none and sets `refusal` to the message naming the aid.
HeldPresent ParseHeldPresent(const char* text, std::string* refusal);

// Just before each scene frame's Present: holds it when it is the frame asked
// for.
void HoldScenePresentIfAsked();
// Just before the Present of the loading screen at `step`: holds it when it
// is the step asked for.
void HoldLoadingPresentIfAsked(int step);
