// halvane-d3dtest: draws the demonstration scene through Direct3D 9 (our
// OpenGL layer on Linux, the system's d3d9.dll on Windows), optionally writes
// the back buffer to a PNG and reports the frame rate.
//
//   halvane-d3dtest [--width W] [--height H] [--frames N] [--start F]
//                   [--shot FILE] [--samples 2|4] [--fps]
//                   [--planet EX,EY,EZ,SX,SY,M0,...,M15 [--linear]]
//   halvane-d3dtest --help
//
// Without --frames it runs until a key is pressed or the window is closed.
// With --shot it draws N frames (default 1) and writes the last one. --fps
// prints the time the scene took to load and the frames per second over the
// frames drawn. --start F begins the
// camera path at frame F (frame 0 looks toward the sun, frame 500 at the lit
// side of the planet). --planet draws only the planet's surface with those
// program constants (eye, sun direction x and y, view x projection matrix),
// the normal map sampled anisotropically, or linearly with --linear; --fps
// then also gives the longest frame.
#include <d3d9.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device/frame_finish.h"
#include "tools/d3dtest/demo_scene.h"
#include "tools/d3dtest/png_writer.h"

namespace {

struct Options {
    UINT width = 800, height = 600;
    int frames = -1;
    int start = 0;
    std::string shot;
    int samples = 0;
    bool fps = false;
    std::vector<float> planet; // 21 values, or empty
    bool linear = false;
};

const char* const kUsage =
    "usage: halvane-d3dtest [--width W] [--height H] [--frames N] [--start F] [--shot FILE]\n"
    "                       [--samples 2|4] [--fps] [--planet 21 numbers [--linear]]\n"
    "       halvane-d3dtest --help\n";

// A wrong command line: one line on standard error.
bool BadUse(const std::string& why) {
    std::fprintf(stderr, "halvane-d3dtest: %s (--help shows the usage)\n", why.c_str());
    return false;
}

// A whole number from `least` to `most`, and nothing after it.
bool ParseWhole(const char* text, long least, long most, long* out) {
    if (!text || !*text || *text == '-' || *text == '+' || *text == ' ')
        return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < least || value > most)
        return false;
    *out = value;
    return true;
}

// Fills `o`; false on a wrong command line (said on standard error). --help
// sets `help`.
bool ParseOptions(int argc, char** argv, Options* o, bool* help) {
    struct Whole {
        const char* name;
        long least, most;
        long* value;
    };
    long width = o->width, height = o->height, frames = o->frames, start = o->start,
         samples = o->samples;
    const Whole wholes[] = {{"--width", 1, 16384, &width},
                            {"--height", 1, 16384, &height},
                            {"--frames", 1, 100000000, &frames},
                            {"--start", 0, 100000000, &start},
                            {"--samples", 0, 4, &samples}};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        const Whole* whole = nullptr;
        for (const Whole& w : wholes)
            if (a == w.name)
                whole = &w;
        if (a == "--help" || a == "-h") {
            *help = true;
            return true;
        } else if (whole) {
            if (!hasValue)
                return BadUse(a + " needs a number");
            if (!ParseWhole(argv[++i], whole->least, whole->most, whole->value))
                return BadUse(a + ": \"" + argv[i] + "\" is not a whole number from " +
                              std::to_string(whole->least) + " to " + std::to_string(whole->most));
        } else if (a == "--shot") {
            if (!hasValue)
                return BadUse("--shot needs a file");
            o->shot = argv[++i];
        } else if (a == "--fps") {
            o->fps = true;
        } else if (a == "--planet") {
            if (!hasValue)
                return BadUse("--planet needs 21 numbers");
            for (const char* p = argv[++i]; *p;) {
                char* end = nullptr;
                o->planet.push_back(std::strtof(p, &end));
                if (end == p)
                    break;
                p = *end == ',' ? end + 1 : end;
            }
            if (o->planet.size() != 21)
                return BadUse("--planet takes 21 numbers");
        } else if (a == "--linear") {
            o->linear = true;
        } else {
            return BadUse("unknown argument \"" + a + "\"");
        }
    }
    o->width = UINT(width);
    o->height = UINT(height);
    o->frames = int(frames);
    o->start = int(start);
    o->samples = int(samples);
    if (o->samples == 1 || o->samples == 3)
        return BadUse("--samples takes 2 or 4");
    if (!o->shot.empty() && o->frames < 0)
        o->frames = 1;
    if (!o->shot.empty() && o->samples > 1) {
        // As on Windows: a multisampled back buffer cannot be read back.
        return BadUse("--shot takes no --samples");
    }
    return true;
}

bool quit = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_CLOSE || message == WM_DESTROY) {
        quit = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Reads the back buffer through a system-memory surface and writes it as PNG.
bool WriteShot(IDirect3DDevice9* device, UINT width, UINT height, const std::string& path) {
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    bool ok = SUCCEEDED(device->GetRenderTarget(0, &target)) &&
              SUCCEEDED(device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8,
                                                            D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
              SUCCEEDED(device->GetRenderTargetData(target, copy));
    D3DLOCKED_RECT locked = {};
    if (ok && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        ok = WritePng(path, static_cast<const uint8_t*>(locked.pBits), locked.Pitch, int(width),
                      int(height));
        copy->UnlockRect();
    } else {
        ok = false;
    }
    if (copy)
        copy->Release();
    if (target)
        target->Release();
    if (!ok)
        std::fprintf(stderr, "halvane-d3dtest: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    if (!ParseOptions(argc, argv, &options, &help))
        return 2;
    if (help) {
        std::printf("%s", kUsage);
        return 0;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "HalvaneD3DTest";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "HalvaneD3DTest", "halvane-d3dtest", WS_POPUP | WS_VISIBLE, 0,
                                  0, int(options.width), int(options.height), nullptr, nullptr,
                                  instance, nullptr);
    if (!window) {
        std::fprintf(stderr, "halvane-d3dtest: cannot create the window\n");
        return 1;
    }
    ShowWindow(window, SW_SHOW);

    HMODULE library = LoadLibraryA("d3d9.dll");
    typedef IDirect3D9*(WINAPI * CreateFunction)(UINT);
    CreateFunction create = library ? reinterpret_cast<CreateFunction>(reinterpret_cast<void*>(
                                          GetProcAddress(library, "Direct3DCreate9")))
                                    : nullptr;
    IDirect3D9* d3d = create ? create(D3D_SDK_VERSION) : nullptr;
    if (!d3d) {
        std::fprintf(stderr, "halvane-d3dtest: no Direct3D 9\n");
        return 1;
    }
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = options.width;
    parameters.BackBufferHeight = options.height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = D3DMULTISAMPLE_TYPE(options.samples);
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device))) {
        std::fprintf(stderr, "halvane-d3dtest: CreateDevice failed\n");
        d3d->Release();
        return 1;
    }

    DemoScene scene;
    const auto loadStart = std::chrono::steady_clock::now();
    const bool complete = scene.Create(device, instance, options.width, options.height);
    if (options.fps)
        std::printf(
            "scene loaded in %.2f s\n",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count());
    int status = complete ? 0 : 1;
    const auto start = std::chrono::steady_clock::now();
    int frame = 0;
    double longest = 0;
    auto frameStart = start;
    while (!quit && (options.frames < 0 || frame < options.frames)) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (options.planet.empty())
            scene.Draw(options.start + frame);
        else
            scene.DrawPlanetView(&options.planet[0], &options.planet[3], &options.planet[5],
                                 options.linear);
        if (!options.shot.empty() && frame + 1 == options.frames &&
            !WriteShot(device, options.width, options.height, options.shot))
            status = 1;
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // Present only queues the frame; it is timed until it is drawn.
        WaitForDeviceWork(device);
        ++frame;
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - frameStart).count());
        frameStart = now;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (options.fps && seconds > 0)
        std::printf("%d frames in %.2f s: %.1f frames per second at %u x %u\n", frame, seconds,
                    frame / seconds, options.width, options.height);
    if (options.fps && !options.planet.empty())
        std::printf("longest frame %.3f s\n", longest);

    scene.Release();
    device->Release();
    d3d->Release();
    FreeLibrary(library);
    DestroyWindow(window);
    return status;
}
