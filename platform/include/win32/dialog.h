// Win32 dialog boxes of the Linux layer: modal dialogs built from the
// program's extended dialog templates (RT_DIALOG), over X11.
//
// DialogBoxParamA reads the template, converts its dialog units to pixels
// from the average character width and the height of its font (DejaVu Sans
// through Xft stands in for the template's font, at the template's point
// size), and makes the dialog and its controls as windows of the layer: push
// buttons (one of them the default), automatic checkboxes, group boxes and
// bitmap statics. The keyboard works as in the system's dialogs: Tab and
// Shift+Tab move through the tab stops in template order, Space presses the
// focused button or toggles the focused checkbox, Enter presses the focused
// push button or else the default one, Escape and the close box send
// WM_COMMAND IDCANCEL. Disabled controls are drawn grey, take no input and
// are skipped by Tab.
#pragma once

#include "win32/base.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// Dialog messages.
#define WM_ENABLE 0x000A
#define WM_GETDLGCODE 0x0087
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define DM_GETDEFID 0x0400
#define DC_HASDEFID 0x534B

// Button messages, states and notification.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BN_CLICKED 0

// Static messages.
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173

// Dialog styles.
#define DS_3DLOOK 0x0004L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_CENTER 0x0800L
#define WS_GROUP 0x00020000L

// Button and static styles.
#define BS_PUSHBUTTON 0x0000L
#define BS_DEFPUSHBUTTON 0x0001L
#define BS_CHECKBOX 0x0002L
#define BS_AUTOCHECKBOX 0x0003L
#define BS_GROUPBOX 0x0007L
#define BS_TYPEMASK 0x000FL
#define SS_BITMAP 0x000EL
#define SS_TYPEMASK 0x001FL
#define SS_REALSIZECONTROL 0x0040L
#define SS_CENTERIMAGE 0x0200L

// LoadImageA.
#define IMAGE_BITMAP 0
#define LR_DEFAULTCOLOR 0x0000

// Runs a dialog of the module's RT_DIALOG resources modally and returns the
// value given to EndDialog; -1 when the template is missing or malformed or
// the dialog cannot be made (the reason goes to standard error).
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initParam);

// Ends a modal dialog once its procedure returns: hides it, and
// DialogBoxParamA returns `result`. FALSE for a window that is no dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);

// The control of a dialog with this identifier; null when there is none.
HWND GetDlgItem(HWND dialog, int id);

// The identifier of a dialog's control (0 for other windows).
int GetDlgCtrlID(HWND control);

// Ticks (BST_CHECKED) or clears a checkbox of the dialog.
BOOL CheckDlgButton(HWND dialog, int id, UINT check);

// BST_CHECKED when the checkbox is ticked, BST_UNCHECKED otherwise.
UINT IsDlgButtonChecked(HWND dialog, int id);

// SendMessageA to a dialog's control; 0 when there is none.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// Lets a window take input (TRUE) or not; a disabled control is drawn grey.
// Returns whether it was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);

// Whether a window takes input.
BOOL IsWindowEnabled(HWND window);

// Calls `callback` for each child of the window of this program, in creation
// (template) order, until it returns FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);

// Converts a rectangle in the dialog's units to pixels.
BOOL MapDialogRect(HWND dialog, LPRECT rect);

// Moves points from one window's client coordinates to another's (null: the
// screen). Returns the offset moved by, x in the low word and y in the high.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);

// An image of the module's resources; only IMAGE_BITMAP at its own size
// (0 x 0). Free it with DeleteObject.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags);
