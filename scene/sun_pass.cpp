// The sun hook: CSun made, drawn and released for the scene.
#include "scene/sun_pass.h"

#include <new>

#include "shell/saver.h"
#include "sun/sun.h"

// Ties the sun's lifetime to saver.sun, which the three functions share. If the sun's own Create
// fails, the object stays there, so ReleaseSunPass is still needed to free it.
bool CreateSunPass(RSaver& saver) {
    saver.sun = new (std::nothrow) CSun();
    if (!saver.sun)
        return false;
    return saver.sun->Create();
}

void DrawSunPass(RSaver& saver, float angle, const D3DXVECTOR3& viewAxis, float spriteScale) {
    if (saver.sun)
        saver.sun->Draw(angle, viewAxis.x, viewAxis.y, viewAxis.z, spriteScale);
}

void ReleaseSunPass(RSaver& saver) {
    if (!saver.sun)
        return;
    saver.sun->Release();
    delete saver.sun;
    saver.sun = nullptr;
}

void ReleaseSunDefaultPool(RSaver& saver) {
    if (saver.sun)
        saver.sun->ReleaseQuadBuffer();
}

bool RemakeSunDefaultPool(RSaver& saver) {
    return !saver.sun || saver.sun->CreateQuadBuffer();
}
