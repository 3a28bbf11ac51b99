// Internal state of the Linux layer's windows: the process's X connection,
// X error trapping, and the records of this program's window classes and
// windows. Shared by the window, message, input, cursor and paint files.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

// The process's X connection, opened on first use; null when there is no
// display (the reason is written to standard error once).
Display* XDisplay();

// The connection if it is already open; never opens one.
Display* XDisplayIfOpen();

// Catches the X errors of the requests made while it lives, instead of the
// default handler ending the process.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    // Waits for the server and returns the first error code seen (0: none).
    int Finish();

private:
    Display* display;
    XErrorTrap* outer;
    int firstError = 0;
    friend int TrapHandler(Display*, XErrorEvent*);
};

// An atom by name, cached.
Atom XAtom(const char* name);

inline Window XWindowOf(HWND window) {
    return static_cast<Window>(reinterpret_cast<uintptr_t>(window));
}
inline HWND HwndOf(Window window) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
}

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

struct WindowRecord {
    Window id = 0;
    WindowClass windowClass;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr; // WS_CHILD: the window it sits in (may be foreign)
    HWND owner = nullptr;  // popups: the window it goes with
    bool visible = false;
    bool needsPaint = false;
    bool destroying = false;
    bool wantsGrab = false; // an above-all window takes the keyboard once shown
    bool fillsHost = false; // drawn into a daemon's window: follows its size
    int width = 0;
    int height = 0;
    HCURSOR cursor = nullptr; // shape shown while the display counter allows
    LONG_PTR userData = 0;
};

// The record of a window of this program; null for any other handle.
WindowRecord* FindRecord(HWND window);

// Every live window of this program, in creation order.
std::vector<WindowRecord*> AllRecords();

// Adds and removes records (the window files' business).
WindowRecord* AddRecord(Window id);
void RemoveRecord(HWND window);

// The class registered under a name (case-insensitive), or null.
const WindowClass* FindClass(const char* name);
bool AddClass(const WindowClass& windowClass);

// Runs the destruction of a window of ours: owned windows, WM_DESTROY,
// children, WM_NCDESTROY. serverGone: the X window is already destroyed.
void DestroyRecord(HWND window, bool serverGone);

// Re-applies the X cursor of every window of ours after a cursor change.
void ApplyCursors();

// Tries the keyboard grab of an above-all window that is shown.
void GrabIfWanted(WindowRecord& record);

// Turns one X event into messages (queued input, sent messages, paint marks).
void HandleXEvent(XEvent& event);

// Queues an input message (after posted messages, before paint).
void QueueInput(const MSG& message);

// Drops queued messages of a window that is gone.
void ForgetMessages(HWND window);

// Milliseconds of a monotonic clock, for messages without an X time stamp.
DWORD NowMilliseconds();

// Reads the X events and power notices waiting; with wait, first blocks until
// one arrives.
void PumpEvents(bool wait);

// The file descriptor of the power watch (-1: none) and its reader, which
// posts WM_POWERBROADCAST to the top-level windows.
int PowerWatchDescriptor();
void ReadPowerWatch();

// The window of another program that the saver draws into when it runs as a
// hack under the X screensaver daemon (0: none). Set by main.
Window HostWindow();
void SetHostWindow(Window window);

// Remembers the character a key message makes, for TranslateMessage.
void RememberKeyCharacter(const MSG& message, unsigned character);
bool RecallKeyCharacter(const MSG& message, unsigned* character);

} // namespace win32
