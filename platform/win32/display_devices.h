// The display devices of the Linux layer, as the display calls report them.
//
// They come from the XRandR outputs of the X display, or from a fixture file
// named by HALVANE_DISPLAY_FIXTURE (tests). The mapping from outputs to
// devices is a function of its own so that it can be checked without X.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One display device: what EnumDisplayDevicesA and EnumDisplaySettingsA give.
struct DisplayDevice {
    std::string name;        // "\\.\DISPLAY1", passed back to EnumDisplaySettingsA
    std::string description; // the output's own name, such as "HDMI-1"
    DWORD stateFlags = 0;    // DISPLAY_DEVICE_* flags
    bool hasMode = false;    // whether the position and size below are known
    LONG x = 0, y = 0;       // top-left in desktop coordinates
    DWORD width = 0, height = 0;
    DWORD refreshRate = 60;
};

// One XRandR output, as the X server describes it.
struct RandrOutput {
    std::string name;
    bool connected = false;
    unsigned long crtc = 0; // 0 when the output shows nothing
    LONG x = 0, y = 0;      // X root coordinates of its CRTC
    DWORD width = 0, height = 0;
    DWORD refreshRate = 60;
    bool primary = false; // the server's primary output
};

// What the layer knows about the desktop at one moment.
struct DesktopLayout {
    std::vector<DisplayDevice> devices;
    POINT origin = {0, 0}; // X root coordinates of desktop (0, 0): the primary's top-left
};

// Turns outputs into devices: the primary first (the server's primary, else
// the active output at the root origin, else the first active one), one
// attached device per CRTC (clones of a CRTC are listed as not attached), and
// positions relative to the primary.
DesktopLayout LayoutFromOutputs(const std::vector<RandrOutput>& outputs);

// Reads a fixture: one device a line, "name flags [x y width height]", flags a
// comma list of attached, primary, mirroring (or "-"). Bad lines are reported
// with `source` and their number, and skipped.
std::vector<DisplayDevice> ParseDisplayFixture(const std::string& text, const std::string& source);

// The desktop now: the fixture when HALVANE_DISPLAY_FIXTURE is set, else the X
// display's outputs, else nothing.
DesktopLayout CurrentDesktop();

// The X display's outputs; false when there is no X display. Without XRandR the
// whole screen is one primary output.
bool QueryRandrOutputs(std::vector<RandrOutput>& outputs);
