// A stand-in for the Linux Direct3D layer (libhalvane-d3d9.so) whose one
// adapter can multisample nothing, for the end-to-end case of a dialog with
// the antialiasing box disabled. Copied beside a program, it is what
// LoadLibraryA("d3d9.dll") loads.
#include <windows.h>

#include <d3d9.h>

#include "platform/d3d9/com_object.h"

namespace {

class NoMultisampleDirect3D : public d3d9gl::ComObject<IDirect3D9> {
public:
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE,
                              D3DFORMAT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE,
                                       DWORD*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS9*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                         IDirect3DDevice9** device) override {
        if (device)
            *device = nullptr;
        return D3DERR_NOTAVAILABLE;
    }

private:
    ~NoMultisampleDirect3D() override = default;
};

} // namespace

extern "C" __attribute__((visibility("default"))) IDirect3D9* Direct3DCreate9(UINT) {
    return new NoMultisampleDirect3D;
}
