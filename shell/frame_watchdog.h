// The frame watchdog: a key, or with "ExitOnMouse" the mouse rule, ends a
// full-screen run within about a second even while a frame is stuck in the
// graphics driver.
//
// Why: the run loop reads its messages between frames only, so a frame that
// keeps the driver busy for half a minute would keep the saver on the screen
// for as long, whatever the user does. The same holds for each step of the
// scene's build behind the loading screen, which runs before the loop.
//
// When: only in a full-screen run of the saver's own, whose window is a
// top-level window (saver_windows.h, DrawsOnItsOwnScreen). Inside another
// program's window (a screensaver daemon's, or its settings' preview) the
// input belongs to that program, which ends the run itself, and there is no
// watchdog at all.
//
// How: the run loop marks the start and end of each frame, and the loading
// screen the end of each step (RSaver::LoadingStepShown). A thread of its own
// looks at those marks only; it reads no input of any kind while frames
// come. Once a frame has been in progress for more than a second it samples
// the input state every 15 ms with GetAsyncKeyState (every key) and
// GetCursorPos, which answer while the window's thread is busy, and the
// window procedure's rules (input_rules.h, mouse_rule.h) apply to what it
// reads: a key that makes WM_KEYDOWN, or the sixth distinct mouse position
// counted on from the window's own count, ends the process. When the frame
// ends it stops asking at once (the Linux layer then ends its record of keys
// shortly after; platform/README.md).
//
// Ending while the program's thread is inside the driver: nothing that waits
// for that thread, or uses the device it holds, can be called, so the
// watchdog writes the test aid's report (if asked for), clears the running
// mark and terminates the process with exit code 0, as a normal end does.
// The windows, the hidden cursor and a display mode the device set belong to
// the process and are given back by the system as it goes; the driver's
// threads end with it.
//
// Where keyboard input reaches a process only through the thread owning the
// window under the pointer (Wine without a window manager), a stuck frame also
// shows a cover window of the watchdog's own thread (watchdog_cover.h).
#pragma once

class RSaver;

// Starts the watchdog for a full-screen run of `saver`; false when the thread
// cannot be made (the run goes on without it).
bool StartFrameWatchdog(const RSaver& saver);
// The marks around each piece of work the watchdog watches: a scene frame,
// or a step of the scene's build. Harmless without a watchdog.
void WatchdogFrameBegins();
void WatchdogFrameEnds();
// After the run: the watchdog no longer acts, and its thread ends.
void StopFrameWatchdog();

// Key state changes the watchdog's reads have seen (a press since the last
// read, or a key going down or up between two reads), over the run.
unsigned long WatchdogKeyChangesRead();
