// The event query: a fence in the device's command stream. Issue(END) places
// it after the work given so far; GetData answers S_OK once the GL has
// finished that work. The programs use it to time a frame to its end when the
// frame is drawn on other threads than the one that submitted it.
#pragma once

#include "platform/d3d9/com_object.h"
#include "platform/d3d9/gl_api.h"

namespace d3d9gl {

class Device;

class EventQuery final : public ComObject<IDirect3DQuery9> {
public:
    explicit EventQuery(Device* owner);
    ~EventQuery() override;

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DQUERYTYPE GetType() override { return D3DQUERYTYPE_EVENT; }
    DWORD GetDataSize() override { return sizeof(BOOL); }
    HRESULT Issue(DWORD flags) override;
    HRESULT GetData(void* data, DWORD size, DWORD flags) override;

private:
    Device* device;
    GLsync fence = nullptr; // null: not issued, or seen finished
};

} // namespace d3d9gl
