// The held Present of the test aid (present_hold.h).
#include "device/present_hold.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

const DWORD kHoldMs = 20000;
unsigned scenePresents = 0;

} // namespace

unsigned ParseHeldFrame(const char* text) {
    // Refuses what strtoul would accept: leading spaces, a sign, a leading zero.
    if (!text || *text < '1' || *text > '9')
        return 0;
    char* end = nullptr;
    unsigned long frame = std::strtoul(text, &end, 10);
    // Trailing text such as "12x" holds nothing.
    return *end == '\0' ? static_cast<unsigned>(frame) : 0;
}

void HoldScenePresentIfAsked() {
    static const unsigned held = ParseHeldFrame(std::getenv("HALVANE_HOLD_PRESENT"));
    // Counts before comparing, so the first call is frame 1; testing for 0 keeps a wrapped counter
    // from matching "none".
    if (++scenePresents != held || held == 0)
        return;
    std::fprintf(stderr, "halvane: holding the Present of frame %u for 20 s\n", held);
    std::fflush(stderr);
    Sleep(kHoldMs);
}
