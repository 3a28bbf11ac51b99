// The scene's hook for the sun: creation, the draw of each frame and the
// release. Builds without the sun's sources link a version that has no sun, so
// the frame simply skips the sun pass.
#pragma once

#include "d3dx/vector_math.h"

class RSaver;

// Creates the sun into saver.sun. False only when the object cannot be made
// or its resources did not load.
bool CreateSunPass(RSaver& saver);
// Draws the sun and its lens flare, if there is a sun.
void DrawSunPass(RSaver& saver, float angle, const D3DXVECTOR3& viewAxis, float spriteScale);
// Releases and deletes the sun, if there is one.
void ReleaseSunPass(RSaver& saver);
// Releases the sun's resources in the device's own pool before a reset of
// the device, and makes them again after it (true when there is no sun).
void ReleaseSunDefaultPool(RSaver& saver);
bool RemakeSunDefaultPool(RSaver& saver);
