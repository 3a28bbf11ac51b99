// Key symbol table. Letters and digits map to their upper-case ASCII codes,
// as the system's codes do; the rest comes from the table below.
#include "platform/win32/input_keys.h"

#include <windows.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace win32 {
namespace {

struct KeyPair {
    KeySym symbol;
    unsigned virtualKey;
};

// Searched from the top, first match wins. Left and right modifiers share one code, and the
// keypad's navigation symbols share those of the separate navigation keys, so the program cannot
// tell them apart by code. Letters, digits and function keys are absent because VirtualKeyOf
// computes them.
const KeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_Clear, VK_CLEAR},
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},
    {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_End, VK_END},
    {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_Print, VK_SNAPSHOT},
    {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_Super_L, VK_LWIN},
    {XK_Super_R, VK_RWIN},
    {XK_Menu, VK_APPS},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},
    {XK_semicolon, VK_OEM_1},
    {XK_equal, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2},
    {XK_grave, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7},
    {XK_KP_Home, VK_HOME},
    {XK_KP_End, VK_END},
    {XK_KP_Left, VK_LEFT},
    {XK_KP_Right, VK_RIGHT},
    {XK_KP_Up, VK_UP},
    {XK_KP_Down, VK_DOWN},
    {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT},
    {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},
};

} // namespace

// Within each range both the symbols and the codes are consecutive, so the distance from the first
// carries over: XK_c is 2 past XK_a and gives 'A' + 2, which is 'C'. XK_C gives the same.
unsigned VirtualKeyOf(KeySym symbol) {
    if (symbol >= XK_a && symbol <= XK_z)
        return 'A' + static_cast<unsigned>(symbol - XK_a);
    if (symbol >= XK_A && symbol <= XK_Z)
        return 'A' + static_cast<unsigned>(symbol - XK_A);
    if (symbol >= XK_0 && symbol <= XK_9)
        return '0' + static_cast<unsigned>(symbol - XK_0);
    if (symbol >= XK_KP_0 && symbol <= XK_KP_9)
        return VK_NUMPAD0 + static_cast<unsigned>(symbol - XK_KP_0);
    if (symbol >= XK_F1 && symbol <= XK_F24)
        return VK_F1 + static_cast<unsigned>(symbol - XK_F1);
    // Everything outside the ranges is looked up; KeyEvent drops the key when the result is 0.
    for (const KeyPair& pair : kKeys)
        if (pair.symbol == symbol)
            return pair.virtualKey;
    return 0;
}

// The order of the tests decides the mixed cases. F10 comes before Ctrl, so Ctrl+F10 is still a
// system key; Ctrl comes before Alt, so Ctrl+Alt+Q is not. Alt's own code is tested because its
// press arrives before Mod1Mask is set in the state.
bool IsSystemKey(unsigned virtualKey, unsigned modifierState) {
    bool control = (modifierState & ControlMask) != 0;
    if (virtualKey == VK_F10)
        return true;
    if (control)
        return false;
    return virtualKey == VK_MENU || (modifierState & Mod1Mask) != 0;
}

} // namespace win32
