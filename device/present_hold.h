// Test aid: a Present that takes 20 s, as a driver stuck in one frame would.
//
//   HALVANE_HOLD_PRESENT=n   the Present of scene frame n (1 is the first)
//                            starts 20 s late; when the hold begins, standard
//                            error says "halvane: holding the Present of
//                            frame n for 20 s", which a test waits for
//
// Inert when the variable is not set. It shows that input still ends a
// full-screen run while a frame is stuck (shell/frame_watchdog.h).
#pragma once

// Just before each scene frame's Present: holds it when it is the frame asked
// for.
void HoldScenePresentIfAsked();

// The frame to hold from the variable's text (0: none; null or not a whole
// positive number gives none).
unsigned ParseHeldFrame(const char* text);
