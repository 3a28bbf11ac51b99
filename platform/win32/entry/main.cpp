// The Linux program entry: the conventions of a Linux screensaver beside the
// Windows switches, then WinMain with the command line as Windows gives it.
//
// Under the X screensaver daemon the program runs as a hack: the daemon hands
// over a window in XSCREENSAVER_WINDOW or with "-window-id ID", or asks for
// the root window with "-root". The saver window is then made inside that
// window instead of covering the screen itself. None of these change what
// the switches mean: "-window-id" and "-root" start the full-screen saver, as
// any letter the switch table does not know does.
//
// A handed-over window that is not a window number, or is not there, ends
// the program here with one line on standard error and exit code 0, as a
// failed start does: a box would wait behind the daemon's window for a
// click that nobody can give.
#include "platform/switches/switches.h"
#include "platform/win32/window_system.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void PrintHelp(const char* program) {
    const char* base = std::strrchr(program, '/');
    base = base ? base + 1 : program;
    std::printf("Usage: %s [switch]\n"
                "\n"
                "  (none), /s       run the screensaver full screen\n"
                "  /c               show the settings dialog\n"
                "  /p ID            paint the preview picture into X window ID\n"
                "  /t               show the test window and end\n"
                "  /a               do nothing (password change)\n"
                "  -window-id ID    run inside X window ID (also XSCREENSAVER_WINDOW)\n"
                "  -root            run on the root window\n"
                "  -h, --help       show this text\n"
                "\n"
                "Switches may start with \"/\" or \"-\", in either case.\n",
                base);
}

// The start-up failure's line, as the shell words it for a preview host.
int CannotStart(const std::string& why) {
    std::fprintf(stderr, "halvane: Initialization failed...: %s\n", why.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // One heap for every thread. Loading runs on many short-lived threads
    // (picture decoding, the GL's own), and each would leave a heap of its
    // own behind, holding what it freed (12-18 MiB at 1920 x 1080) where
    // malloc_trim does not reach; the one heap it does. The frame's threads
    // allocate little, so they do not wait on each other for it. The
    // allocator's own MALLOC_ARENA_MAX, when set, is left to say.
    if (!SwitchText("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 1);
    // Where the daemon's window comes from: -window-id wins over the variable.
    const char* source = nullptr;
    const char* idText = nullptr;
    bool root = false;
    for (int i = 1; i < argc; ++i) {
        // "-h" too, as every Linux program answers it, though the switch
        // table would take the letter for a full-screen run.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintHelp(argv[0]);
            return 0;
        }
        if (std::strcmp(argv[i], "-window-id") == 0) {
            if (i + 1 >= argc)
                return CannotStart("-window-id: no window number given");
            source = "-window-id";
            idText = argv[++i];
        } else if (std::strcmp(argv[i], "-root") == 0 || std::strcmp(argv[i], "--root") == 0) {
            root = true;
        }
    }
    // The daemon starts its hacks with -root but hands its own window over in
    // XSCREENSAVER_WINDOW; a window handed over wins.
    if (!idText && (idText = SwitchText("XSCREENSAVER_WINDOW")))
        source = "XSCREENSAVER_WINDOW";

    Window host = 0;
    if (idText) {
        unsigned long number = 0;
        std::string refusal;
        if (!ParseWindowNumber(source, idText, &number, &refusal))
            return CannotStart(refusal);
        Display* display = win32::XDisplay();
        if (!display)
            return 1;
        XWindowAttributes attributes = {};
        win32::XErrorTrap trap(display);
        XGetWindowAttributes(display, static_cast<Window>(number), &attributes);
        if (trap.Finish()) {
            // As it was written (decimal or hexadecimal), without a long run of zeros.
            char shown[32];
            const bool hex = idText[0] == '0' && (idText[1] == 'x' || idText[1] == 'X');
            std::snprintf(shown, sizeof shown, hex ? "0x%lx" : "%lu", number);
            return CannotStart(std::string(source) + ": there is no window " + shown);
        }
        host = static_cast<Window>(number);
    } else if (root) {
        Display* display = win32::XDisplay();
        if (!display)
            return 1;
        host = DefaultRootWindow(display);
    }
    if (host)
        win32::SetHostWindow(host);
    // All module handles mean the running program on Linux; any non-null one will do.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
    return WinMain(instance, nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}
