// The back buffer of a run in a host's window follows that window's size: a
// frame that finds the window's last reported size different from the back
// buffer first resets the device to that size.
//
// The reset keeps everything else the device was created with (format,
// antialiasing). Around it the scene's resources in the device's own pool go
// and come back, and the device's states are kept (state_snapshot.h), so the
// frame after a size change is drawn exactly as it would have been at that
// size from the start. A window changing size many times costs one reset per
// frame at most: only the last size reported before the frame counts.
#include "device/direct3d.h"
#include "device/frame_check.h"
#include "device/state_snapshot.h"
#include "shell/saver.h"

namespace {

HRESULT ResetToSize(const RSaver& saver, DWORD width, DWORD height) {
    D3DPRESENT_PARAMETERS present = saver.presentParameters;
    present.BackBufferWidth = width;
    present.BackBufferHeight = height;
    return theDevice->Reset(&present);
}

// The device holds a reference to what is bound to it; without these a
// released buffer of the device's own pool would stay alive through the reset.
void UnbindResources() {
    for (DWORD stage = 0; stage < 8; ++stage)
        theDevice->SetTexture(stage, nullptr);
    theDevice->SetStreamSource(0, nullptr, 0, 0);
    theDevice->SetIndices(nullptr);
}

} // namespace

bool FollowWindowSize(RSaver& saver) {
    if (!saver.followsWindow || !saver.windowWidth || !saver.windowHeight ||
        (saver.windowWidth == saver.width && saver.windowHeight == saver.height))
        return true;

    DeviceStateSnapshot states;
    states.Capture(theDevice);
    UnbindResources();
    saver.ReleaseDefaultPool();
    DWORD width = saver.windowWidth, height = saver.windowHeight;
    if (FAILED(ResetToSize(saver, width, height))) {
        // A size the device cannot take: keep the one it has (shown scaled
        // into the window) until the window reports another.
        width = saver.width;
        height = saver.height;
        saver.windowWidth = width;
        saver.windowHeight = height;
        if (FAILED(ResetToSize(saver, width, height))) {
            saver.EndSaver();
            return false;
        }
    }
    if (!saver.RemakeDefaultPool()) {
        saver.EndSaver();
        return false;
    }
    states.Restore(theDevice);
    saver.width = width;
    saver.height = height;
    saver.SetMainProjection(static_cast<WORD>(width), static_cast<WORD>(height));
    return true;
}
