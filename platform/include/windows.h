// The Win32 names the programs use, for the Linux build.
//
// This header stands in for the system header of the same name: the program's
// code includes <windows.h> on both platforms and sees the same names with the
// same meaning. Each area lives in its own header under win32/; this file only
// gathers them. Declarations are ours and cover exactly what the programs call.
#pragma once

#include "win32/base.h"
#include "win32/dialog.h"
#include "win32/display.h"
#include "win32/file.h"
#include "win32/gdi.h"
#include "win32/message_box.h"
#include "win32/process.h"
#include "win32/registry.h"
#include "win32/resource.h"
#include "win32/shell.h"
#include "win32/window.h"
