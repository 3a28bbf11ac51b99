// Win32 message boxes of the Linux layer: a small X11 window with the text
// and its buttons, operable by keyboard and mouse.
//
// Texts are in the Windows-1251 code page, as the programs store them. Without
// an X display the box is written to standard error and answered with its
// default button.
#pragma once

#include "win32/base.h"

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNO 0x00000004L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONERROR 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFMASK 0x00000F00L

#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// Shows a modal message box above its owner (may be null) and returns the
// button chosen: IDOK, IDCANCEL, IDYES or IDNO. 0 on failure.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
