/*
 * Walks the system's display devices by index and writes one entry for each that is not a
 * mirroring driver. An entry is cleared first and gets its rectangle and monitor only when the
 * device is attached and its current mode can be read. RSaver keeps the result in its own array
 * and count.
 */
#include "shell/display_list.h"

#include "shell/saver.h"

void ListDisplays(DisplayInfo (&displays)[kMaxDisplays], DWORD& displayCount) {
    displayCount = 0;
    DISPLAY_DEVICEA device = {};
    device.cb = sizeof device;
    for (DWORD index = 0; EnumDisplayDevicesA(nullptr, index, &device, 0); ++index) {
        DWORD flags = device.StateFlags;
        if (flags & DISPLAY_DEVICE_MIRRORING_DRIVER)
            continue;
        DisplayInfo& entry = displays[displayCount];
        entry = DisplayInfo{};
        DEVMODEA mode = {};
        mode.dmSize = sizeof mode;
        // A device whose mode cannot be read is treated as not attached rather
        // than placed with whatever the mode record held.
        if ((flags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) &&
            EnumDisplaySettingsA(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) {
            RECT rect = {};
            if (!(flags & DISPLAY_DEVICE_PRIMARY_DEVICE)) {
                rect.left = mode.dmPosition.x;
                rect.top = mode.dmPosition.y;
            }
            // A secondary display 1920 wide at x = -1920 spans -1920 to 0.
            rect.right = rect.left + static_cast<LONG>(mode.dmPelsWidth);
            rect.bottom = rect.top + static_cast<LONG>(mode.dmPelsHeight);
            entry.rect = rect;
            entry.monitor = MonitorFromRect(&rect, MONITOR_DEFAULTTONULL);
        }
        // Leaving at nine keeps the next pass from writing past the array.
        if (++displayCount == kMaxDisplays)
            break;
        device = {};
        device.cb = sizeof device;
    }
}

void RSaver::EnumerateDisplays() {
    ListDisplays(displays, displayCount);
}
