// Window classes and windows over X11: creation for the three kinds of
// window (above-all popups, children of any window, captioned windows),
// destruction with owned windows and children, showing, focus and geometry.
#include "platform/win32/layer_report.h"
#include "platform/win32/text_1251.h"
#include "platform/win32/window_system.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace win32;

namespace {

// Frame of a captioned window, the same numbers the system's classic frame
// uses: the window manager draws its own frame outside the client area, so
// CreateWindowExA takes these off again and the client keeps its size.
const int kFrame = 3;
// Counts at the top edge only, so a captioned window is 6 wider and 25 higher than its client
// area.
const int kCaption = 19;

// WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Both must be set, or a window with a
// plain border would be given a caption's measurements.
bool HasCaption(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}

// Sets the title twice: as UTF-8 for window managers that read _NET_WM_NAME, and as the plain name
// with the bytes unconverted. A null title clears both.
void SetTitle(Display* display, Window window, const char* title) {
    std::string utf8 = Utf8From1251(title);
    XChangeProperty(display, window, XAtom("_NET_WM_NAME"), XAtom("UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
    XStoreName(display, window, title ? title : "");
}

void SetClassHint(Display* display, Window window, const char* className) {
    // Worked out on the first call and kept, since the program's own path is needed only once.
    // readlink adds no terminator; the zeroed buffer, read one byte short, supplies it.
    static char program[64] = {};
    if (!program[0]) {
        char path[256] = {};
        ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        const char* base = n > 0 ? std::strrchr(path, '/') : nullptr;
        std::snprintf(program, sizeof program, "%s", base ? base + 1 : "halvane");
    }
    XClassHint hint;
    hint.res_name = program;
    hint.res_class = const_cast<char*>(className);
    XSetClassHint(display, window, &hint);
}

// The window that other programs see as ours at the top: the record's own
// window for popups and captioned windows, the parent chain's top for children.
HWND TopLevelOf(HWND window) {
    // For a button inside a panel inside a popup, the handle moves from button to panel to popup
    // and stops there, as the popup lacks WS_CHILD. A parent without a record also ends the climb
    // and is returned.
    for (WindowRecord* r = FindRecord(window); r && (r->style & WS_CHILD);
         r = FindRecord(r->parent))
        window = r->parent;
    return window;
}

// The record is looked up for every message and not touched after the call, because the procedure
// may destroy its own window. A window without a record answers 0, which CreateWindowExA takes as
// a refusal of WM_NCCREATE.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindRecord(window);
    if (!record || !record->windowClass.procedure)
        return 0;
    return record->windowClass.procedure(window, message, wParam, lParam);
}

} // namespace

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc)
        return 0;
    WindowClass entry;
    entry.name = windowClass->lpszClassName;
    entry.style = windowClass->style;
    entry.procedure = windowClass->lpfnWndProc;
    entry.instance = windowClass->hInstance;
    entry.cursor = windowClass->hCursor;
    entry.background = windowClass->hbrBackground;
    // The atom is only a nonzero sign of success here: it is not stored with the class, and
    // CreateWindowExA passes its class argument to FindClass.
    if (!AddClass(entry))
        return 0; // already registered: the system fails quietly too
    static ATOM next = 0xC000;
    return next++;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU, HINSTANCE instance, LPVOID param) {
    const WindowClass* windowClass = FindClass(className);
    if (!windowClass) {
        LayerReport("CreateWindowExA", "class \"%s\" is not registered",
                    className ? className : "(null)");
        return nullptr;
    }
    Display* display = XDisplay();
    if (!display) {
        LayerReport("CreateWindowExA", "no X display");
        return nullptr;
    }
    if ((style & WS_CHILD) && !parent) {
        LayerReport("CreateWindowExA", "a child window needs a parent");
        return nullptr;
    }
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }

    bool above = (exStyle & WS_EX_TOPMOST) && !(style & WS_CHILD);
    bool hosted = false; // drawn into the screensaver daemon's window
    Window xParent = DefaultRootWindow(display);
    if (style & WS_CHILD) {
        xParent = XWindowOf(parent);
    } else if (above && HostWindow()) {
        // Under the X screensaver daemon the saver window fills the daemon's
        // window instead of covering the screen itself; further displays'
        // windows stay hidden inside it.
        hosted = true;
        xParent = HostWindow();
        XWindowAttributes host = {};
        XErrorTrap trap(display);
        XGetWindowAttributes(display, xParent, &host);
        if (xParent != DefaultRootWindow(display)) {
            // A daemon's window may be laid out after it is handed over (a
            // preview widget starts at 1 x 1): its size changes reach
            // HandleXEvent, which makes the saver window follow. The size is
            // read again after selecting them, so that no change falls
            // between the two.
            XSelectInput(display, xParent, host.your_event_mask | StructureNotifyMask);
            XGetWindowAttributes(display, xParent, &host);
        }
        if (trap.Finish()) {
            LayerReport("CreateWindowExA", "host window 0x%lx does not exist", xParent);
            return nullptr;
        }
        x = y = 0;
        width = host.width;
        height = host.height;
    }
    if (HasCaption(style)) {
        x += kFrame;
        y += kFrame + kCaption;
        width -= 2 * kFrame;
        height -= 2 * kFrame + kCaption;
    }
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;

    XSetWindowAttributes attributes = {};
    unsigned long mask = CWEventMask | CWBackPixel;
    attributes.background_pixel = 0; // the stock black brush, the only one we offer
    if (!windowClass->background) {
        mask = CWEventMask | CWBackPixmap;
        attributes.background_pixmap = None;
    }
    const long inputMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                           PointerMotionMask | EnterWindowMask | FocusChangeMask;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    // In a daemon's window the daemon owns keys and pointer: it ends the
    // saver with a signal when the user comes back, and in its settings'
    // preview the input belongs to the settings window. Not selecting input
    // lets the events go on to the daemon's window instead of ending the run.
    if (!hosted || xParent == DefaultRootWindow(display))
        attributes.event_mask |= inputMask;
    // Above-all windows pass the window manager by; so does a window on the
    // root window itself (-root), which is a top-level window like any other.
    if (above && (!hosted || xParent == DefaultRootWindow(display))) {
        mask |= CWOverrideRedirect;
        attributes.override_redirect = True;
    }
    XErrorTrap trap(display);
    Window id = XCreateWindow(display, xParent, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                              CopyFromParent, mask, &attributes);
    if (trap.Finish() || !id) {
        LayerReport("CreateWindowExA", "parent window 0x%lx does not exist", xParent);
        return nullptr;
    }

    SetTitle(display, id, windowName);
    SetClassHint(display, id, windowClass->name.c_str());
    long pid = getpid();
    XChangeProperty(display, id, XAtom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    if (!(style & WS_CHILD) && !hosted) {
        Atom protocols[] = {XAtom("WM_DELETE_WINDOW")};
        XSetWMProtocols(display, id, protocols, 1);
        if (!(style & WS_THICKFRAME)) {
            XSizeHints hints = {};
            hints.flags = PPosition | PMinSize | PMaxSize;
            hints.x = x;
            hints.y = y;
            hints.min_width = hints.max_width = width;
            hints.min_height = hints.max_height = height;
            XSetWMNormalHints(display, id, &hints);
        }
        if (parent)
            XSetTransientForHint(display, id, XWindowOf(TopLevelOf(parent)));
    }

    WindowRecord* record = AddRecord(id);
    record->windowClass = *windowClass;
    record->style = style;
    record->exStyle = exStyle;
    record->width = width;
    record->height = height;
    record->cursor = windowClass->cursor;
    record->wantsGrab = above && !hosted;
    record->fillsHost = hosted && xParent != DefaultRootWindow(display);
    if (style & WS_CHILD)
        record->parent = parent;
    else if (parent)
        record->owner = TopLevelOf(parent);
    ApplyCursors();

    HWND window = HwndOf(id);
    CREATESTRUCTA create = {
        param,      instance,  nullptr, parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    if (!Send(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        LayerReport("CreateWindowExA", "WM_NCCREATE refused the window");
        RemoveRecord(window);
        XDestroyWindow(display, id);
        return nullptr;
    }
    if (Send(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        LayerReport("CreateWindowExA", "WM_CREATE refused the window");
        DestroyWindow(window);
        return nullptr;
    }
    if (!FindRecord(window))
        return nullptr; // destroyed while being created
    bool hiddenInHost = hosted && record->owner;
    if ((style & WS_VISIBLE) && !hiddenInHost)
        ShowWindow(window, SW_SHOW);
    XFlush(display);
    return window;
}

namespace win32 {

// Ends a window and all that depends on it. For a window A with an owned B and a child C, B goes
// completely first, then A gets WM_DESTROY, C gets WM_DESTROY and WM_NCDESTROY, A's X window is
// destroyed, and A gets WM_NCDESTROY. With serverGone set the X window is already gone or goes
// with its parent, so no request is sent for it.
void DestroyRecord(HWND window, bool serverGone) {
    WindowRecord* record = FindRecord(window);
    if (!record || record->destroying)
        return;
    // Set before any message goes out, so a procedure that calls DestroyWindow while handling
    // WM_DESTROY gets FALSE instead of starting a second round.
    record->destroying = true;
    // Owned windows go first, then the window itself, then its children. Each
    // destruction may remove records, so collect handles and look them up again.
    std::vector<HWND> owned;
    for (WindowRecord* other : AllRecords())
        if (other->owner == window)
            owned.push_back(HwndOf(other->id));
    for (HWND other : owned)
        DestroyRecord(other, serverGone);
    Send(window, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    for (WindowRecord* other : AllRecords())
        if (other->parent == window)
            children.push_back(HwndOf(other->id));
    for (HWND child : children)
        DestroyRecord(child, true); // X takes them with the parent
    Display* display = XDisplayIfOpen();
    if (!serverGone && display) {
        XErrorTrap trap(display);
        XDestroyWindow(display, XWindowOf(window));
        trap.Finish();
    }
    // The last message still needs the record for Send to find the procedure, so the record is
    // removed after it.
    Send(window, WM_NCDESTROY, 0, 0);
    ForgetMessages(window);
    RemoveRecord(window);
}

} // namespace win32

BOOL DestroyWindow(HWND window) {
    WindowRecord* record = FindRecord(window);
    if (!record || record->destroying)
        return FALSE;
    DestroyRecord(window, false);
    return TRUE;
}

// Returns whether the window was visible before, not whether the call worked. A window without a
// record is shown or hidden too; its earlier state is then asked from the server.
BOOL ShowWindow(HWND window, int command) {
    Display* display = XDisplay();
    if (!display || !window)
        return FALSE;
    Window id = XWindowOf(window);
    WindowRecord* record = FindRecord(window);
    BOOL wasVisible = FALSE;
    XErrorTrap trap(display);
    if (record) {
        wasVisible = record->visible;
    } else {
        XWindowAttributes attributes = {};
        if (XGetWindowAttributes(display, id, &attributes))
            wasVisible = attributes.map_state != IsUnmapped;
    }
    switch (command) {
    case SW_HIDE:
        XUnmapWindow(display, id);
        if (record)
            record->visible = false;
        break;
    case SW_MINIMIZE:
        XIconifyWindow(display, id, DefaultScreen(display));
        break;
    // Every other command maps the window, without telling maximised or inactive showing apart. A
    // repaint is marked only on the change from hidden to visible, so showing a visible window
    // again does not cause one.
    default:
        XMapWindow(display, id);
        if (record) {
            if (!record->visible)
                record->needsPaint = true;
            record->visible = true;
            if (record->exStyle & WS_EX_TOPMOST)
                XRaiseWindow(display, id);
        }
        break;
    }
    if (trap.Finish())
        return FALSE;
    if (record && record->visible)
        GrabIfWanted(*record);
    return wasVisible;
}

BOOL SetForegroundWindow(HWND window) {
    Display* display = XDisplay();
    if (!display || !window)
        return FALSE;
    Window id = XWindowOf(window);
    XErrorTrap trap(display);
    XRaiseWindow(display, id);
    // Window managers decide about activation; ask them the standard way.
    XEvent event = {};
    // The request goes to the root window with the substructure masks, which is where window
    // managers listen for it. TRUE means that it was sent without an X error, not that the window
    // became active.
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XAtom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // from an application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return trap.Finish() == 0;
}

HWND SetFocus(HWND window) {
    Display* display = XDisplay();
    if (!display || !window)
        return nullptr;
    Window previous = 0;
    int revert = 0;
    XGetInputFocus(display, &previous, &revert);
    XErrorTrap trap(display);
    XWindowAttributes attributes = {};
    // X raises an error when focus is given to a window that is not viewable, so the state is
    // checked first; the trap covers a window that is unmapped in between.
    if (XGetWindowAttributes(display, XWindowOf(window), &attributes) &&
        attributes.map_state == IsViewable)
        XSetInputFocus(display, XWindowOf(window), RevertToParent, CurrentTime);
    trap.Finish();
    // Only a window with a record here is reported as the previous focus; another program's window
    // gives null.
    return FindRecord(HwndOf(previous)) ? HwndOf(previous) : nullptr;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    Display* display = XDisplay();
    WindowRecord* record = FindRecord(window);
    if (!display || !record)
        return FALSE;
    if (HasCaption(record->style)) {
        x += kFrame;
        y += kFrame + kCaption;
        width -= 2 * kFrame;
        height -= 2 * kFrame + kCaption;
    }
    XErrorTrap trap(display);
    if (!(flags & SWP_NOSIZE) && width > 0 && height > 0) {
        if (!(record->style & WS_THICKFRAME) && !(record->style & WS_CHILD)) {
            XSizeHints hints = {};
            hints.flags = PMinSize | PMaxSize;
            hints.min_width = hints.max_width = width;
            hints.min_height = hints.max_height = height;
            XSetWMNormalHints(display, record->id, &hints);
        }
        XResizeWindow(display, record->id, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        const bool resized = record->width != width || record->height != height;
        record->width = width;
        record->height = height;
        record->needsPaint = true;
        // As the system does, the window hears of its new size at once (the
        // X server's notice later finds the record at that size already).
        if (resized)
            SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    }
    if (!(flags & SWP_NOMOVE))
        XMoveWindow(display, record->id, x, y);
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    return trap.Finish() == 0;
}

// Asks the server rather than the record, so it also works for windows without one. The origin is
// always 0, 0, which makes right and bottom the width and height.
BOOL GetClientRect(HWND window, LPRECT rect) {
    Display* display = XDisplay();
    if (!display || !window || !rect)
        return FALSE;
    XWindowAttributes attributes = {};
    XErrorTrap trap(display);
    Status ok = XGetWindowAttributes(display, XWindowOf(window), &attributes);
    if (trap.Finish() || !ok)
        return FALSE;
    *rect = {0, 0, attributes.width, attributes.height};
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    Display* display = XDisplay();
    if (!display || !window || !rect)
        return FALSE;
    XWindowAttributes attributes = {};
    int x = 0, y = 0;
    Window child = 0;
    XErrorTrap trap(display);
    Status ok = XGetWindowAttributes(display, XWindowOf(window), &attributes);
    // The attributes give a position relative to the X parent, which may be a window manager's
    // frame, so the client's corner is translated to the root window.
    if (ok)
        XTranslateCoordinates(display, XWindowOf(window), DefaultRootWindow(display), 0, 0, &x, &y,
                              &child);
    if (trap.Finish() || !ok)
        return FALSE;
    *rect = {x, y, x + attributes.width, y + attributes.height};
    WindowRecord* record = FindRecord(window);
    // Adds back the frame taken off at creation: a client of 634 x 455 at 3, 22 gives 0, 0, 640,
    // 480.
    if (record && HasCaption(record->style))
        AdjustWindowRect(rect, record->style, FALSE);
    return TRUE;
}

// Grows a client rectangle to the outer one, the reverse of the subtraction in CreateWindowExA and
// SetWindowPos. The menu argument has no effect.
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL) {
    if (!rect)
        return FALSE;
    if (HasCaption(style)) {
        rect->left -= kFrame;
        rect->right += kFrame;
        rect->top -= kFrame + kCaption;
        rect->bottom += kFrame;
    }
    return TRUE;
}

// True for any window the server knows, including other programs' windows; no record is needed.
BOOL IsWindow(HWND window) {
    Display* display = XDisplay();
    if (!display || !window)
        return FALSE;
    XWindowAttributes attributes = {};
    XErrorTrap trap(display);
    Status ok = XGetWindowAttributes(display, XWindowOf(window), &attributes);
    return !trap.Finish() && ok;
}

BOOL IsWindowVisible(HWND window) {
    Display* display = XDisplay();
    if (!display || !window)
        return FALSE;
    XWindowAttributes attributes = {};
    XErrorTrap trap(display);
    Status ok = XGetWindowAttributes(display, XWindowOf(window), &attributes);
    // IsViewable requires every ancestor to be mapped as well, so a shown child of a hidden parent
    // counts as not visible.
    return !trap.Finish() && ok && attributes.map_state == IsViewable;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    WindowRecord* record = FindRecord(window);
    return record && index == GWLP_USERDATA ? record->userData : 0;
}

// Returns the earlier value. A result of 0 can mean that 0 was stored, that the window has no
// record or that the index is not GWLP_USERDATA.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    WindowRecord* record = FindRecord(window);
    if (!record || index != GWLP_USERDATA)
        return 0;
    LONG_PTR previous = record->userData;
    record->userData = value;
    return previous;
}

// Closing runs through several messages: Alt+F4 sends SC_CLOSE to the top-level window, that sends
// WM_CLOSE, and that destroys the window. Each step goes through the window's own procedure, so a
// program can stop the closing at any of them by not passing the message on.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are not part of its code, so 0xF063 still counts
        // as SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 tells that Alt was held.
        if (wParam == VK_F4 && (lParam & (1L << 29))) // Alt+F4
            SendMessageA(TopLevelOf(window), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the X server fills the background itself
    case WM_SETCURSOR:
        // Restores the class cursor; a window without a record has none to offer and answers
        // FALSE.
        if (WindowRecord* record = FindRecord(window)) {
            SetCursor(record->windowClass.cursor);
            return TRUE;
        }
        return FALSE;
    default:
        return 0;
    }
}

// Calls the procedure directly and returns its answer, without passing through a message queue.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Send(window, message, wParam, lParam);
}
