// The Linux program entry: the conventions of a Linux screensaver beside the
// Windows switches, then WinMain with the command line as Windows gives it.
//
// Under the X screensaver daemon the program runs as a hack: the daemon hands
// over a window in XSCREENSAVER_WINDOW or with "-window-id ID", or asks for
// the root window with "-root". The saver window is then made inside that
// window instead of covering the screen itself. None of these change what
// the switches mean: "-window-id" and "-root" start the full-screen saver, as
// any letter the switch table does not know does.
#include "platform/win32/window_system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// An X window id as the daemon writes it: decimal or 0x-prefixed hex.
Window ParseWindowId(const char* text) {
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 0);
    return end && *end == '\0' ? static_cast<Window>(value) : 0;
}

} // namespace

int main(int argc, char** argv) {
    Window host = ParseWindowId(std::getenv("XSCREENSAVER_WINDOW"));
    for (int i = 1; i < argc; ++i) {
        // "-h" too, as every Linux program answers it, though the switch
        // table would take the letter for a full-screen run.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintHelp(argv[0]);
            return 0;
        }
        if (std::strcmp(argv[i], "-window-id") == 0) {
            host = i + 1 < argc ? ParseWindowId(argv[i + 1]) : 0;
            if (!host) {
                std::fprintf(stderr, "%s: -window-id needs a window number, not \"%s\"\n", argv[0],
                             i + 1 < argc ? argv[i + 1] : "");
                return 2;
            }
        } else if (std::strcmp(argv[i], "-root") == 0 || std::strcmp(argv[i], "--root") == 0) {
            // The daemon starts its hacks with -root but hands its own window
            // over in XSCREENSAVER_WINDOW; a window handed over wins.
            if (host)
                continue;
            Display* display = win32::XDisplay();
            if (!display)
                return 1;
            host = DefaultRootWindow(display);
        }
    }
    if (host)
        win32::SetHostWindow(host);
    // All module handles mean the running program on Linux; any non-null one will do.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
    return WinMain(instance, nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}
