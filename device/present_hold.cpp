// The held Present of the test aid (present_hold.h).
#include "device/present_hold.h"

#include <windows.h>

#include <cstdio>

#include "platform/switches/switches.h"

namespace {

const char* const kName = "HALVANE_HOLD_PRESENT";
const DWORD kHoldMs = 20000;
unsigned scenePresents = 0;

const HeldPresent& Asked() {
    static const HeldPresent held = [] {
        std::string refusal;
        HeldPresent parsed = ParseHeldPresent(SwitchText(kName), &refusal);
        if (!refusal.empty())
            SayIgnored(refusal);
        return parsed;
    }();
    return held;
}

void Hold(const char* what, unsigned number) {
    std::fprintf(stderr, "halvane: holding the Present of %s %u for 20 s\n", what, number);
    std::fflush(stderr);
    Sleep(kHoldMs);
}

} // namespace

HeldPresent ParseHeldPresent(const char* text, std::string* refusal) {
    HeldPresent held;
    if (!text)
        return held;
    const bool loading = text[0] == 'L';
    unsigned long long number = 0;
    if (loading ? !ParseWholeNumber(kName, text + 1, 0, 6, &number, refusal)
                : !ParseWholeNumber(kName, text, 1, 0xFFFFFFFFull, &number, refusal))
        return held;
    held.given = true;
    held.loading = loading;
    held.number = static_cast<unsigned>(number);
    return held;
}

void HoldScenePresentIfAsked() {
    const HeldPresent& held = Asked();
    ++scenePresents;
    if (held.given && !held.loading && scenePresents == held.number)
        Hold("frame", held.number);
}

void HoldLoadingPresentIfAsked(int step) {
    const HeldPresent& held = Asked();
    if (held.given && held.loading && static_cast<unsigned>(step) == held.number)
        Hold("loading step", held.number);
}
