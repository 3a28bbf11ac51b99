// Win32 display functions of the Linux layer.
//
// The display devices are the XRandR outputs of the X display named by
// $DISPLAY, the primary output first: a connected output showing part of the
// screen is attached to the desktop, a disconnected or switched-off one is
// listed but not attached. Desktop coordinates are X root coordinates moved so
// that the primary output's top-left is (0, 0), as on Windows. Without an X
// display there are no devices. For tests, HALVANE_DISPLAY_FIXTURE names a
// file that describes the devices instead (see platform/README.md).
#pragma once

#include "win32/base.h"

// State flags of a display device.
#define DISPLAY_DEVICE_ATTACHED_TO_DESKTOP 0x00000001
#define DISPLAY_DEVICE_MULTI_DRIVER 0x00000002
#define DISPLAY_DEVICE_PRIMARY_DEVICE 0x00000004
#define DISPLAY_DEVICE_MIRRORING_DRIVER 0x00000008
#define DISPLAY_DEVICE_VGA_COMPATIBLE 0x00000010
#define DISPLAY_DEVICE_REMOVABLE 0x00000020

struct DISPLAY_DEVICEA {
    DWORD cb; // set by the caller to sizeof(DISPLAY_DEVICEA)
    CHAR DeviceName[32];
    CHAR DeviceString[128];
    DWORD StateFlags;
    CHAR DeviceID[128];
    CHAR DeviceKey[128];
};
typedef DISPLAY_DEVICEA* PDISPLAY_DEVICEA;

// Which mode EnumDisplaySettingsA reads.
#define ENUM_CURRENT_SETTINGS ((DWORD)-1)
#define ENUM_REGISTRY_SETTINGS ((DWORD)-2)

// Fields of DEVMODEA that hold data.
#define DM_POSITION 0x00000020
#define DM_BITSPERPEL 0x00040000
#define DM_PELSWIDTH 0x00080000
#define DM_PELSHEIGHT 0x00100000
#define DM_DISPLAYFLAGS 0x00200000
#define DM_DISPLAYFREQUENCY 0x00400000

struct POINTL {
    LONG x, y;
};

// A display mode, with the Windows layout (156 bytes). Only the display
// variant of the printer/display union is declared.
struct DEVMODEA {
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize; // set by the caller to sizeof(DEVMODEA)
    WORD dmDriverExtra;
    DWORD dmFields;
    POINTL dmPosition; // top-left in desktop coordinates
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    BYTE dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
typedef DEVMODEA* LPDEVMODEA;

// What MonitorFromRect gives when no monitor meets the rectangle.
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002

// GetSystemMetrics indices.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

// Describes display device number `index` (from 0). FALSE past the last one.
// Only the adapter level is listed: `device` must be null.
BOOL EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA displayDevice, DWORD flags);

// The current mode of a device (its DeviceName; null means the primary):
// position, size in pixels, colour depth and refresh rate. FALSE for a device
// that is not attached to the desktop. Mode 0 is the current mode as well.
BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, LPDEVMODEA devMode);

// The monitor that shares the largest area with the rectangle; when none
// does, null, the primary or the nearest, as `flags` says.
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);

// Size of the primary display (SM_CXSCREEN, SM_CYSCREEN); 0 without one or
// for an index this layer does not know.
int GetSystemMetrics(int index);
