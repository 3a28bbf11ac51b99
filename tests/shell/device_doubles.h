// Test doubles of the device and scene members the shell calls, so that the
// shell's windows, input rules and run loop run without a graphics device.
// They draw nothing; they count calls and let a test act at a frame.
#pragma once

#include <functional>

#include "shell/run_mode.h"

class RSaver;

struct DeviceDoubles {
    bool loadDirect3D = true;
    bool createDevice = true;
    SaverError errorOnFailure = DeviceFailed;
    int createDeviceCalls = 0;
    int projectionCalls = 0;
    int frames = 0;
    int releaseSceneCalls = 0;
    std::function<void(RSaver&)> onFrame; // runs inside each RenderFrame
};

extern DeviceDoubles deviceDoubles;
