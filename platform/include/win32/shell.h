// Win32 shell and system parameters of the Linux layer.
//
// ShellExecuteA "open" hands the address to the desktop's opener (xdg-open),
// started directly, without a command shell, so no character of the address
// is ever interpreted.
#pragma once

#include "win32/base.h"

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

#define SPI_SETSCREENSAVERRUNNING 0x0061
#define SPI_GETSCREENSAVERRUNNING 0x0072

// Opens a file or address with the desktop's handler (verb "open" or null).
// Returns a value above 32 on success, an SE_ERR_ code otherwise.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int showCommand);

// SPI_SETSCREENSAVERRUNNING marks (uiParam TRUE) or clears the running
// screensaver; SPI_GETSCREENSAVERRUNNING reads the mark into a BOOL at pvParam.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);
