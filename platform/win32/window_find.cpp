// FindWindowA, GetWindow and GetAncestor over the whole display, so that one
// program finds the windows of another: the class name is the WM_CLASS class,
// the title the _NET_WM_NAME (or WM_NAME) of the window.
//
// Top-level windows are the children of the root window and, where a window
// manager has put a client into a frame of its own, the framed clients (the
// windows with WM_STATE below a frame without it).
#include "platform/win32/layer_report.h"
#include "platform/win32/text_1251.h"
#include "platform/win32/window_system.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <string>
#include <strings.h>
#include <vector>

using namespace win32;

namespace {

std::vector<Window> Children(Display* display, Window window) {
    Window root = 0, parent = 0, *list = nullptr;
    unsigned count = 0;
    std::vector<Window> children;
    if (XQueryTree(display, window, &root, &parent, &list, &count) && list) {
        children.assign(list, list + count);
        XFree(list);
    }
    return children;
}

bool HasProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format,
                           &items, &after, &data) != Success)
        return false;
    if (data)
        XFree(data);
    return type != None;
}

bool TitleIs(Display* display, Window window, const std::string& utf8, const char* raw) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XAtom("_NET_WM_NAME"), 0, 1024, False,
                           XAtom("UTF8_STRING"), &type, &format, &items, &after,
                           &data) == Success &&
        data) {
        bool same = format == 8 && std::string(reinterpret_cast<char*>(data), items) == utf8;
        XFree(data);
        return same;
    }
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    bool same = std::string(name) == raw;
    XFree(name);
    return same;
}

bool ClassIs(Display* display, Window window, const char* className) {
    XClassHint hint = {};
    if (!XGetClassHint(display, window, &hint))
        return false;
    bool same = hint.res_class && strcasecmp(hint.res_class, className) == 0;
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return same;
}

} // namespace

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    Display* display = XDisplay();
    if (!display)
        return nullptr;
    std::string utf8 = Utf8From1251(windowName);
    auto matches = [&](Window window) {
        return (!className || ClassIs(display, window, className)) &&
               (!windowName || TitleIs(display, window, utf8, windowName));
    };
    XErrorTrap trap(display); // windows of other programs may vanish meanwhile
    std::vector<Window> topLevel = Children(display, DefaultRootWindow(display));
    Atom wmState = XAtom("WM_STATE");
    // XQueryTree lists bottom to top; the system answers with the topmost match.
    for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it) {
        if (matches(*it)) {
            trap.Finish();
            return HwndOf(*it);
        }
        if (HasProperty(display, *it, wmState))
            continue;
        for (Window client : Children(display, *it)) {
            if (HasProperty(display, client, wmState) && matches(client)) {
                trap.Finish();
                return HwndOf(client);
            }
        }
    }
    trap.Finish();
    return nullptr;
}

HWND GetWindow(HWND window, UINT relation) {
    Display* display = XDisplay();
    if (!display || relation != GW_CHILD || !window)
        return nullptr;
    XErrorTrap trap(display); // the window may belong to a program that has ended
    std::vector<Window> children = Children(display, XWindowOf(window));
    trap.Finish();
    // XQueryTree lists bottom to top.
    return children.empty() ? nullptr : HwndOf(children.back());
}

HWND GetDesktopWindow() {
    Display* display = XDisplay();
    return display ? HwndOf(DefaultRootWindow(display)) : nullptr;
}

HWND GetAncestor(HWND window, UINT relation) {
    Display* display = XDisplay();
    if (!display || !window)
        return nullptr;
    if (relation != GA_PARENT) {
        LayerReport("GetAncestor", "relation %u is not offered (only GA_PARENT)", relation);
        return nullptr;
    }
    HWND desktop = HwndOf(DefaultRootWindow(display));
    if (window == desktop)
        return nullptr; // the desktop has no parent
    if (WindowRecord* record = FindRecord(window)) {
        if (record->style & WS_CHILD)
            return record->parent;
        // A popup made inside a daemon's window sits in it: the daemon's
        // window is its parent, as for any window inside another.
        return record->fillsHost ? HwndOf(HostWindow()) : desktop;
    }
    // Another program's window: top-level when it is a child of the root, or
    // a client that a window manager has framed (it has WM_STATE).
    XErrorTrap trap(display);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Status queried = XQueryTree(display, XWindowOf(window), &root, &parent, &children, &count);
    if (children)
        XFree(children);
    bool framed =
        queried && parent != root && HasProperty(display, XWindowOf(window), XAtom("WM_STATE"));
    if (trap.Finish() || !queried)
        return nullptr;
    return parent == root || framed ? desktop : HwndOf(parent);
}
