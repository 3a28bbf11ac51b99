// RSaver::ReleaseDefaultPool and RSaver::RemakeDefaultPool (see default_pool.h).
#include "scene/default_pool.h"

#include "device/direct3d.h"
#include "scene/quad_vertex.h"
#include "scene/sun_pass.h"
#include "shell/saver.h"

namespace {

template <class Resource>
void ReleaseResource(Resource*& resource) {
    if (resource) {
        resource->Release();
        resource = nullptr;
    }
}

} // namespace

HRESULT CreateQuadBuffer(UINT vertices, IDirect3DVertexBuffer9** buffer) {
    // Refilled many times a frame: a dynamic buffer in the device's own pool,
    // locked with D3DLOCK_DISCARD, lets the driver hand out fresh memory
    // instead of waiting until the draws that read the old contents are done
    // (a system-memory buffer, or a lock without the flag, waits).
    return theDevice->CreateVertexBuffer(vertices * sizeof(QuadVertex),
                                         D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kQuadVertexFvf,
                                         D3DPOOL_DEFAULT, buffer, nullptr);
}

void RSaver::ReleaseDefaultPool() {
    ReleaseResource(theTempVertexBuffer);
    ReleaseResource(theTempVertexBuffer2);
    ReleaseResource(logoTexture);
    ReleaseResource(barTexture);
    ReleaseSunDefaultPool(*this);
}

bool RSaver::RemakeDefaultPool() {
    return SUCCEEDED(CreateQuadBuffer(6, &theTempVertexBuffer)) &&
           SUCCEEDED(CreateQuadBuffer(4, &theTempVertexBuffer2)) && RemakeSunDefaultPool(*this);
}
