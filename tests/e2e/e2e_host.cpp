// Helper of the end-to-end tests, the same program on both platforms: it
// plays the screensaver host's part (a preview window to draw into, a window
// with a given title standing in for an open dialog) and writes settings.
//
//   e2e_host host W H MS        a W x H window at (100, 100); prints its
//                               handle, "child" once a window of another
//                               program is inside it, keeps it MS ms,
//                               destroys it, ends
//   e2e_host titled TITLE MS    a window titled TITLE; prints its handle and
//                               "activated" once another program brings it
//                               to the front
//   e2e_host daemon W H MS      a screensaver daemon's stand-in: an above-all
//                               W x H window at (100, 100) that takes the
//                               keyboard (on Linux it grabs it, as a daemon
//                               does over its screen); prints its handle and
//                               "key" for every key it gets, keeps it MS ms
//   e2e_host set NAME VALUE     WriteSettingInt("Settings", NAME, VALUE)
#include <windows.h>

#include "shell/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool reportActivation = false;
bool activated = false;
bool reportKeys = false;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (reportKeys && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) {
        std::printf("key\n");
        std::fflush(stdout);
        return 0;
    }
    if (reportActivation &&
        (message == WM_SETFOCUS || (message == WM_ACTIVATE && LOWORD(wParam) != 0))) {
        if (!activated)
            std::printf("activated\n");
        std::fflush(stdout);
        activated = true;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow(const char* title, int width, int height, DWORD exStyle = 0) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = "HalvaneE2EHost";
    RegisterClassA(&windowClass);
    return CreateWindowExA(exStyle, "HalvaneE2EHost", title, WS_POPUP | WS_VISIBLE, 100, 100, width,
                           height, nullptr, nullptr, windowClass.hInstance, nullptr);
}

// Serves the window's messages for `milliseconds`; with a host window, says
// "child" when a preview first appears inside it (the tests wait for that).
void Pump(DWORD milliseconds, HWND host = nullptr) {
    DWORD start = GetTickCount();
    MSG message;
    bool childSeen = false;
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (host && !childSeen && GetWindow(host, GW_CHILD)) {
            childSeen = true;
            std::printf("child\n");
            std::fflush(stdout);
        }
        Sleep(10);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "host") == 0) {
        HWND window = MakeWindow("Halvane E2E host", std::atoi(argv[2]), std::atoi(argv[3]));
        if (!window)
            return 1;
        std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
        std::fflush(stdout);
        Pump(static_cast<DWORD>(std::atoi(argv[4])), window);
        DestroyWindow(window);
        Pump(200);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "daemon") == 0) {
        HWND window =
            MakeWindow("Halvane E2E daemon", std::atoi(argv[2]), std::atoi(argv[3]), WS_EX_TOPMOST);
        if (!window)
            return 1;
        SetForegroundWindow(window);
        SetFocus(window);
        reportKeys = true;
        std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
        std::fflush(stdout);
        Pump(static_cast<DWORD>(std::atoi(argv[4])), window);
        DestroyWindow(window);
        Pump(200);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "titled") == 0) {
        HWND window = MakeWindow(argv[2], 200, 100);
        if (!window)
            return 1;
        // A second window takes the activation away, so that only another
        // program bringing the titled one forward counts; the handle is
        // printed once that is settled.
        MakeWindow("Halvane E2E other", 100, 50);
        Pump(500);
        reportActivation = true;
        std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
        std::fflush(stdout);
        Pump(static_cast<DWORD>(std::atoi(argv[3])));
        DestroyWindow(window);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "set") == 0) {
        WriteSettingInt("Settings", argv[2], std::atoi(argv[3]));
        return 0;
    }
    std::fprintf(
        stderr, "usage: e2e_host host W H MS | daemon W H MS | titled TITLE MS | set NAME VALUE\n");
    return 2;
}
