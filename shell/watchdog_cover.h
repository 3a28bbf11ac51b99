// The watchdog's cover window and its wait between samples (frame_watchdog.h).
//
// Some implementations of the system's calls hand keyboard input to a
// process only through the thread that owns the window under the pointer
// (Wine on X11 without a window manager): while the window's thread is stuck,
// no other thread sees a key, by GetAsyncKeyState, a hook or raw input. A
// topmost window of the watchdog's own thread, shown without activation over
// the screen while a frame is stuck (painted with what the screen showed, so
// the stuck frame stays on view), takes that input instead; the key state
// then comes in as usual. The Linux build's own layer samples keys without
// it, and its wait pumps no messages.
#pragma once

#include <windows.h>

// Shows the cover while `stuck`, hides it otherwise; made on first use, on
// the calling (the watchdog's) thread.
void CoverWhileStuck(bool stuck);
// Waits `milliseconds`, handling the cover's messages meanwhile.
void WaitAndPumpCover(DWORD milliseconds);
// Destroys the cover, on the thread that made it.
void DestroyCover();
