// X events of this program's windows turned into the system's messages.
//
// Keys become WM_KEYDOWN/WM_KEYUP, or WM_SYSKEYDOWN/WM_SYSKEYUP for Alt and
// F10 combinations; the pointer becomes WM_MOUSEMOVE (also when a window
// appears under it, as the system reports then) preceded by WM_SETCURSOR, and
// the buttons their messages, all with the position in client coordinates in
// the low and high words of lParam. The close box becomes WM_SYSCOMMAND
// SC_CLOSE, exposure a WM_PAINT, and the destruction of a window by another
// program (the host of a preview taking its window away) WM_DESTROY.
#include "platform/win32/input_keys.h"
#include "platform/win32/window_system.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>

using namespace win32;

namespace {

// X numbers the middle button 2 and the right button 3, so Button3Mask becomes MK_RBUTTON.
WPARAM MouseKeys(unsigned state) {
    WPARAM keys = 0;
    if (state & Button1Mask)
        keys |= MK_LBUTTON;
    if (state & Button2Mask)
        keys |= MK_MBUTTON;
    if (state & Button3Mask)
        keys |= MK_RBUTTON;
    if (state & ShiftMask)
        keys |= MK_SHIFT;
    if (state & ControlMask)
        keys |= MK_CONTROL;
    return keys;
}

// Going through SHORT keeps negative positions, which occur when the pointer is left of or above
// the window: (-1, 5) packs as low word 0xFFFF and high word 5. The reader has to sign-extend both
// words.
LPARAM PackPosition(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)),
                      static_cast<WORD>(static_cast<SHORT>(y)));
}

// The screen position goes into pt, apart from whatever position lParam carries. The time is the X
// event's own, and RecallKeyCharacter later compares it to find a key's character.
MSG Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Time time, int rootX,
            int rootY) {
    MSG entry = {};
    entry.hwnd = window;
    entry.message = message;
    entry.wParam = wParam;
    entry.lParam = lParam;
    entry.time = static_cast<DWORD>(time);
    entry.pt = {rootX, rootY};
    return entry;
}

// Looks the key up twice. XLookupString applies the modifiers and gives the typed text, while
// XLookupKeysym with index 0 gives the unshifted symbol, so that Shift+1 on a US layout is still
// the key '1' and not '!'. The shifted symbol serves only when the plain one is missing.
void KeyEvent(WindowRecord& record, XKeyEvent& key, bool press) {
    KeySym symbol = NoSymbol;
    char text[8] = {};
    int length = XLookupString(&key, text, sizeof text, &symbol, nullptr);
    KeySym plain = XLookupKeysym(&key, 0);
    unsigned virtualKey = VirtualKeyOf(plain != NoSymbol ? plain : symbol);
    // A key without a code is dropped whole: no message and no remembered character.
    if (!virtualKey)
        return;
    // The state of an X event is that from before the event, so it lacks Alt while Alt itself goes
    // down. IsSystemKey therefore looks at the key code too.
    bool system = IsSystemKey(virtualKey, key.state);
    UINT message =
        press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, scan code, context bit for Alt, transition bits for a release.
    LPARAM flags = 1 | (static_cast<LPARAM>((key.keycode - 8) & 0xFF) << 16);
    // X keycodes lie 8 above the scan codes: keycode 38 gives 30 (0x1E) and so far flags of
    // 0x001E0001. Alt adds 0x20000000.
    if (key.state & Mod1Mask)
        flags |= 1L << 29;
    // Bit 30 says the key was down before, bit 31 that it is going up.
    if (!press)
        flags |= (1L << 30) | (1L << 31);
    MSG entry =
        Message(HwndOf(record.id), message, virtualKey, flags, key.time, key.x_root, key.y_root);
    // The message has no room for the typed character, so it is stored beside it for
    // TranslateMessage, which finds it by the message's window, key, flags and time. Text of no or
    // several bytes is not stored. The cast keeps bytes above 127 from turning negative.
    if (press && length == 1)
        RememberKeyCharacter(entry, static_cast<unsigned char>(text[0]));
    QueueInput(entry);
}

// WM_SETCURSOR is sent at once and runs the window procedure, while the move itself waits in the
// input queue.
void PointerAt(WindowRecord& record, int x, int y, unsigned state, Time time, int rootX,
               int rootY) {
    HWND window = HwndOf(record.id);
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The procedure may have destroyed the window, leaving record dangling. The check uses the
    // handle copied beforehand, and nothing after it touches record.
    if (!FindRecord(window))
        return;
    QueueInput(
        Message(window, WM_MOUSEMOVE, MouseKeys(state), PackPosition(x, y), time, rootX, rootY));
}

// Plain buttons share the queueing at the end; the wheel queues its own message and returns early.
void ButtonEvent(WindowRecord& record, XButtonEvent& button, bool press) {
    UINT message = 0;
    WPARAM wParam = MouseKeys(button.state);
    switch (button.button) {
    case Button1:
        message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case Button2:
        message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    case Button3:
        message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    // X reports each wheel notch as a press and a release of button 4 (up) or 5 (down). Only the
    // press counts, or each notch would scroll twice.
    case Button4:
    case Button5:
        if (!press)
            return;
        // The signed distance sits in the high word, above the key bits: up gives 0x0078, down
        // 0xFF88. The WORD cast stops the minus sign from spreading beyond its 16 bits.
        message = WM_MOUSEWHEEL;
        wParam |= static_cast<WPARAM>(
                      static_cast<WORD>(button.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA))
                  << 16;
        // Unlike the other buttons, the wheel message carries the screen position in lParam.
        QueueInput(Message(HwndOf(record.id), message, wParam,
                           PackPosition(button.x_root, button.y_root), button.time, button.x_root,
                           button.y_root));
        return;
    default:
        return;
    }
    QueueInput(Message(HwndOf(record.id), message, wParam, PackPosition(button.x, button.y),
                       button.time, button.x_root, button.y_root));
}

} // namespace

namespace win32 {

// Called by PumpEvents, and by MessageBoxA for windows other than its box. Keys, buttons, moves
// and the close request are queued; focus and size changes reach the window procedure before this
// returns, so callers must expect program code to run here.
void HandleXEvent(XEvent& event) {
    Window id = event.xany.window;
    // For this event xany.window is the window the event was selected on, which can be the parent;
    // the destroyed one has its own field.
    if (event.type == DestroyNotify)
        id = event.xdestroywindow.window;
    // Windows that fill the host follow its size. Their records stay unchanged here and are
    // updated when their own ConfigureNotify arrives. The lower limit of 1 is needed because X
    // refuses a width or height of 0.
    if (event.type == ConfigureNotify && id == HostWindow()) {
        for (WindowRecord* hosted : AllRecords())
            if (hosted->fillsHost && (hosted->width != event.xconfigure.width ||
                                      hosted->height != event.xconfigure.height))
                XResizeWindow(event.xany.display, hosted->id,
                              static_cast<unsigned>(std::max(1, event.xconfigure.width)),
                              static_cast<unsigned>(std::max(1, event.xconfigure.height)));
        return;
    }
    // Events can still arrive for a window whose record is gone; they are ignored.
    WindowRecord* record = FindRecord(HwndOf(id));
    if (!record)
        return;
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        KeyEvent(*record, event.xkey, event.type == KeyPress);
        break;
    case ButtonPress:
    case ButtonRelease:
        ButtonEvent(*record, event.xbutton, event.type == ButtonPress);
        break;
    case MotionNotify:
        PointerAt(*record, event.xmotion.x, event.xmotion.y, event.xmotion.state,
                  event.xmotion.time, event.xmotion.x_root, event.xmotion.y_root);
        break;
    // Other modes come from a grab starting or ending, not from the pointer entering.
    case EnterNotify:
        if (event.xcrossing.mode == NotifyNormal)
            PointerAt(*record, event.xcrossing.x, event.xcrossing.y, event.xcrossing.state,
                      event.xcrossing.time, event.xcrossing.x_root, event.xcrossing.y_root);
        break;
    // Just a flag, so a series of exposures ends in one WM_PAINT, which Fetch makes up.
    case Expose:
        record->needsPaint = true;
        break;
    // NotifyPointer only tells a window that the pointer is in it while the focus is elsewhere; it
    // is no real focus change.
    case FocusIn:
        if (event.xfocus.detail != NotifyPointer)
            SendMessageA(HwndOf(id), WM_SETFOCUS, 0, 0);
        break;
    case FocusOut:
        if (event.xfocus.detail != NotifyPointer)
            SendMessageA(HwndOf(id), WM_KILLFOCUS, 0, 0);
        break;
    case MapNotify:
        GrabIfWanted(*record);
        break;
    // Moves raise this event as well, so only a changed size counts. The record is brought up to
    // date before WM_SIZE is sent, and not touched afterwards, since the procedure may destroy the
    // window.
    case ConfigureNotify:
        if (event.xconfigure.width != record->width || event.xconfigure.height != record->height) {
            record->width = event.xconfigure.width;
            record->height = event.xconfigure.height;
            if (record->windowClass.style & (CS_HREDRAW | CS_VREDRAW))
                record->needsPaint = true;
            SendMessageA(HwndOf(id), WM_SIZE, 0, MAKELPARAM(record->width, record->height));
        }
        break;
    // A record already marked as destroying is left alone, so its destruction does not run a
    // second time.
    case DestroyNotify:
        if (!record->destroying)
            DestroyRecord(HwndOf(id), true);
        break;
    // Queued rather than sent, so the program meets the close request in its own message loop, in
    // order with earlier input.
    case ClientMessage:
        if (event.xclient.message_type == XAtom("WM_PROTOCOLS") &&
            static_cast<Atom>(event.xclient.data.l[0]) == XAtom("WM_DELETE_WINDOW")) {
            MSG entry = {};
            entry.hwnd = HwndOf(id);
            entry.message = WM_SYSCOMMAND;
            entry.wParam = SC_CLOSE;
            entry.time = NowMilliseconds();
            QueueInput(entry);
        }
        break;
    default:
        break;
    }
}

} // namespace win32
