// The fade-in overlay's colour.
#pragma once

#include <windows.h>

// Black with alpha fade x 255, truncated toward zero and clamped to 0..255.
inline DWORD FadeOverlayColour(float fade) {
    float alpha = fade * 255.0f;
    int a = alpha <= 0.0f ? 0 : alpha >= 255.0f ? 255 : static_cast<int>(alpha);
    return static_cast<DWORD>(a) << 24;
}
