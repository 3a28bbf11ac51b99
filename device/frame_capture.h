// The picture and timing side of the test and preview aid (preview_aid.h):
// writes the asked-for loading-screen steps and scene frames as PNG files,
// counts scene frames, ends the run after the last one asked for, and writes
// the timing report. Every call does nothing unless the aid asks for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class RSaver;

// Between EndScene and Present of the loading screen at `step`.
void CaptureLoadingScreen(int step);
// At the start of a scene frame (for the drawing time in the report).
void NoteSceneFrameStart();
// Between EndScene and Present of a scene frame.
void CaptureSceneFrame();
// After Present of a scene frame: counts it, and ends the run after the last
// frame asked for.
void NoteSceneFramePresented(RSaver& saver);
// Writes the timing report (when one is asked for), once per run, with how
// the run ended: "frames" when the last frame asked for ended it, else
// `ending`: "saver" (the saver's own teardown: a key, the mouse, a power
// suspend, a lost device), "stuck_key" or "stuck_mouse" (the frame watchdog
// ended a stuck frame), "window" (the loop's window went: a preview's host,
// a daemon's window). `keyEvents` is the count of key events that reached
// the process outside its windows' messages (shell/key_events.h). Later
// calls do nothing. Safe on any thread: the watchdog writes it while the
// program's thread is stuck in the driver.
void WriteRunReport(const char* ending, unsigned long keyEvents);

// Encodes 8-bit RGB rows (top first, width x 3 bytes each) as a PNG file.
std::vector<uint8_t> EncodePng(const uint8_t* rgb, int width, int height);
// Writes bytes to the regular file at `path` (created, or emptied first);
// false after a message on standard error naming `what` ("picture",
// "report"), the path and why, when it cannot: a pipe, a device or a
// directory is refused without waiting or writing.
bool WriteAidFile(const char* what, const std::string& path, const std::vector<uint8_t>& bytes);
