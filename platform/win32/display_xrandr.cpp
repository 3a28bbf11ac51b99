// The X display's outputs through XRandR.
#include "platform/win32/display_devices.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <mutex>

namespace {

// Guards the two variables below. QueryRandrOutputs holds it for its whole run, so its X calls on
// the shared connection don't interleave between threads.
std::mutex displayLock;
Display* display = nullptr;
bool displayTried = false;

// One connection for the display calls, opened on first use and kept.
Display* DisplayConnection() {
    // The flag is set before opening, so a failed attempt is remembered and later calls return
    // null without trying again. The caller must hold displayLock.
    if (!displayTried) {
        displayTried = true;
        display = XOpenDisplay(nullptr);
    }
    return display;
}

DWORD RefreshRate(const XRRScreenResources* resources, RRMode modeId) {
    for (int i = 0; i < resources->nmode; ++i) {
        const XRRModeInfo& mode = resources->modes[i];
        if (mode.id != modeId || !mode.hTotal || !mode.vTotal)
            continue;
        // Pixels per second divided by pixels per frame, blanking included: 148500000 / (2200 *
        // 1125) = 60. Adding 0.5 rounds to the nearest whole rate, so 59.94 also gives 60.
        double rate = double(mode.dotClock) / (double(mode.hTotal) * double(mode.vTotal));
        return static_cast<DWORD>(rate + 0.5);
    }
    // Reached when the mode isn't listed or has zero totals, which would otherwise divide by zero.
    return 60;
}

} // namespace

// Clears the list first, so a false result leaves it empty.
bool QueryRandrOutputs(std::vector<RandrOutput>& outputs) {
    outputs.clear();
    std::lock_guard<std::mutex> guard(displayLock);
    Display* x = DisplayConnection();
    if (!x)
        return false;
    Window root = DefaultRootWindow(x);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // XRandR 1.3 is the first version with both XRRGetScreenResourcesCurrent and
    // XRRGetOutputPrimary, used below.
    bool randr = XRRQueryExtension(x, &eventBase, &errorBase) &&
                 XRRQueryVersion(x, &major, &minor) && (major > 1 || (major == 1 && minor >= 3));
    XRRScreenResources* resources = randr ? XRRGetScreenResourcesCurrent(x, root) : nullptr;
    if (!resources || resources->noutput == 0) {
        // No outputs to tell apart: the screen is the one display.
        if (resources)
            XRRFreeScreenResources(resources);
        RandrOutput screen;
        screen.name = "screen";
        screen.connected = true;
        // Any nonzero id will do: LayoutFromOutputs takes an output with CRTC 0 as inactive and
        // would leave the screen unattached.
        screen.crtc = 1;
        screen.width = static_cast<DWORD>(DisplayWidth(x, DefaultScreen(x)));
        screen.height = static_cast<DWORD>(DisplayHeight(x, DefaultScreen(x)));
        screen.primary = true;
        outputs.push_back(screen);
        return true;
    }
    RROutput primary = XRRGetOutputPrimary(x, root);
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(x, resources, resources->outputs[i]);
        if (!info)
            continue;
        RandrOutput output;
        output.name.assign(info->name, static_cast<size_t>(info->nameLen));
        output.connected = info->connection == RR_Connected;
        output.primary = resources->outputs[i] == primary;
        // An output without a CRTC, or whose CRTC has no mode, keeps crtc 0 and a zero size. It is
        // still added, and so ends up listed as a device that isn't attached.
        if (info->crtc) {
            if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, info->crtc)) {
                if (crtc->mode != None) {
                    output.crtc = info->crtc;
                    output.x = crtc->x;
                    output.y = crtc->y;
                    output.width = crtc->width;
                    output.height = crtc->height;
                    output.refreshRate = RefreshRate(resources, crtc->mode);
                }
                XRRFreeCrtcInfo(crtc);
            }
        }
        // The name was copied by its length above, so nothing in the output refers to this memory
        // any more.
        XRRFreeOutputInfo(info);
        outputs.push_back(output);
    }
    XRRFreeScreenResources(resources);
    return true;
}
