// The device's recorded Direct3D state: render, sampler and texture-stage
// states, transforms, the viewport, bindings, constants and object creation.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/device.h"
#include "platform/d3d9/log.h"

namespace d3d9gl {

namespace {

// Direct3D 9 passes float-valued render states as DWORDs holding the raw IEEE bits, so a numeric
// cast would store the wrong value: 1.0f has to become 0x3F800000, not 1. Copying the bytes with
// memcpy gets the bits without breaking the aliasing rules.
DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// The empty initializer zeroes all sixteen elements first, so only the diagonal needs setting.
D3DMATRIX Identity() {
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

} // namespace

// Puts all recorded state back to Direct3D's starting values. It reads presentation for the depth
// setting and the back buffer size, so that must be filled in first. Calling it on a device in use
// drops every texture, stream, index, declaration and shader binding, but leaves the cached
// declarations in fvfDeclarations alone.
void Device::SetDefaultStates() {
    // Zero is already the right default for the states not assigned below, such as alpha blending,
    // alpha test and fog being off. The fill has to come before the assignments or it would erase
    // them.
    std::fill(std::begin(renderStates), std::end(renderStates), 0u);
    DWORD* rs = renderStates;
    // Depth testing starts on only when the device was asked to create its own depth buffer;
    // otherwise the application has to turn it on.
    rs[D3DRS_ZENABLE] = presentation.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // Fog distances and densities, point sizes and tessellation levels are floats in DWORD slots,
    // so they go through FloatBits. A plain 1 here would read back as a tiny denormal number.
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = 1; // keep
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = rs[D3DRS_POINTSIZE_MIN] = rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_DEBUGMONITORTOKEN] = 0xBAADCAFE;
    rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    // One mask for each of the four render targets; 0xF sets the red, green, blue and alpha write
    // bits together.
    rs[D3DRS_COLORWRITEENABLE] = rs[D3DRS_COLORWRITEENABLE1] = rs[D3DRS_COLORWRITEENABLE2] =
        rs[D3DRS_COLORWRITEENABLE3] = 0xF;
    rs[D3DRS_BLENDOP] = rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONDEGREE] = 3;
    rs[D3DRS_NORMALDEGREE] = 1;
    rs[D3DRS_MINTESSELLATIONLEVEL] = rs[D3DRS_MAXTESSELLATIONLEVEL] = FloatBits(1.0f);
    rs[D3DRS_ADAPTIVETESS_Z] = FloatBits(1.0f);
    rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = 1;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;

    for (auto& s : samplerStates) {
        // Sampler state types are numbered from 1, so slot 0 of each row stays zero and
        // SetSamplerState refuses it.
        std::fill(std::begin(s), std::end(s), 0u);
        s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        s[D3DSAMP_MAXANISOTROPY] = 1;
    }
    // Only stage 0 starts active: it multiplies the texture colour by the current colour, which at
    // stage 0 is the diffuse colour, and takes its alpha from the texture. Stage 1 has its colour
    // operation disabled, which ends the chain there until the application enables it.
    for (DWORD stage = 0; stage < 8; ++stage) {
        DWORD* s = stageStates[stage];
        // The 33 entries let the type value index the row directly: valid types run from 1 to 32
        // and slot 0 is unused.
        std::fill(s, s + 33, 0u);
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        s[D3DTSS_COLORARG0] = s[D3DTSS_ALPHAARG0] = s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set of its own number by default, so stage 3
        // uses set 3.
        s[D3DTSS_TEXCOORDINDEX] = stage;
    }
    world = view = projection = Identity();
    // Covers the whole back buffer with the full 0 to 1 depth range.
    viewport = {0, 0, presentation.BackBufferWidth, presentation.BackBufferHeight, 0.0f, 1.0f};
    for (auto& t : textures)
        t = nullptr;
    for (auto& s : streams)
        s = Stream();
    indices = nullptr;
    declaration = nullptr;
    vertexShader = nullptr;
    pixelShader = nullptr;
    std::memset(vertexConstants, 0, sizeof vertexConstants);
    std::memset(pixelConstants, 0, sizeof pixelConstants);
    inScene = false;
}

// Clears each binding that points at the given object, so that no later draw or Get call reaches
// it through the device. The Set methods store pointers without calling AddRef on them, which
// makes this the step that keeps a binding from outliving its object. The address is compared with
// pointers to the concrete classes, so pass the object itself as that class.
void Device::Forget(const void* object) {
    welds.Forget(object);
    // The same texture may be bound to several stages, so the loop goes through all of them
    // instead of stopping at the first match. The stream loop does the same for vertex buffers.
    for (auto& t : textures)
        if (t == object)
            t = nullptr;
    // Replaces the whole entry, so the offset and stride go along with the buffer.
    for (auto& s : streams)
        if (s.buffer == object)
            s = Stream();
    if (indices == object)
        indices = nullptr;
    if (declaration == object)
        declaration = nullptr;
    if (vertexShader == object)
        vertexShader = nullptr;
    if (pixelShader == object)
        pixelShader = nullptr;
}

// ---- States ----

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // The cast to unsigned turns a negative enum value into a large number, so this single test
    // covers both ends of the array. Numbers below 256 that Direct3D gives no meaning are still
    // recorded, and the value itself is not checked.
    if (DWORD(state) >= 256)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::SetRenderState", "state %u",
                    DWORD(state));
    renderStates[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    // The getters return the error code directly instead of going through Fail, and leave the
    // caller's variable untouched when they refuse.
    if (DWORD(state) >= 256 || !value)
        return D3DERR_INVALIDCALL;
    *value = renderStates[state];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    // Types 1 to 13 are the range that Direct3D 9 defines, from D3DSAMP_ADDRESSU to
    // D3DSAMP_DMAPOFFSET. Samplers 0 to 15 match the stages that SetTexture accepts, so the
    // special vertex and displacement samplers, numbered from 256 up, are refused.
    if (sampler >= 16 || DWORD(type) == 0 || DWORD(type) > 13)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::SetSamplerState", "sampler %u, state %u",
                    sampler, DWORD(type));
    samplerStates[sampler][type] = value;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (sampler >= 16 || DWORD(type) == 0 || DWORD(type) > 13 || !value)
        return D3DERR_INVALIDCALL;
    *value = samplerStates[sampler][type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    // There are 8 fixed-function stages against 16 samplers, so stage 9 is valid for SetTexture
    // and SetSamplerState but is refused here.
    if (stage >= 8 || DWORD(type) == 0 || DWORD(type) > 32)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::SetTextureStageState",
                    "stage %u, state %u", stage, DWORD(type));
    stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (stage >= 8 || DWORD(type) == 0 || DWORD(type) > 32 || !value)
        return D3DERR_INVALIDCALL;
    *value = stageStates[stage][type];
    return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (!matrix)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::SetTransform", "null matrix");
    // D3DTS_WORLD is the first of the 256 world matrices; the others fall through to the success
    // return without being stored.
    if (state == D3DTS_WORLD)
        world = *matrix;
    else if (state == D3DTS_VIEW)
        view = *matrix;
    else if (state == D3DTS_PROJECTION)
        projection = *matrix;
    // Other transforms (texture matrices, blend matrices) are not used by the layer.
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    // Transforms that SetTransform does not record read back as identity, whatever was set before.
    if (!matrix)
        return D3DERR_INVALIDCALL;
    *matrix = state == D3DTS_WORLD        ? world
              : state == D3DTS_VIEW       ? view
              : state == D3DTS_PROJECTION ? projection
                                          : Identity();
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* v) {
    if (!v || v->X + v->Width > presentation.BackBufferWidth ||
        v->Y + v->Height > presentation.BackBufferHeight)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::SetViewport",
                    "viewport outside the back buffer");
    viewport = *v;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* v) {
    if (!v)
        return D3DERR_INVALIDCALL;
    *v = viewport;
    return D3D_OK;
}

// ---- Bindings ----

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    if (stage >= 16)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::SetTexture", "stage %u", stage);
    // The cast goes down in two steps, from the base interface to the 2D texture interface and
    // then to the class. It is unchecked and so relies on the pointer being a Texture made by
    // CreateTexture. Null passes through as null and unbinds the stage.
    auto* t = static_cast<Texture*>(static_cast<IDirect3DTexture9*>(texture));
    // Textures in these pools serve as copies in system memory; to draw from one, its contents go
    // through UpdateTexture into a default-pool texture, which can be bound.
    if (t && (t->pool == D3DPOOL_SYSTEMMEM || t->pool == D3DPOOL_SCRATCH))
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::SetTexture",
                    "system-memory textures cannot be drawn from");
    textures[stage] = t;
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    if (stage >= 16 || !texture)
        return D3DERR_INVALIDCALL;
    *texture = AddRefed(static_cast<IDirect3DBaseTexture9*>(textures[stage]));
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                UINT stride) {
    if (stream >= 16)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::SetStreamSource", "stream %u", stream);
    // Buffer, offset and stride are replaced together, so nothing from the earlier binding
    // remains. A null buffer unbinds the stream.
    streams[stream] = {static_cast<VertexBuffer*>(buffer), offset, stride};
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                UINT* stride) {
    // All three outputs are required, and none is written unless every check passes.
    if (stream >= 16 || !buffer || !offset || !stride)
        return D3DERR_INVALIDCALL;
    *buffer = AddRefed(static_cast<IDirect3DVertexBuffer9*>(streams[stream].buffer));
    *offset = streams[stream].offset;
    *stride = streams[stream].stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* buffer) {
    indices = static_cast<IndexBuffer*>(buffer);
    return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** buffer) {
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = AddRefed(static_cast<IDirect3DIndexBuffer9*>(indices));
    return D3D_OK;
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* d) {
    declaration = static_cast<VertexDeclaration*>(d);
    return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** d) {
    if (!d)
        return D3DERR_INVALIDCALL;
    *d = AddRefed(static_cast<IDirect3DVertexDeclaration9*>(declaration));
    return D3D_OK;
}

// Turns a fixed vertex format code into a vertex declaration and binds that, so the device keeps a
// single kind of vertex layout. It shares the binding with SetVertexDeclaration: whichever was
// called last wins.
HRESULT Device::SetFVF(DWORD fvf) {
    if (fvf == 0)
        return D3D_OK; // Direct3D ignores a zero format
    // Each format code is converted once and its declaration kept in the map, so switching back
    // and forth between formats allocates nothing new. A code that cannot be converted is not
    // cached, and the failure leaves the earlier declaration bound.
    auto found = fvfDeclarations.find(fvf);
    if (found == fvfDeclarations.end()) {
        std::vector<D3DVERTEXELEMENT9> elements;
        UINT stride;
        if (!ElementsFromFvf(fvf, &elements, &stride))
            return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::SetFVF",
                        "vertex format 0x%X is not supported", fvf);
        found =
            fvfDeclarations.emplace(fvf, new VertexDeclaration(this, elements, fvf, true)).first;
    }
    declaration = found->second;
    return D3D_OK;
}

// Reports the code stored in the bound declaration. One built by CreateVertexDeclaration is given
// 0 for its code, and 0 is also the answer when nothing is bound.
HRESULT Device::GetFVF(DWORD* fvf) {
    if (!fvf)
        return D3DERR_INVALIDCALL;
    *fvf = declaration ? declaration->fvf : 0;
    return D3D_OK;
}

// ---- Creation ----

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture9** out, HANDLE* shared) {
    const char* call = "IDirect3DDevice9::CreateTexture";
    // The pointer is checked before it is written to. After that it is cleared, so every later
    // refusal leaves the caller with null and not a stale pointer.
    if (!out)
        return Fail(D3DERR_INVALIDCALL, call, "null texture pointer");
    *out = nullptr;
    if (shared)
        return Fail(D3DERR_INVALIDCALL, call, "shared handles are not supported");
    if (width == 0 || height == 0)
        return Fail(D3DERR_INVALIDCALL, call, "size %u x %u", width, height);
    if (width > UINT(limits().maxTextureSize) || height > UINT(limits().maxTextureSize))
        return Fail(D3DERR_INVALIDCALL, call, "%u x %u is above the maximum of %d", width, height,
                    limits().maxTextureSize);
    FormatInfo info;
    if (!LookUpFormat(format, &info))
        return Fail(D3DERR_INVALIDCALL, call, "format %d is not supported", int(format));
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))
        return Fail(D3DERR_INVALIDCALL, call, "render-target and depth textures are not supported");
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return Fail(D3DERR_INVALIDCALL, call, "dynamic textures cannot be managed");
    // Counts the levels of a full mipmap chain, halving both sides until they reach 1 x 1. The
    // shorter side stops at 1 while the longer goes on: 256 x 64 passes through 4 x 1 and 2 x 1
    // and gives 9 levels, and 5 x 3 gives 3 (5 x 3, 2 x 1, 1 x 1).
    UINT full = 1;
    for (UINT w = width, h = height; w > 1 || h > 1;
         w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++full;
    if (usage & D3DUSAGE_AUTOGENMIPMAP) {
        if (levels > 1)
            return Fail(D3DERR_INVALIDCALL, call, "automatic mipmaps take 0 or 1 levels");
        // With automatic mipmaps the application sees only the top level, so requests for 0 and
        // for 1 end up the same.
        levels = 1;
    } else if (levels == 0 || levels > full) {
        // Zero asks for the full chain. A request for too many levels is cut down instead of
        // refused: 20 levels for a 256 x 64 texture become 9.
        levels = full;
    }
    MakeCurrent();
    *out = new Texture(this, width, height, levels, usage, format, pool, info);
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer9** out, HANDLE* shared) {
    const char* call = "IDirect3DDevice9::CreateVertexBuffer";
    // Both conditions are tested before the output is cleared, so a shared handle leaves the
    // caller's pointer as it was, unlike in CreateTexture.
    if (!out || shared)
        return Fail(D3DERR_INVALIDCALL, call, "null buffer pointer or shared handle");
    *out = nullptr;
    if (length == 0)
        return Fail(D3DERR_INVALIDCALL, call, "zero length");
    if (pool == D3DPOOL_SCRATCH)
        return Fail(D3DERR_INVALIDCALL, call, "scratch-pool buffers are not allowed");
    *out = new VertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** out, HANDLE* shared) {
    const char* call = "IDirect3DDevice9::CreateIndexBuffer";
    if (!out || shared)
        return Fail(D3DERR_INVALIDCALL, call, "null buffer pointer or shared handle");
    *out = nullptr;
    if (length == 0)
        return Fail(D3DERR_INVALIDCALL, call, "zero length");
    // The index size comes from the format, so only the 16-bit and 32-bit index formats make sense
    // here.
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)
        return Fail(D3DERR_INVALIDCALL, call, "index format %d", int(format));
    *out = new IndexBuffer(this, length, usage, format, pool);
    return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** out, HANDLE* shared) {
    const char* call = "IDirect3DDevice9::CreateOffscreenPlainSurface";
    if (!out || shared)
        return Fail(D3DERR_INVALIDCALL, call, "null surface pointer or shared handle");
    *out = nullptr;
    FormatInfo info;
    // The lookup serves only to test whether the format is known; the surface is given the format
    // itself, not the looked-up details.
    if (width == 0 || height == 0 || !LookUpFormat(format, &info))
        return Fail(D3DERR_INVALIDCALL, call, "%u x %u of format %d", width, height, int(format));
    if (pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH)
        return Fail(D3DERR_INVALIDCALL, call,
                    "only system-memory and scratch surfaces are supported");
    *out = new Surface(this, Surface::Kind::OffscreenPlain, width, height, format, pool);
    return D3D_OK;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) {
    const char* call = "IDirect3DDevice9::UpdateTexture";
    auto* s = static_cast<Texture*>(static_cast<IDirect3DTexture9*>(source));
    auto* d = static_cast<Texture*>(static_cast<IDirect3DTexture9*>(destination));
    // The null tests come first because the pool tests read through both pointers. The source pool
    // is one that SetTexture refuses and the destination pool is one it accepts, which makes this
    // the upload path from a staging copy to a drawable texture.
    if (!s || !d || s->pool != D3DPOOL_SYSTEMMEM || d->pool != D3DPOOL_DEFAULT)
        return Fail(D3DERR_INVALIDCALL, call,
                    "needs a system-memory source and a default-pool destination");
    return d->CopyFrom(*s);
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                        IDirect3DVertexDeclaration9** out) {
    const char* call = "IDirect3DDevice9::CreateVertexDeclaration";
    if (!elements || !out)
        return Fail(D3DERR_INVALIDCALL, call, "null elements or declaration pointer");
    std::vector<D3DVERTEXELEMENT9> list;
    // The array carries no length; it ends at the D3DDECL_END entry, whose stream number is 0xFF.
    // An array holding just that entry gives an empty declaration.
    for (UINT i = 0; elements[i].Stream != 0xFF; ++i) {
        // Stops the scan when the end marker is missing. MAXD3DDECLLENGTH is 64 and does not count
        // the marker, so 64 elements followed by the marker are accepted and a 65th element is
        // refused.
        if (i >= MAXD3DDECLLENGTH)
            return Fail(D3DERR_INVALIDCALL, call, "no D3DDECL_END within %d elements",
                        MAXD3DDECLLENGTH);
        const D3DVERTEXELEMENT9& e = elements[i];
        // The stream limit matches SetStreamSource, so each element names a stream that can be
        // bound. The caller's output pointer is not touched when an element is refused.
        if (e.Stream >= 16 || e.Type >= D3DDECLTYPE_UNUSED || e.Usage > D3DDECLUSAGE_SAMPLE)
            return Fail(D3DERR_INVALIDCALL, call, "element %u: stream %u, type %u, usage %u", i,
                        e.Stream, e.Type, e.Usage);
        // The elements are copied without the end marker, so the list's size is the real element
        // count.
        list.push_back(e);
    }
    *out = new VertexDeclaration(this, list, 0, false);
    return D3D_OK;
}

// ---- Shaders ----

HRESULT Device::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** out) {
    const char* call = "IDirect3DDevice9::CreateVertexShader";
    if (!function || !out)
        return Fail(D3DERR_INVALIDCALL, call, "null function or shader pointer");
    *out = nullptr;
    TranslatedShader translated;
    std::string error;
    // The shader kind is looked at only after a successful translation. Valid bytecode of the
    // wrong kind is refused too, so a pixel shader cannot end up in the vertex slot.
    if (!TranslateShader(function, 1u << 20, &translated, &error) || translated.pixel)
        return Fail(D3DERR_INVALIDCALL, call, "%s",
                    translated.pixel ? "a pixel shader was given" : error.c_str());
    *out = new VertexShader(this, function, std::move(translated));
    return D3D_OK;
}

HRESULT Device::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** out) {
    const char* call = "IDirect3DDevice9::CreatePixelShader";
    if (!function || !out)
        return Fail(D3DERR_INVALIDCALL, call, "null function or shader pointer");
    *out = nullptr;
    TranslatedShader translated;
    std::string error;
    // Mirrors CreateVertexShader with the kind test reversed. An empty error text is taken to mean
    // that the translation worked but produced a vertex shader.
    if (!TranslateShader(function, 1u << 20, &translated, &error) || !translated.pixel)
        return Fail(D3DERR_INVALIDCALL, call, "%s",
                    error.empty() ? "a vertex shader was given" : error.c_str());
    *out = new PixelShader(this, function, std::move(translated));
    return D3D_OK;
}

// Null unbinds the shader. The pixel shader is bound separately and is not affected.
HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader) {
    vertexShader = static_cast<VertexShader*>(shader);
    return D3D_OK;
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9** shader) {
    if (!shader)
        return D3DERR_INVALIDCALL;
    *shader = AddRefed(static_cast<IDirect3DVertexShader9*>(vertexShader));
    return D3D_OK;
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) {
    pixelShader = static_cast<PixelShader*>(shader);
    return D3D_OK;
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** shader) {
    if (!shader)
        return D3DERR_INVALIDCALL;
    *shader = AddRefed(static_cast<IDirect3DPixelShader9*>(pixelShader));
    return D3D_OK;
}

HRESULT Device::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    // Subtracting instead of adding start and count keeps a huge count from wrapping past the
    // test, and the first comparison keeps the subtraction from going below zero. From register
    // 250, 6 registers fit and 7 are refused; start 256 with count 0 passes and copies nothing.
    if (!data || start > 256 || count > 256 - start)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::SetVertexShaderConstantF",
                    "registers %u + %u", start, count);
    // A register is four floats, or 16 bytes, and count is in registers: 3 registers copy 48
    // bytes, so data must hold 12 floats.
    std::memcpy(vertexConstants[start], data, size_t(count) * 16);
    return D3D_OK;
}

HRESULT Device::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
    if (!data || start > 256 || count > 256 - start)
        return D3DERR_INVALIDCALL;
    std::memcpy(data, vertexConstants[start], size_t(count) * 16);
    return D3D_OK;
}

HRESULT Device::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    // The same wrap-proof test as for vertex constants, with 32 registers: from register 30, 2 fit
    // and 3 are refused. The whole call is refused, so no part of an oversized range gets written.
    if (!data || start > 32 || count > 32 - start)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::SetPixelShaderConstantF",
                    "registers %u + %u", start, count);
    std::memcpy(pixelConstants[start], data, size_t(count) * 16);
    return D3D_OK;
}

HRESULT Device::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
    if (!data || start > 32 || count > 32 - start)
        return D3DERR_INVALIDCALL;
    // The caller's buffer must have room for count times four floats; its size cannot be checked
    // here.
    std::memcpy(data, pixelConstants[start], size_t(count) * 16);
    return D3D_OK;
}

} // namespace d3d9gl
