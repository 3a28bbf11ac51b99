// Run error texts.
#include "shell/run_errors.h"

// SaverErrorNone has no case of its own, so 0 gives "Unknown error" like a value outside the enum.
const char* RunErrorMessage(int error) {
    switch (error) {
    case DeviceFailed:
        return "Unable to initialize Direct3D. You should update video card drivers.";
    case SceneFailed:
        return nullptr;
    case NoDirect3D:
        return "Unable to create Direct3D object";
    default:
        return "Unknown error";
    }
}
