// Test hook of the Direct3D layer, exported from libhalvane-d3d9.so.
//
// HalvaneD3D9ForceDeviceState(D3DERR_DEVICELOST) makes every device behave as
// lost (TestCooperativeLevel, Present and Reset report D3DERR_DEVICELOST) until
// the hook is called again; D3DERR_DEVICENOTRESET ends a forced loss and makes
// the devices wait for Reset, as after a real loss; D3D_OK ends a forced loss.
// The environment variable HALVANE_D3D9_DEVICE_STATE ("lost" or "notreset")
// applies the same at device creation, for whole programs.
//
// HALVANE_D3D9_SCREEN_SAMPLES=0, set before Direct3DCreate9, makes the layer
// see the screen as offering no multisampled GLX configuration (as some
// virtual displays do), whatever it offers.
#pragma once

#include <d3d9.h>

extern "C" void HalvaneD3D9ForceDeviceState(HRESULT state);
