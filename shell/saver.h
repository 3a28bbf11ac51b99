// RSaver: the one saver object of a process.
//
// Both programs are built from this class. The main program's object also
// carries the flight (its SaverFlight base), the state caches and the scene;
// the screensaver file (built with HALVANE_STUB) holds only the shell's fields.
// Member functions are defined in the folder of the subsystem that owns them:
// shell/ (entry, windows, loop, dialog, displays), device/ (device creation,
// state cache), scene/ (scene build, frame, loading screen), flight/ (the
// flight, through SaverFlight) and stub/ (the screensaver file's loop).
#pragma once

#include <windows.h>

#include "shell/display_info.h"
#include "shell/run_mode.h"

#ifndef HALVANE_STUB
#include <d3d9.h>

#include "flight/saver_flight.h"

class CSkySphere;
class CMarsGlobe;
class CSun;
#endif

#ifndef HALVANE_STUB
class RSaver : public SaverFlight {
#else
class RSaver {
#endif
public:
    RSaver();
    // Virtual operations, in slot order.
    virtual ~RSaver();
    // Message handler of the settings dialog.
    virtual INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // Runs dialog 101 modally.
    virtual void ShowConfigDialog();
    // Takes two values and does nothing; never called.
    virtual void EmptyHook(DWORD a, DWORD b);
    // Message handler of the saver windows.
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Start-up, dispatch and teardown.
    bool Init(HINSTANCE instanceHandle);
    RunMode ParseCommandLine(const char* commandLine);
    int Run();
    void EndSaver();
    void Shutdown();
    void EnumerateDisplays();
    bool CreateSaverWindows();
    int RunLoop();

#ifndef HALVANE_STUB
    void ReleaseScene();

    // Device creation and recovery.
    bool CreateDevice();
    bool ResetDevice(UINT backBufferWidth, UINT backBufferHeight, HWND deviceWindow);
    void ApplyBaseRenderStates();
    void SetRenderStateCached(D3DRENDERSTATETYPE state, DWORD value);
    void SetSamplerStateCached(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value);
    void SetTextureStageStateCached(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value);

    // Scene.
    bool BuildScene();
    // Releases the scene's resources in the device's own pool, which a reset
    // of the device needs gone, and makes the ones the frame draws with again.
    void ReleaseDefaultPool();
    bool RemakeDefaultPool();
    void RenderFrame();
    void DrawLoadingScreen(int step);
    // The loading screen's frame for a step is on the screen: the work up to
    // the next step is watched as a frame of its own (shell/frame_watchdog.h).
    void LoadingStepShown();
    void SetMainProjection(WORD w, WORD h);
    void SetSkyProjection();
#else
    // Starts the main program for a full-screen run and waits for it.
    void LaunchMainProgram();
#endif

    // Shell.
    RunMode mode = RunMode::Saver;
    HWND parentWindow = nullptr;
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
    bool initFailed = false;
    bool rendering = false;
    DWORD mouseMoves = 0;
    DisplayInfo displays[9] = {};
    DWORD displayCount = 0;
    DWORD width = 0;
    DWORD height = 0;
    DWORD lastFrameTick = 0;
    CRITICAL_SECTION frameLock;
    HBITMAP previewBitmap = nullptr;

#ifndef HALVANE_STUB
    // State caches: the last value the device accepted per state.
    DWORD renderStateCache[255];
    DWORD samplerStateCache[8][255];
    DWORD textureStageStateCache[8][255];

    // Scene objects and loading-screen textures.
    CSkySphere* sky = nullptr;
    CMarsGlobe* mars = nullptr;
    CSun* sun = nullptr;
    IDirect3DTexture9* logoTexture = nullptr;
    IDirect3DTexture9* barTexture = nullptr;
    WORD projWidth = 0;
    WORD projHeight = 0;
    float fade = 1.0f;

    // A run in a host's window (a screensaver daemon's window or preview)
    // draws at that window's size: the back buffer follows the size the
    // window last reported (WM_SIZE), made again at the start of a frame.
    bool followsWindow = false;
    DWORD windowWidth = 0; // 0: no size reported
    DWORD windowHeight = 0;
    // The parameters the device was created with, for resetting it to
    // another back-buffer size.
    D3DPRESENT_PARAMETERS presentParameters = {};
#endif
};

extern RSaver* theSaver;

// The program's instance, stored first thing by the entry point.
extern HINSTANCE theInstance;
// The "ExitOnMouse" setting, read by RSaver::Init.
extern bool exitOnMouse;
// While clear, SaverWindowProc answers every message with 0.
extern bool windowProcEnabled;

// The window procedure of the saver windows: forwards to theSaver.
LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
