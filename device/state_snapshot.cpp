// DeviceStateSnapshot (see state_snapshot.h).
#include "device/state_snapshot.h"

#include <cstring>

namespace {

// The render states Direct3D 9 defines, as ranges of their numbers; the
// numbers between are unused.
struct Range {
    DWORD first, last;
};
const Range kRenderStates[] = {
    {7, 9},     {14, 16},   {19, 20},   {22, 29},   {34, 38},   {48, 48},   {52, 60},   {128, 137},
    {139, 143}, {145, 148}, {151, 152}, {154, 163}, {165, 168}, {170, 176}, {178, 195}, {198, 209}};
// Sampler states D3DSAMP_ADDRESSU (1) to D3DSAMP_DMAPOFFSET (13).
const Range kSamplerStates = {1, 13};
// Texture-stage states D3DTSS_COLOROP (1) to D3DTSS_TEXCOORDINDEX (11), then
// D3DTSS_BUMPENVLSCALE to D3DTSS_TEXTURETRANSFORMFLAGS, D3DTSS_COLORARG0 to
// D3DTSS_RESULTARG, and D3DTSS_CONSTANT.
const Range kStageStates[] = {{1, 11}, {22, 24}, {26, 28}, {32, 32}};
const DWORD kUnits = 8;
const D3DTRANSFORMSTATETYPE kTransforms[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};

} // namespace

void DeviceStateSnapshot::Capture(IDirect3DDevice9* device) {
    renderStates.clear();
    samplerStates.clear();
    stageStates.clear();
    transforms.clear();
    DWORD value = 0;
    for (const Range& range : kRenderStates)
        for (DWORD type = range.first; type <= range.last; ++type)
            if (SUCCEEDED(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(type), &value)))
                renderStates.push_back({0, type, value});
    for (DWORD unit = 0; unit < kUnits; ++unit) {
        for (DWORD type = kSamplerStates.first; type <= kSamplerStates.last; ++type)
            if (SUCCEEDED(
                    device->GetSamplerState(unit, static_cast<D3DSAMPLERSTATETYPE>(type), &value)))
                samplerStates.push_back({unit, type, value});
        for (const Range& range : kStageStates)
            for (DWORD type = range.first; type <= range.last; ++type)
                if (SUCCEEDED(device->GetTextureStageState(
                        unit, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &value)))
                    stageStates.push_back({unit, type, value});
    }
    for (D3DTRANSFORMSTATETYPE type : kTransforms) {
        Transform transform = {type, {}};
        if (SUCCEEDED(device->GetTransform(type, &transform.matrix)))
            transforms.push_back(transform);
    }
}

void DeviceStateSnapshot::Restore(IDirect3DDevice9* device) const {
    DWORD now = 0;
    for (const State& s : renderStates) {
        const auto type = static_cast<D3DRENDERSTATETYPE>(s.type);
        if (FAILED(device->GetRenderState(type, &now)) || now != s.value)
            device->SetRenderState(type, s.value);
    }
    for (const State& s : samplerStates) {
        const auto type = static_cast<D3DSAMPLERSTATETYPE>(s.type);
        if (FAILED(device->GetSamplerState(s.unit, type, &now)) || now != s.value)
            device->SetSamplerState(s.unit, type, s.value);
    }
    for (const State& s : stageStates) {
        const auto type = static_cast<D3DTEXTURESTAGESTATETYPE>(s.type);
        if (FAILED(device->GetTextureStageState(s.unit, type, &now)) || now != s.value)
            device->SetTextureStageState(s.unit, type, s.value);
    }
    for (const Transform& t : transforms) {
        D3DMATRIX current = {};
        if (FAILED(device->GetTransform(t.type, &current)) ||
            std::memcmp(&current, &t.matrix, sizeof current) != 0)
            device->SetTransform(t.type, &t.matrix);
    }
}
