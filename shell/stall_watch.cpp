// The frame watchdog's decision.
#include "shell/stall_watch.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>

#include "shell/input_rules.h"

namespace {

const int kAlt = 0x12, kControl = 0x11;
const int kLeftAlt = 0xA4, kRightAlt = 0xA5, kLeftControl = 0xA2, kRightControl = 0xA3;

bool Down(SHORT state) {
    return (state & 0x8000) != 0;
}
bool Pressed(SHORT state) {
    return (state & 0x0001) != 0;
}

} // namespace

bool IsMouseButtonKey(int virtualKey) {
    // Left, right, middle and the two extra buttons (3 is Ctrl+Break).
    return virtualKey == 1 || virtualKey == 2 || (virtualKey >= 4 && virtualKey <= 6);
}

const int* ModifierKeysLast() {
    static const std::array<int, 255> order = [] {
        const int modifiers[] = {kControl, kAlt, kLeftControl, kRightControl, kLeftAlt, kRightAlt};
        std::array<int, 255> keys = {};
        size_t n = 0;
        for (int vk = 1; vk < 256; ++vk)
            if (std::find(std::begin(modifiers), std::end(modifiers), vk) == std::end(modifiers))
                keys[n++] = vk;
        for (int vk : modifiers)
            keys[n++] = vk;
        return keys;
    }();
    return order.data();
}

StallWatch::StallWatch(RunMode runMode, SaverError runError, bool mouseEndsRun)
    : mode(runMode), error(runError), exitOnMouse(mouseEndsRun) {}

void StallWatch::WatchFrame(unsigned frame, MousePosition windowLast, DWORD windowMoves) {
    watched = frame;
    firstSample = true;
    keyEnds = mouseEnds = false;
    last = windowLast;
    moves = windowMoves;
}

bool StallWatch::EndingKeyWentDown(const SHORT keys[256]) {
    // Alt counts as held for every key of the sample when it is down, went
    // down since the last sample, or was down at the last one: a quick Alt+X
    // between two samples came as a system key. (The sampler reads Alt and
    // Ctrl after the other keys, so an Alt pressed before a key shows.)
    // Taking Alt as held too often only ever keeps the run going.
    bool alt = false, ctrl = false;
    for (int vk : {kAlt, kLeftAlt, kRightAlt})
        alt = alt || Down(keys[vk]) || Pressed(keys[vk]) || wasDown[vk];
    for (int vk : {kControl, kLeftControl, kRightControl})
        ctrl = ctrl || Down(keys[vk]);
    bool ending = false;
    for (int vk = 1; vk < 256; ++vk) {
        bool wentDown = Pressed(keys[vk]) || (Down(keys[vk]) && !wasDown[vk]);
        wasDown[vk] = Down(keys[vk]);
        if (wentDown && !IsMouseButtonKey(vk) &&
            KeyMessageEndsRun(mode, KeyDownMessage(vk, alt, ctrl)))
            ending = true;
    }
    return ending;
}

bool StallWatch::Sample(const SHORT keys[256], POINT cursor) {
    bool key = EndingKeyWentDown(keys);
    if (!firstSample)
        keyEnds = keyEnds || key;
    firstSample = false;
    if (MouseRuleApplies(mode, error, exitOnMouse) &&
        CountMousePosition(MAKELPARAM(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y)),
                           last, moves))
        mouseEnds = true;
    return keyEnds || mouseEnds;
}
