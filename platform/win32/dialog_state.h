// Internal records of the Linux layer's dialogs: each modal dialog with its
// font and controls, shared by the dialog manager and the control classes.
#pragma once

#include <windows.h>

#include "platform/win32/dialog_template.h"

#include <X11/Xft/Xft.h>

#include <string>
#include <vector>

namespace win32 {

// The face that stands in for every template font ("MS Sans Serif" in
// ours): a Debian font whose letters are about as wide.
const char* const kDialogFontFamily = "DejaVu Sans";

enum class ControlKind { PushButton, CheckBox, GroupBox, BitmapStatic, Other };

struct ControlRecord {
    HWND window = nullptr;
    HWND dialog = nullptr;
    int id = 0;
    ControlKind kind = ControlKind::Other;
    DWORD style = 0;
    std::string text; // UTF-8
    bool checked = false;
    bool pressed = false; // drawn pushed in: held by the mouse or Space
    HBITMAP bitmap = nullptr;
    XftDraw* draw = nullptr;
};

struct DialogRecord {
    HWND window = nullptr;
    DLGPROC procedure = nullptr;
    XftFont* font = nullptr;
    BaseUnits units;
    std::vector<ControlRecord*> controls; // template order
    int defaultId = 0;                    // the template's default push button
    HWND focus = nullptr;                 // the control with the keyboard focus
    bool ended = false;
    INT_PTR result = 0;
    XftDraw* draw = nullptr;
};

// The dialog of a window (the dialog itself); null for any other.
DialogRecord* FindDialog(HWND window);

// The control record of a window; null for any other.
ControlRecord* FindControl(HWND window);

// Registers the layer's control classes ("Button", "Static") and the dialog
// class, once.
void RegisterDialogClasses();

// Opens the font that stands in for a template's face at its point size.
XftFont* OpenDialogFont(Display* display, int pointSize);

// The system's base units of a font: its average letter width and height.
BaseUnits MeasureBaseUnits(Display* display, XftFont* font);

// Draws a control (its window procedure's WM_PAINT).
void PaintControl(ControlRecord& control);

// Draws the dialog's own background.
void PaintDialogBackground(DialogRecord& dialog);

// Marks a control for repainting.
void RepaintControl(ControlRecord& control);

// Presses a button as a click does: toggles an automatic checkbox and tells
// the dialog (WM_COMMAND BN_CLICKED). Nothing for a disabled control.
void ClickControl(ControlRecord& control);

// Whether a control's window is enabled.
bool ControlEnabled(const ControlRecord& control);

} // namespace win32
