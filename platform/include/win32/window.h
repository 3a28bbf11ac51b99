// Win32 windows, the message queue and input of the Linux layer, over X11.
//
// An HWND is the X window id cast to a pointer, so a window id given by
// another program (a preview host, the X screensaver daemon) is directly a
// parent, and FindWindowA sees windows of every process on the display.
// Window procedures are called on the one thread that made the window, from
// DispatchMessageA for queued messages and directly for sent ones, as on
// Windows. X events become the Windows input messages (keys with virtual-key
// codes, mouse positions packed in the low and high words of lParam).
#pragma once

#include "win32/base.h"

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef WORD ATOM;

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
#define WM_POWERBROADCAST 0x0218
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_SIZE kinds (wParam).
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_POWERBROADCAST events.
#define PBT_APMSUSPEND 0x0004

// WM_SYSCOMMAND commands.
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_SCREENSAVE 0xF140

// Hit-test code given with WM_SETCURSOR.
#define HTCLIENT 1

// Mouse-key flags in wParam of the mouse messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define WHEEL_DELTA 120

#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TABSTOP 0x00010000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define WS_EX_TOPMOST 0x00000008L

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002

#define CW_USEDEFAULT ((int)0x80000000)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define HWND_TOP ((HWND)0)
#define HWND_TOPMOST ((HWND)-1)

// PeekMessageA options.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Window data slots.
#define GWLP_USERDATA (-21)

// Virtual-key codes (letters and digits are their upper-case ASCII codes).
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// Standard cursor and icon.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

// Registers a window class for CreateWindowExA; 0 when the name is taken or
// the class has no procedure.
ATOM RegisterClassA(const WNDCLASSA* windowClass);

// Creates a window. WS_EX_TOPMOST popups are above every other window (and take
// the keyboard and pointer); WS_CHILD windows sit inside their parent, which
// may belong to another program; a popup with a parent is owned by it and is
// destroyed with it. Sends WM_NCCREATE and WM_CREATE. Null on failure.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);

// Destroys a window of this program, its owned windows and its children
// (WM_DESTROY, then WM_NCDESTROY to each). FALSE for a foreign or gone window.
BOOL DestroyWindow(HWND window);

// Shows or hides any window of the display; returns whether it was visible.
BOOL ShowWindow(HWND window, int command);

// Raises a window of any program and asks for it to become active.
BOOL SetForegroundWindow(HWND window);

// Gives a window the keyboard focus; returns the previous focus (ours or null).
HWND SetFocus(HWND window);

// Moves and sizes a window of this program.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);

// A top-level window of any program with this class (null: any) and title
// (null: any). Null when there is none.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);

// GetWindow's relation: the topmost child window (of any program).
#define GW_CHILD 5
// The window in `relation` to another (only GW_CHILD); null when there is none.
HWND GetWindow(HWND window, UINT relation);

// The desktop window: the X root window, the parent of every top-level window.
HWND GetDesktopWindow();

// GetAncestor's relation: the parent, not the owner.
#define GA_PARENT 1
// The window's ancestor (only GA_PARENT): the desktop window for a top-level
// window, else the window it sits in, which for a window made inside a
// handed-over window (a screensaver daemon's) is that window. Null for a
// handle that is no window.
HWND GetAncestor(HWND window, UINT relation);

// The client rectangle of any window: (0, 0) to its size.
BOOL GetClientRect(HWND window, LPRECT rect);

// The window rectangle of any window in screen coordinates.
BOOL GetWindowRect(HWND window, LPRECT rect);

// Enlarges a client rectangle to the window rectangle for a style.
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);

// Whether the handle is a live window of the display.
BOOL IsWindow(HWND window);

// Whether the window and all its ancestors are shown.
BOOL IsWindowVisible(HWND window);

// The window's data slot (GWLP_USERDATA).
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);

// Default handling: WM_CLOSE destroys the window, WM_SYSCOMMAND SC_CLOSE and
// Alt+F4 send WM_CLOSE, WM_PAINT validates, WM_SETCURSOR sets the class cursor.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Calls the window's procedure now.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Queues a message for a window of this program (null: the thread).
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Ends the message loop: GetMessageA returns 0 once posted messages are read.
void PostQuitMessage(int exitCode);

// Waits for the next message. 0 for WM_QUIT, -1 on error, nonzero otherwise.
BOOL GetMessageA(LPMSG message, HWND window, UINT first, UINT last);

// The next message without waiting; FALSE when there is none.
BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove);

// Queues WM_CHAR for a key message that makes a character.
BOOL TranslateMessage(const MSG* message);

// Calls the procedure of the message's window.
LRESULT DispatchMessageA(const MSG* message);

// The cursor shape for the window under the pointer (null hides it); returns
// the previous one.
HCURSOR SetCursor(HCURSOR cursor);

// Adds to (TRUE) or takes from the display counter; the cursor shows over this
// program's windows while the counter is 0 or more. Returns the new counter.
int ShowCursor(BOOL show);

// The state of a key by virtual-key code, on any thread, however busy the
// program's windows are: 0x8000 while it is down, and 0x0001 when it went down
// since the last call for it. Read from the X server's own record of device
// events, so a keyboard grab of another window does not hide them. The
// record runs only while calls come: the first starts it (keys down then
// read as down; earlier presses are not seen), and it ends, receiving
// nothing more, once no call has come for 250 ms.
SHORT GetAsyncKeyState(int virtualKey);

// The pointer's position in desktop coordinates, on any thread. FALSE without
// an X display.
BOOL GetCursorPos(LPPOINT point);

// The standard cursor; only IDC_ARROW exists.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

// An icon of the program's resources, by identifier.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);

// The program's entry, called by the Linux layer's main.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
