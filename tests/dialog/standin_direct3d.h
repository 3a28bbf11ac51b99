// A stand-in for the Linux Direct3D layer (libhalvane-d3d9.so) for the
// end-to-end cases of the settings dialog: its one adapter answers the
// antialiasing question with a fixed sample count, whatever the display
// offers, and can do nothing else. Copied beside a program, it is what
// LoadLibraryA("d3d9.dll") loads.
#pragma once

#include <windows.h>

#include <d3d9.h>

#include "platform/d3d9/com_object.h"

class StandInDirect3D : public d3d9gl::ComObject<IDirect3D9> {
public:
    // `offered`: the one multisample type offered, D3DMULTISAMPLE_NONE for none.
    explicit StandInDirect3D(D3DMULTISAMPLE_TYPE offered) : offered(offered) {}

    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE,
                              D3DFORMAT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL,
                                       D3DMULTISAMPLE_TYPE samples, DWORD* levels) override {
        const bool yes = offered != D3DMULTISAMPLE_NONE && samples == offered;
        if (levels)
            *levels = yes ? 1 : 0;
        return yes ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS9*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                         IDirect3DDevice9** device) override {
        if (device)
            *device = nullptr;
        return D3DERR_NOTAVAILABLE;
    }

private:
    ~StandInDirect3D() override = default;
    const D3DMULTISAMPLE_TYPE offered;
};
