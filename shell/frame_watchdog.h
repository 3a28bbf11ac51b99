// The frame watchdog: a key, or with "ExitOnMouse" the mouse rule, ends a
// full-screen run within about a second even while a frame is stuck in the
// graphics driver.
//
// Why: the run loop reads its messages between frames only, so a frame that
// keeps the driver busy for half a minute would keep the saver on the screen
// for as long, whatever the user does.
//
// How: a thread of its own samples the input state (every 15 ms once a frame
// is slow, every 100 ms otherwise) with GetAsyncKeyState (every key) and
// GetCursorPos, which answer while the window's thread is busy. The run loop
// marks the start and end of each frame. Once a frame has been in progress
// for more than a second, the window procedure's rules (input_rules.h,
// mouse_rule.h) apply to what was sampled since that frame began: a key that
// makes WM_KEYDOWN, or the sixth distinct mouse position counted on from the
// window's own count, ends the process.
// While frames keep coming the watchdog only samples.
//
// Ending while the program's thread is inside the driver: nothing that waits
// for that thread, or uses the device it holds, can be called, so the
// watchdog clears the running mark and terminates the process with exit code
// 0, as a normal end does. The windows, the hidden cursor and a display mode
// the device set belong to the process and are given back by the system as
// it goes; the driver's threads end with it.
//
// Where keyboard input reaches a process only through the thread owning the
// window under the pointer (Wine without a window manager), a stuck frame also
// shows a cover window of the watchdog's own thread (watchdog_cover.h).
#pragma once

class RSaver;

// Starts the watchdog for a full-screen run of `saver`; false when the thread
// cannot be made (the run goes on without it).
bool StartFrameWatchdog(const RSaver& saver);
// The run loop's marks around each frame.
void WatchdogFrameBegins();
void WatchdogFrameEnds();
// After the run: the watchdog no longer acts, and its thread ends.
void StopFrameWatchdog();
