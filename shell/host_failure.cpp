// The start-up failure inside a host's window (host_failure.h).
#include "shell/host_failure.h"

#include <cstdio>

void SayCannotStartInHost(HWND parent) {
    const unsigned long number = static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(parent));
    if (!parent)
        std::fprintf(stderr, "halvane: Initialization failed...: no host window was given\n");
    else if (!IsWindow(parent))
        std::fprintf(stderr, "halvane: Initialization failed...: there is no window %lu\n", number);
    else
        std::fprintf(stderr, "halvane: Initialization failed...: no window could be made in %lu\n",
                     number);
    std::fflush(stderr);
}
