// Helper of the end-to-end tests, the same program on both platforms: it
// plays the screensaver host's part (a preview window to draw into, a window
// with a given title standing in for an open dialog) and writes settings.
//
//   e2e_host host W H MS [FILE] a W x H window at (100, 100); prints its
//                               handle, "child" once a window of another
//                               program is inside it, keeps it MS ms,
//                               destroys it, ends. With FILE, it takes each
//                               size "W H" written there (as a preview widget
//                               is laid out after it is handed over) and
//                               prints "size W H" once it has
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

// Gives the host window the size last written to `path` ("W H"), when that
// is a new one.
void FollowSizeFile(HWND host, const char* path, int& width, int& height) {
    FILE* file = std::fopen(path, "r");
    if (!file)
        return;
    int w = 0, h = 0;
    const bool read = std::fscanf(file, "%d %d", &w, &h) == 2;
    std::fclose(file);
    if (!read || w < 1 || h < 1 || (w == width && h == height))
        return;
    SetWindowPos(host, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    width = w;
    height = h;
    std::printf("size %d %d\n", w, h);
    std::fflush(stdout);
}

// Serves the window's messages for `milliseconds`; with a host window, says
// "child" when a preview first appears inside it (the tests wait for that),
// and follows the size file if there is one.
void Pump(DWORD milliseconds, HWND host = nullptr, const char* sizeFile = nullptr, int width = 0,
          int height = 0) {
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
        if (host && sizeFile)
            FollowSizeFile(host, sizeFile, width, height);
        Sleep(10);
    }
}

} // namespace

int main(int argc, char** argv) {
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "host") == 0) {
        const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
        HWND window = MakeWindow("Halvane E2E host", width, height);
        if (!window)
            return 1;
        std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
        std::fflush(stdout);
        Pump(static_cast<DWORD>(std::atoi(argv[4])), window, argc == 6 ? argv[5] : nullptr, width,
             height);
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
    std::fprintf(stderr, "usage: e2e_host host W H MS [FILE] | daemon W H MS | titled TITLE MS | "
                         "set NAME VALUE\n");
    return 2;
}
