// X key symbols become the system's virtual-key codes, and Alt and F10
// combinations system keys.
// GoogleTest first: X11 defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/win32/input_keys.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace {

TEST(InputKeys, VirtualKeyCodes) {
    struct Case {
        KeySym symbol;
        unsigned virtualKey;
    } cases[] = {
        {XK_a, 'A'},
        {XK_Z, 'Z'},
        {XK_0, '0'},
        {XK_9, '9'},
        {XK_space, VK_SPACE},
        {XK_Escape, VK_ESCAPE},
        {XK_Return, VK_RETURN},
        {XK_F1, VK_F1},
        {XK_F10, VK_F10},
        {XK_F24, VK_F24},
        {XK_Alt_L, VK_MENU},
        {XK_Shift_R, VK_SHIFT},
        {XK_Control_L, VK_CONTROL},
        {XK_KP_5, VK_NUMPAD0 + 5},
        {XK_Left, VK_LEFT},
        {XK_minus, VK_OEM_MINUS},
        {XK_Super_L, VK_LWIN},
        {XK_Tab, VK_TAB},
        {XK_ISO_Left_Tab, VK_TAB},
        {0x1234567, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::VirtualKeyOf(c.symbol), c.virtualKey) << c.symbol;
}

TEST(InputKeys, SystemKeys) {
    struct Case {
        unsigned virtualKey;
        unsigned state;
        bool system;
    } cases[] = {
        {'X', 0, false},
        {'X', Mod1Mask, true},
        {'X', Mod1Mask | ControlMask, false}, // AltGr-like: a character
        {VK_MENU, 0, true},
        {VK_F10, 0, true},
        {VK_F10, ControlMask, true},
        {VK_F4, Mod1Mask, true},
        {VK_F4, 0, false},
        {VK_ESCAPE, ShiftMask, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::IsSystemKey(c.virtualKey, c.state), c.system)
            << c.virtualKey << " " << c.state;
}

} // namespace
