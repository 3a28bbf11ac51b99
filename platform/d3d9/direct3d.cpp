// The Direct3D object and the layer's entry point.
#include "platform/d3d9/direct3d.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d9/device.h"
#include "platform/d3d9/log.h"

namespace d3d9gl {

// The constructor is private and cannot report failure, so opening the adapter is a second step
// and a caller never receives an object whose adapter failed to open. On failure the delete runs
// the destructor, which calls Close on an adapter that did not open, so Adapter::Close has to
// accept that state.
Direct3D* Direct3D::Create() {
    Direct3D* d = new Direct3D();
    if (!d->adapter.Open()) {
        delete d;
        return nullptr;
    }
    return d;
}

Direct3D::~Direct3D() {
    adapter.Close();
}

// Only the size comes from the X screen. The refresh rate and the format are fixed answers, and
// the format has to stay the one that CheckDeviceType accepts as a display format, or a program
// that feeds this mode back in would be refused.
HRESULT Direct3D::GetAdapterDisplayMode(UINT index, D3DDISPLAYMODE* mode) {
    if (index != 0 || !mode)
        return Fail(D3DERR_INVALIDCALL, "IDirect3D9::GetAdapterDisplayMode",
                    "adapter %u or null mode", index);
    Display* d = adapter.display();
    mode->Width = UINT(DisplayWidth(d, adapter.screen()));
    mode->Height = UINT(DisplayHeight(d, adapter.screen()));
    mode->RefreshRate = 60;
    mode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

// D3DFMT_UNKNOWN passes as a back buffer format because in Direct3D 9 it asks for the display's
// own format. The windowed flag is ignored, so the answer is the same for windowed and full-screen
// use.
HRESULT Direct3D::CheckDeviceType(UINT index, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                  D3DFORMAT backBufferFormat, BOOL) {
    if (index != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    if (displayFormat != D3DFMT_X8R8G8B8)
        return D3DERR_NOTAVAILABLE;
    if (backBufferFormat != D3DFMT_X8R8G8B8 && backBufferFormat != D3DFMT_A8R8G8B8 &&
        backBufferFormat != D3DFMT_UNKNOWN)
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

// The answer depends on the checked format, the resource type and the depth-stencil usage bit. The
// adapter format and the other usage bits, render target among them, do not change it.
HRESULT Direct3D::CheckDeviceFormat(UINT index, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT format) {
    if (index != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    // Depth-stencil requests are settled here in full, whatever the resource type, and do not
    // reach the colour path through LookUpFormat below.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return (format == D3DFMT_D16 || format == D3DFMT_D24S8 || format == D3DFMT_D24X8 ||
                format == D3DFMT_D32)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    // Cube and volume textures stop here, in line with FillCaps, which sets no cube or volume
    // capability bits.
    if (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_SURFACE)
        return D3DERR_NOTAVAILABLE;
    FormatInfo info;
    return LookUpFormat(format, &info) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDeviceMultiSampleType(UINT index, D3DDEVTYPE type, D3DFORMAT format, BOOL,
                                             D3DMULTISAMPLE_TYPE samples, DWORD* qualityLevels) {
    // Cleared before the first check, so each failing return leaves zero quality levels. The two
    // successful returns overwrite it with one, which makes 0 the only valid quality index.
    if (qualityLevels)
        *qualityLevels = 0;
    if (index != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    const bool colour = format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8;
    const bool depth = format == D3DFMT_D16 || format == D3DFMT_D24S8 || format == D3DFMT_D24X8;
    if (!colour && !depth)
        return D3DERR_NOTAVAILABLE;
    if (samples == D3DMULTISAMPLE_NONE) {
        if (qualityLevels)
            *qualityLevels = 1;
        return D3D_OK;
    }
    // The back buffer is always our own multisampled framebuffer, resolved by
    // the layer. On an accelerated GL only the sample counts the screen itself
    // offers count as supported; a software GL multisamples its renderbuffers
    // no differently whatever the screen's configurations, so there every
    // count its renderbuffers take exactly is offered.
    const GlLimits& gl = adapter.limits();
    // The enumerators from D3DMULTISAMPLE_2_SAMPLES up have the sample count as their value, so
    // D3DMULTISAMPLE_4_SAMPLES becomes 4. With counts of 2, 4 and 8 and a maxSamples of 4, a
    // request for 4 passes, 8 is found but fails the limit, and 3 is not found at all.
    const int wanted = int(samples);
    const std::vector<int>& counts = gl.software ? gl.renderbufferSamples : gl.fbConfigSamples;
    const bool offered = std::find(counts.begin(), counts.end(), wanted) != counts.end();
    if (!offered || wanted > gl.maxSamples)
        return D3DERR_NOTAVAILABLE;
    if (qualityLevels)
        *qualityLevels = 1;
    return D3D_OK;
}

// It reads nothing but the limits passed in, so it can be called without a Direct3D object.
// Whatever is advertised here must be something the layer can carry out, since programs choose
// their rendering paths from these fields.
void Direct3D::FillCaps(const GlLimits& gl, D3DCAPS9* c) {
    // Clearing first means that a capability not set below reads as absent, so a newly supported
    // feature stays hidden from programs until its field is filled in here.
    std::memset(c, 0, sizeof *c);
    c->DeviceType = D3DDEVTYPE_HAL;
    c->Caps2 = D3DCAPS2_CANMANAGERESOURCE | D3DCAPS2_DYNAMICTEXTURES;
    c->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    c->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                 D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                 D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
                 D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT |
                 D3DDEVCAPS_HWRASTERIZATION;
    c->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                           D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE |
                           D3DPMISCCAPS_BLENDOP | D3DPMISCCAPS_SEPARATEALPHABLEND;
    // The anisotropy bit here and the anisotropic filter bits below hang on the same test, a limit
    // above 1, and must change together or the caps would contradict each other.
    c->RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_MIPMAPLODBIAS |
                    (gl.maxAnisotropy > 1 ? D3DPRASTERCAPS_ANISOTROPY : 0);
    c->ZCmpCaps = c->AlphaCmpCaps = 0xFF;
    c->SrcBlendCaps = c->DestBlendCaps = 0x7FF;
    c->ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
    c->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    DWORD filters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                    D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                    D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    if (gl.maxAnisotropy > 1)
        filters |= D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    c->TextureFilterCaps = filters;
    c->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR |
                            D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER |
                            D3DPTADDRESSCAPS_INDEPENDENTUV;
    c->MaxTextureWidth = c->MaxTextureHeight = DWORD(gl.maxTextureSize);
    c->MaxTextureRepeat = 8192;
    c->MaxTextureAspectRatio = DWORD(gl.maxTextureSize);
    c->MaxAnisotropy = DWORD(gl.maxAnisotropy);
    c->MaxVertexW = 1e10f;
    c->GuardBandLeft = c->GuardBandTop = -32768.0f;
    c->GuardBandRight = c->GuardBandBottom = 32768.0f;
    c->FVFCaps = 8; // texture-coordinate sets
    c->TextureOpCaps = 0x03FFFFFF;
    c->MaxTextureBlendStages = 8;
    // Capped at eight to agree with the eight blend stages and eight coordinate sets reported
    // above. A GL with 16 units reports 8, and one with 4 units reports 4.
    c->MaxSimultaneousTextures = DWORD(std::min(8, gl.maxTextureUnits));
    c->MaxPointSize = 1.0f;
    c->MaxPrimitiveCount = 0xFFFFFF;
    c->MaxVertexIndex = 0xFFFFFF;
    c->MaxStreams = 16;
    c->MaxStreamStride = 255;
    // The translator runs vs_1_1, vs_2_0 and ps_2_0 when the GL runs GLSL 3.30.
    c->VertexShaderVersion = gl.shadersUsable ? D3DVS_VERSION(2, 0) : 0;
    // The constant count and both shader versions go to zero together when shaders are unusable,
    // which tells a program that only the fixed-function pipeline is there.
    c->MaxVertexShaderConst = gl.shadersUsable ? 256 : 0;
    c->PixelShaderVersion = gl.shadersUsable ? D3DPS_VERSION(2, 0) : 0;
    c->PixelShader1xMaxValue = 8.0f;
    c->NumberOfAdaptersInGroup = 1;
    c->DeclTypes = D3DDTCAPS_UBYTE4 | D3DDTCAPS_UBYTE4N | D3DDTCAPS_SHORT2N | D3DDTCAPS_SHORT4N;
    c->NumSimultaneousRTs = 1;
    // These shader model 2.0 details are filled in whether or not shaders are usable, so the
    // version fields above are what decide.
    c->VS20Caps.NumTemps = 12;
    c->PS20Caps.NumTemps = 12;
    c->PS20Caps.NumInstructionSlots = 96;
}

// The caller's structure is written only on success. An unavailable device type returns its code
// directly, while the other two refusals go through Fail with a message.
HRESULT Direct3D::GetDeviceCaps(UINT index, D3DDEVTYPE type, D3DCAPS9* caps) {
    if (!caps)
        return Fail(D3DERR_INVALIDCALL, "IDirect3D9::GetDeviceCaps", "null caps");
    if (index != 0)
        return Fail(D3DERR_INVALIDCALL, "IDirect3D9::GetDeviceCaps", "no adapter %u", index);
    if (type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    FillCaps(adapter.limits(), caps);
    return D3D_OK;
}

// The output pointer is cleared as soon as it is known to be non-null, so each later failure
// leaves the caller with null and not a stale value. The behaviour flags are not looked at.
HRESULT Direct3D::CreateDevice(UINT index, D3DDEVTYPE type, HWND focusWindow, DWORD,
                               D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) {
    const char* call = "IDirect3D9::CreateDevice";
    if (!device || !parameters)
        return Fail(D3DERR_INVALIDCALL, call, "null parameters or device pointer");
    *device = nullptr;
    if (index != 0)
        return Fail(D3DERR_INVALIDCALL, call, "no adapter %u", index);
    if (type != D3DDEVTYPE_HAL)
        return Fail(D3DERR_NOTAVAILABLE, call, "only D3DDEVTYPE_HAL is available");
    // The presentation parameters' own window wins. The focus window is only the fallback, and the
    // call fails when both are null.
    HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
    if (!window)
        return Fail(D3DERR_INVALIDCALL, call, "no device window");
    Device* created = nullptr;
    // The adapter is a member of this object, so the pointer handed over is good only while this
    // Direct3D lives.
    HRESULT result = Device::Create(this, &adapter, window, parameters, &created);
    if (FAILED(result))
        return result;
    *device = created;
    return D3D_OK;
}

} // namespace d3d9gl

// C linkage and default visibility export the plain, unmangled name, which is how a program finds
// the entry point.
extern "C" __attribute__((visibility("default"))) IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    // The version must match exactly. Fail is called only for its message here, since this
    // function reports failure by returning null.
    if (sdkVersion != D3D_SDK_VERSION) {
        d3d9gl::Fail(0, "Direct3DCreate9", "SDK version %u, this layer serves %u", sdkVersion,
                     D3D_SDK_VERSION);
        return nullptr;
    }
    return d3d9gl::Direct3D::Create();
}
