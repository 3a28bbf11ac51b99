// The stand-in layer that offers 4 samples, for the dialog with the
// antialiasing box enabled on any display.
#include "tests/dialog/standin_direct3d.h"

extern "C" __attribute__((visibility("default"))) IDirect3D9* Direct3DCreate9(UINT) {
    return new StandInDirect3D(D3DMULTISAMPLE_4_SAMPLES);
}
