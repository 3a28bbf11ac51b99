// The device's states across a reset. A reset puts every state back to its
// default; a snapshot taken before it gives them back afterwards, so that the
// frames after a reset are drawn from the same states as the frames before,
// and the state caches still describe the device.
//
// Kept: every render state, the sampler states of samplers 0-7, the
// texture-stage states of stages 0-7, and the world, view and projection
// transforms. Not kept: textures, streams, indices, shaders and their
// constants, which every draw sets for itself.
#pragma once

#include <windows.h>

#include <d3d9.h>

#include <vector>

class DeviceStateSnapshot {
public:
    // Reads the states from the device.
    void Capture(IDirect3DDevice9* device);
    // Sets again every state that now differs from what Capture read.
    void Restore(IDirect3DDevice9* device) const;

private:
    struct State {
        DWORD unit; // sampler or stage; 0 for render states
        DWORD type;
        DWORD value;
    };
    std::vector<State> renderStates, samplerStates, stageStates;
    struct Transform {
        D3DTRANSFORMSTATETYPE type;
        D3DMATRIX matrix;
    };
    std::vector<Transform> transforms;
};
