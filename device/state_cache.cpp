// The three state caches of RSaver: a state reaches the device only when its
// value differs from the last one the device accepted.
#include "device/direct3d.h"
#include "shell/saver.h"

namespace {

constexpr DWORD kStateCount = 255; // state numbers 0..254
constexpr DWORD kUnitCount = 8;    // samplers and texture stages 0..7

} // namespace

void RSaver::SetRenderStateCached(D3DRENDERSTATETYPE state, DWORD value) {
    DWORD index = static_cast<DWORD>(state);
    if (index >= kStateCount)
        return;
    if (renderStateCache[index] == value)
        return;
    if (theDevice->SetRenderState(state, value) == D3D_OK)
        renderStateCache[index] = value;
}

void RSaver::SetSamplerStateCached(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) {
    DWORD index = static_cast<DWORD>(state);
    if (sampler >= kUnitCount || index >= kStateCount)
        return;
    if (samplerStateCache[sampler][index] == value)
        return;
    if (theDevice->SetSamplerState(sampler, state, value) == D3D_OK)
        samplerStateCache[sampler][index] = value;
}

void RSaver::SetTextureStageStateCached(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    DWORD index = static_cast<DWORD>(state);
    if (stage >= kUnitCount || index >= kStateCount)
        return;
    if (textureStageStateCache[stage][index] == value)
        return;
    if (theDevice->SetTextureStageState(stage, state, value) == D3D_OK)
        textureStageStateCache[stage][index] = value;
}
