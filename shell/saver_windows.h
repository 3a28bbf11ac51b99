// Classes, titles and styles of the saver windows by run mode.
#pragma once

#include <windows.h>

const char kSaverClass[] = "RSaverClass";
const char kPreviewClass[] = "RSaverClass2";
const char kTestClass[] = "RSaverClass3";

const char kSaverTitle[] = "Halvane";
const char kPreviewTitle[] = "Halvane Preview";
const char kTestTitle[] = "Halvane Test";

const DWORD kSaverStyle = WS_POPUP | WS_VISIBLE;
const DWORD kPreviewStyle = WS_CHILD | WS_VISIBLE;
const DWORD kTestStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// At most this many displays get a full-screen window.
const DWORD kMaxSaverWindows = 2;

// Preview hosts at least this wide hide the cursor; wider than it (in Preview
// and Saver mode) make the back buffer the screen's size.
const LONG kWidePreview = 300;

// Icon resource of the window classes.
const int kSaverIcon = 101;

// Whether a saver window is top-level, its parent the desktop window: the
// saver's own full screen. False when it was made inside another program's
// window (on Linux, a screensaver daemon's: XSCREENSAVER_WINDOW, -window-id),
// whose input is that program's.
bool DrawsOnItsOwnScreen(HWND window);
