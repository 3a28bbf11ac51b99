// The event query over a GL fence.
#include "platform/d3d9/event_query.h"

#include "platform/d3d9/device.h"
#include "platform/d3d9/log.h"

namespace d3d9gl {

// The query holds a reference on its device, so the device outlives it even if the program
// releases the device first.
EventQuery::EventQuery(Device* owner) : device(owner) {
    device->AddRef();
}

// The fence can be deleted only with the device's context current. The reference goes last because
// it may be what keeps the device alive.
EventQuery::~EventQuery() {
    if (fence) {
        device->MakeCurrent();
        glDeleteSync(fence);
    }
    device->Release();
}

HRESULT EventQuery::GetDevice(IDirect3DDevice9** out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = AddRefed(static_cast<IDirect3DDevice9*>(device));
    return D3D_OK;
}

// Issuing again drops the earlier fence, so GetData reports on the latest END only.
HRESULT EventQuery::Issue(DWORD flags) {
    // An event has no beginning; only the end places the fence.
    if (!(flags & D3DISSUE_END))
        return D3D_OK;
    device->MakeCurrent();
    if (fence)
        glDeleteSync(fence);
    fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return D3D_OK;
}

HRESULT EventQuery::GetData(void* data, DWORD size, DWORD flags) {
    if (fence) {
        device->MakeCurrent();
        // The zero timeout makes this a poll, not a wait. Without the flush bit, a fence still
        // sitting in an unflushed command stream might not signal.
        GLenum state =
            glClientWaitSync(fence, (flags & D3DGETDATA_FLUSH) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
        if (state == GL_TIMEOUT_EXPIRED)
            return S_FALSE;
        glDeleteSync(fence);
        fence = nullptr;
    }
    if (data && size >= sizeof(BOOL))
        *static_cast<BOOL*>(data) = TRUE;
    return S_OK;
}

// A null query pointer only asks whether the type is supported, so nothing is created.
HRESULT Device::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) {
    if (type != D3DQUERYTYPE_EVENT)
        return Fail(D3DERR_NOTAVAILABLE, "IDirect3DDevice9::CreateQuery", "query type %d",
                    int(type));
    if (query)
        *query = new EventQuery(this);
    return D3D_OK;
}

} // namespace d3d9gl
