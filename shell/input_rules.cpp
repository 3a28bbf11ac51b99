// The input rules that end a full-screen run.
#include "shell/input_rules.h"

namespace {

const int kF10 = 0x79;
const int kAlt = 0x12, kLeftAlt = 0xA4, kRightAlt = 0xA5;

} // namespace

bool KeyMessageEndsRun(RunMode mode, UINT message) {
    return message == WM_KEYDOWN && mode != RunMode::Test;
}

bool MouseRuleApplies(RunMode mode, SaverError error, bool exitOnMouse) {
    return mode == RunMode::Saver && error != NoDirect3D && exitOnMouse;
}

UINT KeyDownMessage(int virtualKey, bool altDown, bool ctrlDown) {
    // Tested before Ctrl is looked at, so Ctrl+F10 is still a system key.
    if (virtualKey == kF10)
        return WM_SYSKEYDOWN;
    bool alt = altDown || virtualKey == kAlt || virtualKey == kLeftAlt || virtualKey == kRightAlt;
    // Alt+A gives WM_SYSKEYDOWN and lets the run go on; Ctrl+Alt+A gives WM_KEYDOWN, which ends it
    // in Saver mode.
    return alt && !ctrlDown ? WM_SYSKEYDOWN : WM_KEYDOWN;
}
