// The stand-in layer that can multisample nothing, for the dialog with the
// antialiasing box disabled.
#include "tests/dialog/standin_direct3d.h"

extern "C" __attribute__((visibility("default"))) IDirect3D9* Direct3DCreate9(UINT) {
    return new StandInDirect3D(D3DMULTISAMPLE_NONE);
}
