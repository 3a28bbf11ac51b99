// The three quads of the loading screen, in view space (eye at the origin
// looking along +z): the picture, the bar below it, and the black cover that
// hides the part of the bar's interior not loaded yet.
#pragma once

#include <windows.h>

struct LoadingQuad {
    float left, right, bottom, top; // extent before translation
    DWORD colour;
    float offsetX, offsetY, offsetZ; // translation
};

// The square picture in the middle of the screen.
LoadingQuad LoadingPictureQuad();
// The loading bar below the picture.
LoadingQuad LoadingBarQuad();
// The cover for progress step 6 (nothing loaded) down to 0 (all loaded): its
// right edge stays at x = 0.0536 and its width is step / 6 x 0.1056.
LoadingQuad LoadingCoverQuad(int step);
