// The dialog manager: DialogBoxParamA builds a dialog and its controls from a
// template and runs its modal loop; the loop does the keyboard work of the
// system's dialog message handling (tab order, Space, Enter, Escape) before
// anything reaches the controls. Also the dialog calls on controls:
// GetDlgItem, CheckDlgButton, EnableWindow, MapDialogRect and the rest.
#include "platform/win32/dialog_state.h"
#include "platform/win32/gdi_objects.h"
#include "platform/win32/layer_report.h"
#include "platform/win32/window_system.h"

#include <algorithm>
#include <string>

using namespace win32;

namespace {

// Runs modal dialogs on three window classes registered here, whose procedures find their state by
// looking up the window handle in the two lists below. Keys go to the dialog window and are
// steered by the focus field of its record, while mouse messages go straight to the controls. Both
// paths end in ClickControl, which sends WM_COMMAND to the dialog procedure. EndDialog only marks
// the record as ended, and DialogBoxParamA frees it after its loop.
const char kDialogClass[] = "#32770";
const char kButtonClassName[] = "Button";
const char kStaticClassName[] = "Static";

std::vector<DialogRecord*> dialogs;
// Holds the controls of all dialogs. Each record is also in its dialog's own list, so FreeDialog
// must take it out of here before deleting it.
std::vector<ControlRecord*> controlRecords;

LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The class may come as an ordinal or as a name in any letter case, and the low style bits then
// choose the kind. A button type without a case here, such as a radio button, becomes Other, and
// so does a static that shows no bitmap.
ControlKind KindOf(const DialogItem& item) {
    WORD ordinal = item.windowClass.isOrdinal ? item.windowClass.ordinal : 0;
    std::string name = item.windowClass.text;
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    if (ordinal == kButtonClass || name == "button") {
        switch (item.style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return ControlKind::PushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
            return ControlKind::CheckBox;
        case BS_GROUPBOX:
            return ControlKind::GroupBox;
        default:
            return ControlKind::Other;
        }
    }
    if (ordinal == kStaticClass || name == "static")
        return (item.style & SS_TYPEMASK) == SS_BITMAP ? ControlKind::BitmapStatic
                                                       : ControlKind::Other;
    return ControlKind::Other;
}

bool TakesFocus(const ControlRecord& control) {
    // The tab stop bit comes from the template style, but visibility and WS_DISABLED come from the
    // live window record, because EnableWindow changes only that one.
    WindowRecord* record = FindRecord(control.window);
    return record && (control.style & WS_TABSTOP) && record->visible &&
           !(record->style & WS_DISABLED);
}

// Moves the focus within the dialog record only: no X focus changes and no focus message is sent.
// A null control is allowed and means that nothing has the focus.
void SetDialogFocus(DialogRecord& dialog, HWND control) {
    if (dialog.focus == control)
        return;
    HWND old = dialog.focus;
    dialog.focus = control;
    // The default outline follows the focus between push buttons, so every
    // push button is redrawn, not only the two that swapped the focus.
    for (ControlRecord* c : dialog.controls)
        if (c->window == old || c->window == control || c->kind == ControlKind::PushButton)
            RepaintControl(*c);
}

// The next (or previous) tab stop after the focused control, in template order.
HWND NextTabStop(const DialogRecord& dialog, bool backwards) {
    int count = static_cast<int>(dialog.controls.size());
    if (count == 0)
        return nullptr;
    // Stays -1 when nothing has the focus; the search then begins at the first control, or at the
    // last one when going backwards.
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (dialog.controls[i]->window == dialog.focus)
            current = i;
    // Adding count before the second remainder keeps the index positive. With 4 controls, focus on
    // 0 and backwards, step 1 gives -1, then 3. The last step comes back to the focused control
    // itself, so a lone tab stop keeps the focus.
    for (int step = 1; step <= count; ++step) {
        int i;
        if (current < 0)
            i = backwards ? count - step : step - 1;
        else
            i = ((current + (backwards ? -step : step)) % count + count) % count;
        if (TakesFocus(*dialog.controls[i]))
            return dialog.controls[i]->window;
    }
    return nullptr;
}

// A focused push button takes precedence over the template's default button. The result may be
// disabled, so the Enter handling checks that before it clicks.
ControlRecord* DefaultButton(DialogRecord& dialog) {
    ControlRecord* focus = FindControl(dialog.focus);
    if (focus && focus->kind == ControlKind::PushButton)
        return focus;
    for (ControlRecord* c : dialog.controls)
        if (c->id == dialog.defaultId && c->kind == ControlKind::PushButton)
            return c;
    return nullptr;
}

// The modal loop fetches messages for every window of the thread, so keys meant for windows
// outside this dialog have to be told apart and passed on.
bool BelongsTo(const DialogRecord& dialog, HWND window) {
    if (window == dialog.window)
        return true;
    ControlRecord* control = FindControl(window);
    return control && control->dialog == dialog.window;
}

// One pair of flags serves all dialogs. DialogBoxParamA clears both before its loop, so releasing
// a Space that went down earlier clicks nothing.
bool shiftDown = false;
bool spaceDown = false;

// The keys a dialog handles itself; true when the message was one of them.
bool HandleDialogKey(DialogRecord& dialog, const MSG& message) {
    // WM_SYSKEYDOWN is not taken here, so Alt+F4 still reaches DefWindowProcA and closes the
    // dialog through WM_CLOSE.
    if (message.message != WM_KEYDOWN && message.message != WM_KEYUP && message.message != WM_CHAR)
        return false;
    if (!BelongsTo(dialog, message.hwnd))
        return false;
    bool down = message.message == WM_KEYDOWN;
    // A key handled below skips TranslateMessage in the loop and so makes no character. This
    // swallows the matching characters when they were queued in some other way.
    if (message.message == WM_CHAR)
        return message.wParam == '\t' || message.wParam == '\r' || message.wParam == 27 ||
               message.wParam == ' ';
    switch (message.wParam) {
    // Shift is only noted for the direction of Tab; returning false lets the message travel on as
    // usual.
    case VK_SHIFT:
        shiftDown = down;
        return false;
    case VK_TAB:
        if (down)
            if (HWND next = NextTabStop(dialog, shiftDown))
                SetDialogFocus(dialog, next);
        return true;
    // The command is sent even when the dialog has no IDCANCEL control; lParam is then null.
    case VK_ESCAPE:
        if (down)
            SendMessageA(dialog.window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog.window, IDCANCEL)));
        return true;
    case VK_RETURN:
        if (down) {
            // Without any default button Enter reports IDOK with a null lParam. With a disabled
            // one nothing is sent, but the key still counts as handled.
            ControlRecord* button = DefaultButton(dialog);
            if (!button)
                SendMessageA(dialog.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            else if (ControlEnabled(*button))
                SendMessageA(dialog.window, WM_COMMAND, MAKEWPARAM(button->id, BN_CLICKED),
                             reinterpret_cast<LPARAM>(button->window));
        }
        return true;
    case VK_SPACE: {
        ControlRecord* focus = FindControl(dialog.focus);
        bool pressable =
            focus && ControlEnabled(*focus) &&
            (focus->kind == ControlKind::PushButton || focus->kind == ControlKind::CheckBox);
        if (down) {
            // Key repeat while Space is held only sets the same state again; the single click
            // comes with the release.
            spaceDown = pressable;
            if (pressable) {
                focus->pressed = true;
                RepaintControl(*focus);
            }
        } else if (spaceDown && pressable) {
            // Pressed on key down, clicked on release, as the system's buttons are.
            spaceDown = false;
            // The button is drawn released before the click, because ClickControl returns only
            // after the dialog procedure has dealt with WM_COMMAND, which may include running
            // another modal dialog.
            focus->pressed = false;
            RepaintControl(*focus);
            ClickControl(*focus);
        }
        return true;
    }
    default:
        return false;
    }
}

// Relies on the message numbers being contiguous: 0x0100 to 0x0106 for keys and characters, 0x0200
// to 0x020A for the mouse. WM_COMMAND and WM_PAINT lie outside both ranges, so disabled windows
// still receive them.
bool IsInput(UINT message) {
    return (message >= WM_KEYDOWN && message <= WM_SYSCHAR) ||
           (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
}

// Also clears up a half-built dialog after a control could not be made. The control records go
// first, so messages sent while the windows are destroyed find no control and fall to
// DefWindowProcA. The dialog record stays listed until then, so its procedure can still see
// WM_DESTROY.
void FreeDialog(DialogRecord* dialog) {
    Display* display = XDisplayIfOpen();
    for (ControlRecord* c : dialog->controls) {
        if (c->draw)
            XftDrawDestroy(c->draw);
        controlRecords.erase(std::remove(controlRecords.begin(), controlRecords.end(), c),
                             controlRecords.end());
        delete c;
    }
    // Emptied before DestroyWindow, because the dialog procedure may call GetDlgItem during
    // WM_DESTROY and would otherwise walk over deleted records.
    dialog->controls.clear();
    // The window may already be gone, for example when its owner was destroyed during the loop.
    if (FindRecord(dialog->window))
        DestroyWindow(dialog->window);
    if (dialog->font && display)
        XftFontClose(display, dialog->font);
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dialog), dialogs.end());
    delete dialog;
}

LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The record joins the list only after CreateWindowExA has returned, so messages sent during
    // creation never reach the dialog procedure.
    DialogRecord* dialog = FindDialog(window);
    if (!dialog)
        return DefWindowProcA(window, message, wParam, lParam);
    // The dialog procedure sees each message first. Any nonzero answer means handled and becomes
    // TRUE, so its actual value does not reach the sender.
    if (dialog->procedure && dialog->procedure(window, message, wParam, lParam))
        return TRUE;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        PaintDialogBackground(*dialog);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the erasing as done, since WM_PAINT draws the whole background itself.
        return 1;
    case WM_CLOSE:
        // The close box: the same as Escape.
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
        return 0;
    // The low word carries the button's id and the high word DC_HASDEFID, so 0 clearly means that
    // there is no default button.
    case DM_GETDEFID:
        if (ControlRecord* button = DefaultButton(*dialog))
            return MAKELONG(button->id, DC_HASDEFID);
        return 0;
    // A command the dialog procedure did not handle has no effect; in particular, an ignored
    // IDCANCEL leaves the dialog open.
    case WM_COMMAND:
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Serves push buttons, check boxes and group boxes, and also controls of an ordinal class that is
// neither button nor static, for which DialogBoxParamA falls back to this class.
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlRecord* control = FindControl(window);
    if (!control)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        PaintControl(*control);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (control->kind == ControlKind::GroupBox || !ControlEnabled(*control))
            return 0;
        // The press is remembered so that WM_LBUTTONUP can tell a click begun on this control from
        // a button released here after being pressed elsewhere.
        control->pressed = true;
        if (DialogRecord* dialog = FindDialog(control->dialog))
            SetDialogFocus(*dialog, window);
        RepaintControl(*control);
        return 0;
    case WM_LBUTTONUP: {
        if (!control->pressed)
            return 0;
        control->pressed = false;
        RepaintControl(*control);
        WindowRecord* record = FindRecord(window);
        // The coordinates are signed: a release 5 pixels left of the control arrives as 0xFFFB in
        // the low word and must read as -5, not 65531, to count as outside.
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        // Released outside the button: no click, as with the system's buttons.
        if (record && x >= 0 && y >= 0 && x < record->width && y < record->height)
            ClickControl(*control);
        return 0;
    }
    case BM_GETCHECK:
        return control->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Other kinds ignore the message. Any value but BST_CHECKED clears the mark, and no
        // WM_COMMAND is sent, so a dialog procedure may set marks without notifying itself.
        if (control->kind == ControlKind::CheckBox) {
            control->checked = wParam == BST_CHECKED;
            RepaintControl(*control);
        }
        return 0;
    // Combines the check mark, the pressed look and the focus as separate bits; the focus comes
    // from the dialog record, not from X.
    case BM_GETSTATE: {
        LRESULT state = control->checked ? BST_CHECKED : BST_UNCHECKED;
        if (control->pressed)
            state |= BST_PUSHED;
        DialogRecord* dialog = FindDialog(control->dialog);
        if (dialog && dialog->focus == window)
            state |= BST_FOCUS;
        return state;
    }
    case BM_SETSTATE:
        control->pressed = wParam != 0;
        RepaintControl(*control);
        return 0;
    // Clicks without showing a press. ClickControl still ignores a disabled control.
    case BM_CLICK:
        ClickControl(*control);
        return 0;
    case WM_ENABLE:
        RepaintControl(*control);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Sizes a bitmap static to its picture, as the system does unless the style
// asks to keep the control's size or to centre the picture.
void FitToBitmap(ControlRecord& control) {
    // Either style keeps the size given in the template.
    if (control.style & (SS_CENTERIMAGE | SS_REALSIZECONTROL))
        return;
    // Without a bitmap, as after STM_SETIMAGE with null, the control keeps its present size.
    Bitmap* bitmap = FindBitmap(control.bitmap);
    if (bitmap)
        SetWindowPos(control.window, nullptr, 0, 0, bitmap->width, bitmap->height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlRecord* control = FindControl(window);
    if (!control)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        PaintControl(*control);
        EndPaint(window, &paint);
        return 0;
    }
    case STM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP || control->kind != ControlKind::BitmapStatic)
            return 0;
        // The previous bitmap is not deleted here; its handle goes back to the sender.
        HBITMAP previous = control->bitmap;
        control->bitmap = reinterpret_cast<HBITMAP>(lParam);
        FitToBitmap(*control);
        RepaintControl(*control);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE:
        return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(control->bitmap) : 0;
    case WM_ENABLE:
        RepaintControl(*control);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

namespace win32 {

DialogRecord* FindDialog(HWND window) {
    for (DialogRecord* d : dialogs)
        if (d->window == window)
            return d;
    return nullptr;
}

ControlRecord* FindControl(HWND window) {
    // A control is listed before its window has been made, so a null handle must not be compared
    // with such a record.
    if (!window)
        return nullptr;
    for (ControlRecord* c : controlRecords)
        if (c->window == window)
            return c;
    return nullptr;
}

void RegisterDialogClasses() {
    // The classes last for the whole process, and RegisterClassA refuses a name that is already
    // taken, so later dialogs skip the registration.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    struct {
        const char* name;
        WNDPROC procedure;
    } classes[] = {{kDialogClass, DialogWindowProc},
                   {kButtonClassName, ButtonProc},
                   {kStaticClassName, StaticProc}};
    for (auto& entry : classes) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = entry.procedure;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.lpszClassName = entry.name;
        RegisterClassA(&windowClass);
    }
}

// The common end of Space, mouse and BM_CLICK. Only push buttons and check boxes notify the
// dialog; a click on any other kind does nothing.
void ClickControl(ControlRecord& control) {
    if (!ControlEnabled(control))
        return;
    // The mark flips before WM_COMMAND is sent, so a dialog procedure that calls
    // IsDlgButtonChecked reads the new state. A plain BS_CHECKBOX is left for the dialog procedure
    // to change.
    if (control.kind == ControlKind::CheckBox && (control.style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
        control.checked = !control.checked;
        RepaintControl(control);
    }
    if (control.kind == ControlKind::PushButton || control.kind == ControlKind::CheckBox)
        SendMessageA(control.dialog, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(control.id), BN_CLICKED),
                     reinterpret_cast<LPARAM>(control.window));
}

} // namespace win32

// Returns the value given to EndDialog. The result is -1 when the dialog cannot be built, and also
// when the loop stops without EndDialog, through WM_QUIT, a queue failure or the window being
// destroyed.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initParam) {
    HRSRC resource = FindResourceA(instance, templateName, RT_DIALOG);
    if (!resource) {
        LayerReport("DialogBoxParamA", "the program has no dialog template %s",
                    IS_INTRESOURCE(templateName)
                        ? std::to_string(reinterpret_cast<ULONG_PTR>(templateName)).c_str()
                        : templateName);
        return -1;
    }
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(instance, resource)));
    DialogTemplate dialogTemplate;
    std::string error;
    if (!ParseDialogTemplate(bytes, SizeofResource(instance, resource), &dialogTemplate, &error)) {
        LayerReport("DialogBoxParamA", "%s", error.c_str());
        return -1;
    }
    Display* display = XDisplay();
    if (!display) {
        LayerReport("DialogBoxParamA", "no X display");
        return -1;
    }
    RegisterDialogClasses();
    // The font must be open before anything is placed, because the size of a dialog unit is
    // measured from it.
    XftFont* font = OpenDialogFont(display, dialogTemplate.pointSize);
    if (!font) {
        LayerReport("DialogBoxParamA", "no font \"%s\" for the dialog", kDialogFontFamily);
        return -1;
    }

    auto* dialog = new DialogRecord;
    dialog->procedure = procedure;
    dialog->font = font;
    dialog->units = MeasureBaseUnits(display, font);
    RECT client = DialogUnitsToPixels(dialog->units, 0, 0, dialogTemplate.cx, dialogTemplate.cy);
    RECT frame = client;
    // The dialog stays hidden until its controls exist and WM_INITDIALOG has run; the template's
    // own WS_VISIBLE is applied after that.
    DWORD style = dialogTemplate.style & ~WS_VISIBLE;
    AdjustWindowRect(&frame, style, FALSE);
    // The frame can reach to negative coordinates, so the size is a difference. If a client area
    // of 300 x 200 grows to (-3, -22, 303, 203), the window is 306 x 225.
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT position = DialogUnitsToPixels(dialog->units, dialogTemplate.x, dialogTemplate.y, 0, 0);
    int x = position.left, y = position.top;
    // DS_CENTER overrides the template position: a dialog 306 wide on a screen of 1920 starts at x
    // = 807.
    if (dialogTemplate.style & DS_CENTER) {
        x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    HWND window =
        CreateWindowExA(dialogTemplate.exStyle, kDialogClass, dialogTemplate.title.c_str(), style,
                        x, y, width, height, owner, nullptr, instance, nullptr);
    // The record is not listed yet and has no window, so font and record are released by hand
    // instead of through FreeDialog.
    if (!window) {
        LayerReport("DialogBoxParamA", "the dialog window could not be made");
        XftFontClose(display, font);
        delete dialog;
        return -1;
    }
    dialog->window = window;
    // From here on the window's messages reach the dialog procedure, even before WM_INITDIALOG,
    // while the controls are still being made.
    dialogs.push_back(dialog);

    for (const DialogItem& item : dialogTemplate.items) {
        ControlKind kind = KindOf(item);
        // A control of kind Other with a named class keeps that name, and bitmap statics use the
        // static class. The rest start as buttons, so a text static given by ordinal first gets
        // the button class and is put right just below.
        const char* className = kind == ControlKind::BitmapStatic ? kStaticClassName
                                : kind == ControlKind::Other && !item.windowClass.isOrdinal
                                    ? item.windowClass.text.c_str()
                                    : kButtonClassName;
        if (kind == ControlKind::Other && item.windowClass.isOrdinal &&
            item.windowClass.ordinal == kStaticClass)
            className = kStaticClassName;
        RECT r = DialogUnitsToPixels(dialog->units, item.x, item.y, item.cx, item.cy);
        auto* control = new ControlRecord;
        control->dialog = window;
        control->id = item.id;
        control->kind = kind;
        control->style = item.style;
        if (!item.title.isOrdinal)
            control->text = item.title.text;
        // Listed in both places before the window exists, so that FreeDialog also finds this
        // record if the creation fails.
        controlRecords.push_back(control);
        dialog->controls.push_back(control);
        HWND child = CreateWindowExA(
            item.exStyle, className, control->text.c_str(), (item.style | WS_CHILD) & ~WS_VISIBLE,
            r.left, r.top, r.right - r.left, r.bottom - r.top, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        if (!child) {
            LayerReport("DialogBoxParamA", "control %d (class %s) could not be made", item.id,
                        className);
            FreeDialog(dialog);
            return -1;
        }
        // Until this is set FindControl cannot find the record, so the control's creation messages
        // get default handling.
        control->window = child;
        // The live record must carry the flag, since TakesFocus, EnableWindow and the modal loop
        // look for it there.
        if (item.style & WS_DISABLED)
            FindRecord(child)->style |= WS_DISABLED;
        // The first default push button in the template wins. An id of 0 counts as none.
        if (kind == ControlKind::PushButton && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
            !dialog->defaultId)
            dialog->defaultId = item.id;
        if (kind == ControlKind::BitmapStatic && item.title.isOrdinal) {
            // A bitmap static names its picture in the title and loads it itself.
            control->bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(item.title.ordinal));
            FitToBitmap(*control);
        }
        // Group frames lie beneath the controls they surround, so that those
        // get the pointer and show whole (the system draws a group box's
        // inside transparently; an X window would cover its neighbours).
        if (kind == ControlKind::GroupBox)
            XLowerWindow(display, XWindowOf(child));
        if (item.style & WS_VISIBLE)
            ShowWindow(child, SW_SHOWNA);
    }

    // Asked only now because a tab stop must be visible, and the controls were shown one by one in
    // the loop above.
    HWND firstStop = NextTabStop(*dialog, false);
    LRESULT focusGiven =
        SendMessageA(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop), initParam);
    (void)focusGiven; // either way the first tab stop takes the focus, as on activation
    // The dialog procedure may already have called EndDialog or destroyed the window during
    // WM_INITDIALOG. Then nothing is shown and the loop below does not run.
    if (!dialog->ended && FindRecord(window)) {
        // The tab stop is looked up again, because WM_INITDIALOG may have disabled or hidden the
        // first one. A focus that is already set is kept.
        if (!dialog->focus)
            SetDialogFocus(*dialog, NextTabStop(*dialog, false));
        if (dialogTemplate.style & WS_VISIBLE)
            ShowWindow(window, SW_SHOW);
        // The keyboard goes to the dialog window, not to a control; HandleDialogKey applies the
        // keys to the control in dialog->focus.
        SetFocus(window);
    }

    shiftDown = spaceDown = false;
    while (!dialog->ended && FindRecord(window)) {
        MSG message;
        // Takes messages for every window of the thread, so the program's other windows keep
        // painting while the dialog is up.
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // This loop has consumed the WM_QUIT, so it is posted again with the same exit code;
            // otherwise the outer loop would never end.
            PostQuitMessage(static_cast<int>(message.wParam)); // for the caller's loop
            break;
        }
        if (got < 0) {
            LayerReport("DialogBoxParamA", "the message queue failed");
            break;
        }
        if (HandleDialogKey(*dialog, message))
            continue;
        if (IsInput(message.message)) {
            WindowRecord* target = FindRecord(message.hwnd);
            if (target && (target->style & WS_DISABLED))
                continue; // a disabled window takes no input
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    INT_PTR result = dialog->ended ? dialog->result : -1;
    FreeDialog(dialog);
    return result;
}

// Frees nothing, because it is normally called from the dialog procedure while the record is still
// in use. The modal loop notices the mark after the current message and then cleans up. A second
// call before that replaces the result.
BOOL EndDialog(HWND window, INT_PTR result) {
    DialogRecord* dialog = FindDialog(window);
    if (!dialog)
        return FALSE;
    dialog->ended = true;
    dialog->result = result;
    ShowWindow(window, SW_HIDE);
    return TRUE;
}

// Ids also match by their low 16 bits, because WM_COMMAND carries no more: a control with id -1 is
// found by 65535 too. Among equal ids the first in template order wins.
HWND GetDlgItem(HWND window, int id) {
    DialogRecord* dialog = FindDialog(window);
    if (!dialog)
        return nullptr;
    for (ControlRecord* c : dialog->controls)
        if (c->id == id || static_cast<WORD>(c->id) == static_cast<WORD>(id))
            return c->window;
    return nullptr;
}

int GetDlgCtrlID(HWND window) {
    ControlRecord* control = FindControl(window);
    return control ? control->id : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    // Controls other than check boxes ignore this message, yet the function still returns TRUE.
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    // A missing control gives 0, the same answer as an unchecked one.
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    WindowRecord* record = FindRecord(window);
    if (!record) {
        LayerReport("EnableWindow", "0x%lx is not a window of this program", XWindowOf(window));
        return FALSE;
    }
    BOOL wasDisabled = (record->style & WS_DISABLED) != 0;
    if (enable)
        record->style &= ~static_cast<DWORD>(WS_DISABLED);
    else
        record->style |= WS_DISABLED;
    // Stops when nothing changes, so WM_ENABLE is sent only on a real switch. Enabling an enabled
    // window compares 0 with 0, disabling a disabled one 1 with 1.
    if (wasDisabled == !enable)
        return wasDisabled;
    if (ControlRecord* control = FindControl(window)) {
        // Forgets a press in progress, so that releasing the mouse button later does not click.
        control->pressed = false;
        // The disabled flag is already set, so NextTabStop passes over this control. With no other
        // tab stop left the focus becomes null.
        if (!enable)
            if (DialogRecord* dialog = FindDialog(control->dialog))
                if (dialog->focus == window)
                    SetDialogFocus(*dialog, NextTabStop(*dialog, false));
    }
    SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    WindowRecord* record = FindRecord(window);
    return record && !(record->style & WS_DISABLED);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
    if (!callback)
        return FALSE;
    // The handles are gathered first because the callback may create or destroy windows and so
    // change the records. Each one is checked again before its call. Only direct children are
    // visited, and the result is TRUE even when the callback stops early.
    std::vector<HWND> children;
    for (WindowRecord* record : AllRecords())
        if (record->parent == parent && (record->style & WS_CHILD))
            children.push_back(HwndOf(record->id));
    for (HWND child : children)
        if (FindRecord(child) && !callback(child, lParam))
            break;
    return TRUE;
}

BOOL MapDialogRect(HWND window, LPRECT rect) {
    DialogRecord* dialog = FindDialog(window);
    if (!dialog || !rect)
        return FALSE;
    // Both corners are converted as positions, not as a position and a size, so rectangles that
    // share an edge in dialog units still share it in pixels.
    RECT a = DialogUnitsToPixels(dialog->units, rect->left, rect->top, 0, 0);
    RECT b = DialogUnitsToPixels(dialog->units, rect->right, rect->bottom, 0, 0);
    *rect = {a.left, a.top, b.left, b.top};
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    Display* display = XDisplay();
    if (!display)
        return 0;
    // A null window stands for the screen, which in X is the root window.
    Window root = DefaultRootWindow(display);
    Window source = from ? XWindowOf(from) : root;
    Window target = to ? XWindowOf(to) : root;
    int dx = 0, dy = 0;
    Window child = 0;
    // Without the trap, a window that no longer exists would raise an X error, and Xlib's default
    // handler ends the program.
    XErrorTrap trap(display);
    // Translating the source's origin gives one offset for all points. From a window at (100, 50)
    // to the screen the offset is (100, 50), so the point (5, 5) becomes (105, 55).
    XTranslateCoordinates(display, source, target, 0, 0, &dx, &dy, &child);
    if (trap.Finish()) {
        LayerReport("MapWindowPoints", "a window does not exist");
        return 0;
    }
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The offset is packed with x in the low word and y in the high word. Two windows at the same
    // place also give 0, the value returned on failure.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT) {
    if (type != IMAGE_BITMAP) {
        LayerReport("LoadImageA", "only IMAGE_BITMAP is offered (asked for type %u)", type);
        return nullptr;
    }
    // A requested size is reported but does not fail the call.
    if (width || height)
        LayerReport("LoadImageA", "bitmaps load at their own size; %d x %d is ignored", width,
                    height);
    return LoadBitmapA(instance, name);
}
