// RSaver::Shutdown: the orderly teardown of a run, at most once per process.
#include "shell/saver.h"

#include "device/direct3d.h"
#include "device/frame_capture.h"
#include "shell/key_events.h"

namespace {

// Gives the display back in a windowed mode before the device goes, so that
// the desktop is not left in the full-screen mode. Skipped when the current
// mode cannot be read: the rest of the teardown must still run. Skipped too
// for a lost device, which has left the full-screen mode already and would
// refuse the reset.
void ResetToWindowed() {
    if (theDevice->TestCooperativeLevel() == D3DERR_DEVICELOST)
        return;
    D3DDISPLAYMODE displayMode = {};
    if (!theDirect3D ||
        FAILED(theDirect3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &displayMode)))
        return;
    D3DPRESENT_PARAMETERS present = {};
    present.BackBufferFormat = displayMode.Format;
    present.BackBufferCount = 1;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.Windowed = TRUE;
    present.EnableAutoDepthStencil = TRUE;
    present.AutoDepthStencilFormat = D3DFMT_D16;
    theDevice->Reset(&present);
}

} // namespace

void RSaver::Shutdown() {
    // The picture goes first: the user asked for the desktop, and the reset
    // and releases below take a good part of a second on some systems. A
    // full-screen device whose window hides has already left its full-screen
    // mode (it is lost, and the reset below is skipped); the reset still
    // gives a device that survived the hide its windowed mode back.
    ShowWindow(mainWindow, SW_HIDE);
    ShowCursor(TRUE);
    rendering = false;
    WriteRunReport("saver", KeyEventsReceived());
    if (mode == RunMode::Saver) {
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
        ReleaseScene();
    }
    if (theDevice) {
        theDevice->EvictManagedResources();
        ResetToWindowed();
        theDevice->Release();
        theDevice = nullptr;
    }
    if (theDirect3D) {
        theDirect3D->Release();
        theDirect3D = nullptr;
    }
    // The library stays mapped until the process ends, which follows at once:
    // a Direct3D runtime may still run code of its own after the last release
    // (Wine's does, and unloading it crashes the process on every run). The
    // handle is cleared so that nothing calls into it again.
    direct3DLibrary = nullptr;
    direct3DCreate9 = nullptr;
    Sleep(250);
    DestroyWindow(mainWindow); // the window on a second display is owned and goes with it
    mainWindow = nullptr;
    windowProcEnabled = false;
    PostQuitMessage(0);
}
