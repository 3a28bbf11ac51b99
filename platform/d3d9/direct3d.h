// The Direct3D object: the adapter's modes and capabilities, and device creation.
#pragma once

#include <d3d9.h>

#include "platform/d3d9/adapter.h"
#include "platform/d3d9/com_object.h"

namespace d3d9gl {

class Direct3D final : public ComObject<IDirect3D9> {
public:
    // Null when there is no X display with a usable GLX.
    static Direct3D* Create();
    ~Direct3D() override;

    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                       BOOL windowed, D3DMULTISAMPLE_TYPE samples,
                                       DWORD* qualityLevels) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

    // Capabilities from the GL limits (shared with the device).
    static void FillCaps(const GlLimits& limits, D3DCAPS9* caps);
    Adapter adapter;

private:
    Direct3D() = default;
};

} // namespace d3d9gl
