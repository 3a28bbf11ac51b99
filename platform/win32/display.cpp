// The display calls over the desktop layout of display_devices.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/display_devices.h"
#include "platform/win32/layer_report.h"

// The calls below compare the caller's cb and dmSize with sizes and field offsets of these
// structures, which only works while the layouts match.
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA must have the Windows layout");
static_assert(sizeof(DISPLAY_DEVICEA) == 424, "DISPLAY_DEVICEA must have the Windows layout");

namespace {

// Monitor handles are small numbers tied to the device's place in the list.
constexpr uintptr_t kFirstMonitor = 0x10000;

// Decides which devices PrimaryDevice and MonitorFromRect consider. Detached and mirroring devices
// stay in the list but are passed over.
bool IsMonitor(const DisplayDevice& device) {
    return (device.stateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) &&
           !(device.stateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) && device.hasMode;
}

// Right and bottom are exclusive: a device at x 1920 with width 1280 spans 1920 to 3200.
RECT DeviceRect(const DisplayDevice& device) {
    return RECT{device.x, device.y, device.x + static_cast<LONG>(device.width),
                device.y + static_cast<LONG>(device.height)};
}

// The result points into the layout, so the layout must stay alive while it is used. Null when no
// monitor carries the primary flag.
const DisplayDevice* PrimaryDevice(const DesktopLayout& layout) {
    for (const DisplayDevice& device : layout.devices)
        if (IsMonitor(device) && (device.stateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE))
            return &device;
    return nullptr;
}

// Cuts text that is too long and always writes the terminator. The size must be at least 1, since
// size - 1 would wrap around at 0.
void CopyText(char* destination, size_t size, const std::string& text) {
    size_t length = std::min(text.size(), size - 1);
    memcpy(destination, text.data(), length);
    destination[length] = '\0';
}

// The shared area in pixels; rectangles that merely touch share 0. The differences are taken in 64
// bits so that extreme caller coordinates don't overflow.
long long Overlap(const RECT& a, const RECT& b) {
    long long width = std::min<long long>(a.right, b.right) - std::max<long long>(a.left, b.left);
    long long height = std::min<long long>(a.bottom, b.bottom) - std::max<long long>(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// Squared distance between two rectangles (0 when they touch or overlap).
long long Distance(const RECT& a, const RECT& b) {
    // On each axis the gap is positive only on the side where the rectangles are apart: a.right
    // 1920 and b.left 2000 give dx 80.
    long long dx =
        std::max<long long>({0, (long long)b.left - a.right, (long long)a.left - b.right});
    long long dy =
        std::max<long long>({0, (long long)b.top - a.bottom, (long long)a.top - b.bottom});
    return dx * dx + dy * dy;
}

// Half-open, so a point on the edge between two adjacent monitors belongs to just one: x 1920 is
// outside a monitor spanning 0 to 1920 and inside the next.
bool Contains(const RECT& r, LONG x, LONG y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

// The index runs over the whole device list, detached devices included, and a caller counts up
// from 0 until FALSE. The desktop is read anew on each call.
BOOL EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA displayDevice, DWORD) {
    if (device) {
        LayerReport("EnumDisplayDevicesA", "listing the monitors of \"%s\" is not supported",
                    device);
        return FALSE;
    }
    // A shorter structure that ends before DeviceID is accepted too.
    if (!displayDevice || displayDevice->cb < offsetof(DISPLAY_DEVICEA, DeviceID)) {
        LayerReport("EnumDisplayDevicesA", "set cb of the DISPLAY_DEVICEA to its size (%zu)",
                    sizeof(DISPLAY_DEVICEA));
        return FALSE;
    }
    DesktopLayout layout = CurrentDesktop();
    if (index >= layout.devices.size())
        return FALSE;
    const DisplayDevice& found = layout.devices[index];
    CopyText(displayDevice->DeviceName, sizeof displayDevice->DeviceName, found.name);
    CopyText(displayDevice->DeviceString, sizeof displayDevice->DeviceString, found.description);
    displayDevice->StateFlags = found.stateFlags;
    // These last two fields are written only when cb covers the full structure; otherwise the
    // writes would run past the caller's memory.
    if (displayDevice->cb >= sizeof(DISPLAY_DEVICEA)) {
        CopyText(displayDevice->DeviceID, sizeof displayDevice->DeviceID, found.description);
        displayDevice->DeviceKey[0] = '\0';
    }
    return TRUE;
}

// Mode 0, the current settings and the registry settings all give the same answer, so a caller
// enumerating modes from 0 gets one mode and then FALSE. A null name means the primary monitor.
BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, LPDEVMODEA devMode) {
    // Every field filled in below lies before dmICMMethod, so a structure reaching that far is
    // large enough.
    if (!devMode || devMode->dmSize < offsetof(DEVMODEA, dmICMMethod)) {
        LayerReport("EnumDisplaySettingsA", "set dmSize of the DEVMODEA to its size (%zu)",
                    sizeof(DEVMODEA));
        return FALSE;
    }
    if (modeNumber != ENUM_CURRENT_SETTINGS && modeNumber != ENUM_REGISTRY_SETTINGS &&
        modeNumber != 0)
        return FALSE; // only the current mode is known
    DesktopLayout layout = CurrentDesktop();
    const DisplayDevice* device = nullptr;
    if (!deviceName) {
        device = PrimaryDevice(layout);
    } else {
        // The names are compared without regard to case. The loop doesn't stop at a match, so
        // among duplicate names the last one is used.
        for (const DisplayDevice& candidate : layout.devices)
            if (strcasecmp(candidate.name.c_str(), deviceName) == 0)
                device = &candidate;
    }
    if (!device || !(device->stateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) || !device->hasMode)
        return FALSE;

    // Both sizes belong to the caller and would be lost in the memset, which clears only the
    // dmSize bytes the caller declared.
    WORD size = devMode->dmSize, driverExtra = devMode->dmDriverExtra;
    memset(devMode, 0, size);
    devMode->dmSize = size;
    devMode->dmDriverExtra = driverExtra;
    CopyText(reinterpret_cast<char*>(devMode->dmDeviceName), sizeof devMode->dmDeviceName,
             device->description);
    devMode->dmSpecVersion = 0x0401;
    // Names the fields that hold valid values. The display flags are among them and stay 0 from
    // the memset.
    devMode->dmFields = DM_POSITION | DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT |
                        DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    devMode->dmPosition = POINTL{device->x, device->y};
    devMode->dmBitsPerPel = 32;
    devMode->dmPelsWidth = device->width;
    devMode->dmPelsHeight = device->height;
    devMode->dmDisplayFrequency = device->refreshRate;
    return TRUE;
}

// Picks the monitor sharing the largest area with the rectangle; the flags matter only when none
// shares any. One pass gathers the best, the primary and the nearest candidate, with the list size
// standing for "none".
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
    if (!rect)
        return nullptr;
    DesktopLayout layout = CurrentDesktop();
    const size_t none = layout.devices.size();
    size_t best = none, primary = none, nearest = none;
    long long bestOverlap = 0, nearestDistance = 0;
    bool empty = rect->right <= rect->left || rect->bottom <= rect->top;
    for (size_t i = 0; i < layout.devices.size(); ++i) {
        const DisplayDevice& device = layout.devices[i];
        if (!IsMonitor(device))
            continue;
        RECT area = DeviceRect(device);
        if (primary == none && (device.stateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE))
            primary = i;
        // An empty rectangle is looked up by its top-left point.
        long long overlap = empty ? Contains(area, rect->left, rect->top) : Overlap(area, *rect);
        // A strict comparison, so a zero overlap never wins and a tie keeps the earlier device. A
        // rectangle from x 1800 to 2100 over monitors that meet at 1920 has 120 columns on the
        // left one and 180 on the right, so the right one wins.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = i;
        }
        long long distance = Distance(area, *rect);
        if (nearest == none || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    if (best == none && flags == MONITOR_DEFAULTTOPRIMARY)
        best = primary;
    if (best == none && flags == MONITOR_DEFAULTTONEAREST)
        best = nearest;
    if (best == none)
        return nullptr;
    // The added base keeps the handle of index 0 from being null; index 1 gives 0x10001. A handle
    // encodes only a place in the list, so it fits the device only while the list order stays the
    // same.
    return reinterpret_cast<HMONITOR>(kFirstMonitor + best);
}

// Reports the primary monitor's size. 0 stands both for an index that isn't supported and for a
// desktop without a primary.
int GetSystemMetrics(int index) {
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) {
        LayerReport("GetSystemMetrics", "index %d is not supported by this layer", index);
        return 0;
    }
    DesktopLayout layout = CurrentDesktop();
    const DisplayDevice* primary = PrimaryDevice(layout);
    if (!primary)
        return 0;
    return static_cast<int>(index == SM_CXSCREEN ? primary->width : primary->height);
}
