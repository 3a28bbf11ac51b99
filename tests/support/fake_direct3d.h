// A recording fake of the Direct3D 9 object and device, for tests that check
// which calls the drawing code makes, in which order and with which arguments.
//
// Use:
//   FakeDirect3D direct3D;            // or just a FakeDevice for drawing code
//   FakeDevice& device = direct3D.device;
//   theDevice = &device;              // the code under test calls through it
//   ... run the code ...
//   EXPECT_EQ(device.log.Count("SetRenderState(7, 1)"), 1);
//
// Every call is appended to `log` as one line of text, the method name and its
// arguments in decimal, e.g. "SetSamplerState(0, 5, 2)", "SetTexture(1, null)",
// "Lock(vb1, 0, 192, 8192)", "DrawPrimitive(4, 0, 2)". Objects the fake makes
// are named by kind and number (tex1, vb2, surf1, decl1, vs1, ps1); floats are
// printed with %g. Matrices and float constants are logged by call, and their
// values are kept in `transforms`, `vertexConstants` and `pixelConstants`.
//
// Results are set by the test: `results["Method"]` is returned by that method
// instead of D3D_OK (methods that return objects then give none;
// `results["Reset#2"]` only by the second Reset, and so on), and the
// finer knobs below (refused states, failing locks, capabilities, free memory,
// cooperative levels) cover the cases the scene and device code tell apart.
// Objects are reference counted; their final Release is logged as
// "Release(tex1)" so that release order can be checked.
#pragma once

#include <windows.h>

#include <d3d9.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The ordered record of calls.
class CallLog {
public:
    void Add(const std::string& line) { lines.push_back(line); }
    void Clear() { lines.clear(); }

    // How many lines equal `line` exactly.
    int Count(const std::string& line) const;
    // How many lines start with `prefix` (e.g. "SetRenderState(").
    int CountPrefix(const std::string& prefix) const;
    // Lines that start with `prefix`, in order.
    std::vector<std::string> WithPrefix(const std::string& prefix) const;
    // Index of the first line equal to `line` at or after `from`; -1 if none.
    int Find(const std::string& line, int from = 0) const;
    // True when the given lines occur in this order (other lines may lie between).
    bool InOrder(const std::vector<std::string>& expected) const;
    // All lines, one a line, for failure messages.
    std::string Dump() const;

    std::vector<std::string> lines;
};

class FakeDevice;

// Reference counting and naming shared by every fake object.
template <class Interface>
class FakeObject : public Interface {
public:
    FakeObject(FakeDevice* owner, std::string name) : device(owner), name(std::move(name)) {}
    virtual ~FakeObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() { return ++references; }
    ULONG STDMETHODCALLTYPE Release();

    FakeDevice* device;
    std::string name;
    ULONG references = 1;
};

// The resource methods shared by textures, surfaces and buffers.
template <class Interface>
class FakeResource : public FakeObject<Interface> {
public:
    using FakeObject<Interface>::FakeObject;
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** out);
    DWORD STDMETHODCALLTYPE SetPriority(DWORD value) {
        DWORD old = priority;
        priority = value;
        return old;
    }
    DWORD STDMETHODCALLTYPE GetPriority() { return priority; }
    void STDMETHODCALLTYPE PreLoad() {}
#ifdef _WIN32
    // Only on Windows' interface: private data is not kept.
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) {
        return E_NOTIMPL;
    }
#endif
    DWORD priority = 0;
};

// A surface with CPU memory: the back buffer, an off-screen surface or a texture level.
class FakeSurface : public FakeResource<IDirect3DSurface9> {
public:
    FakeSurface(FakeDevice* owner, std::string name, const D3DSURFACE_DESC& desc);
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() { return D3DRTYPE_SURFACE; }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* out) {
        *out = desc;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT STDMETHODCALLTYPE UnlockRect() { return D3D_OK; }
#ifdef _WIN32
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID, void** out) {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetDC(HDC*) {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) {
        return E_NOTIMPL;
    }
#endif

    D3DSURFACE_DESC desc;
    UINT pitch;
    std::vector<uint8_t> bytes;
};

class FakeTexture : public FakeResource<IDirect3DTexture9> {
public:
    FakeTexture(FakeDevice* owner, std::string name, UINT width, UINT height, UINT levels,
                DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~FakeTexture() override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() { return D3DRTYPE_TEXTURE; }
    DWORD STDMETHODCALLTYPE SetLOD(DWORD) { return 0; }
    DWORD STDMETHODCALLTYPE GetLOD() { return 0; }
    DWORD STDMETHODCALLTYPE GetLevelCount() { return static_cast<DWORD>(levels.size()); }
    HRESULT STDMETHODCALLTYPE SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter);
    D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE GetAutoGenFilterType() { return autoGenFilter; }
    void STDMETHODCALLTYPE GenerateMipSubLevels() {}
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc);
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface9** surface);
    HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                       DWORD flags);
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT) { return D3D_OK; }
    HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT*) { return D3D_OK; }

    std::vector<FakeSurface*> levels;
    D3DTEXTUREFILTERTYPE autoGenFilter = D3DTEXF_LINEAR;
};

class FakeVertexBuffer : public FakeResource<IDirect3DVertexBuffer9> {
public:
    FakeVertexBuffer(FakeDevice* owner, std::string name, const D3DVERTEXBUFFER_DESC& desc)
        : FakeResource(owner, std::move(name)), desc(desc), bytes(desc.Size) {}
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT STDMETHODCALLTYPE Unlock();
    HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* out) {
        *out = desc;
        return D3D_OK;
    }
    D3DVERTEXBUFFER_DESC desc;
    std::vector<uint8_t> bytes;
};

class FakeIndexBuffer : public FakeResource<IDirect3DIndexBuffer9> {
public:
    FakeIndexBuffer(FakeDevice* owner, std::string name, const D3DINDEXBUFFER_DESC& desc)
        : FakeResource(owner, std::move(name)), desc(desc), bytes(desc.Size) {}
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() { return D3DRTYPE_INDEXBUFFER; }
    HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT STDMETHODCALLTYPE Unlock() { return D3D_OK; }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DINDEXBUFFER_DESC* out) {
        *out = desc;
        return D3D_OK;
    }
    D3DINDEXBUFFER_DESC desc;
    std::vector<uint8_t> bytes;
};

class FakeVertexDeclaration : public FakeObject<IDirect3DVertexDeclaration9> {
public:
    using FakeObject::FakeObject;
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** out);
    HRESULT STDMETHODCALLTYPE GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count);
    std::vector<D3DVERTEXELEMENT9> elements; // D3DDECL_END included
};

template <class Interface>
class FakeShader : public FakeObject<Interface> {
public:
    using FakeObject<Interface>::FakeObject;
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** out);
    HRESULT STDMETHODCALLTYPE GetFunction(void* data, UINT* size);
    std::vector<DWORD> tokens;
};
using FakeVertexShader = FakeShader<IDirect3DVertexShader9>;
using FakePixelShader = FakeShader<IDirect3DPixelShader9>;

class FakeDevice : public IDirect3DDevice9 {
public:
    FakeDevice();
    virtual ~FakeDevice();
    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;

    // ---- What the test sets ----
    // Result of a method by name, in place of D3D_OK.
    std::map<std::string, HRESULT> results;
    // Render states (by number) whose SetRenderState returns D3DERR_INVALIDCALL.
    std::set<DWORD> refusedRenderStates;
    // Capabilities returned by GetDeviceCaps (result from results["GetDeviceCaps"]).
    D3DCAPS9 caps;
    // What GetAvailableTextureMem reports; each created texture can use some up.
    UINT availableTextureMem = 512u << 20;
    bool texturesUseMemory = false;
    // Results of the next TestCooperativeLevel calls, first first; D3D_OK after.
    std::vector<HRESULT> cooperativeLevels;
    // Vertex buffer locks are counted from 1; those listed fail with
    // D3DERR_INVALIDCALL, and failAllLocksFrom (if nonzero) fails every lock from there on.
    std::set<int> failingLocks;
    int failAllLocksFrom = 0;
    // Texture formats whose CreateTexture fails with D3DERR_OUTOFVIDEOMEMORY.
    std::set<D3DFORMAT> failingTextureFormats;
    // CreateTexture calls are counted from 1; from this one on (if nonzero) they fail.
    int failTexturesFrom = 0;
    int texturesAsked = 0;
    // Size of the back buffer GetBackBuffer hands out.
    UINT backBufferWidth = 64, backBufferHeight = 48;

    // ---- What the test reads ----
    CallLog log;
    int locksMade = 0;
    std::map<DWORD, D3DMATRIX> transforms;              // last matrix per transform state
    std::map<UINT, std::vector<float>> vertexConstants; // per register, 4 floats
    std::map<UINT, std::vector<float>> pixelConstants;
    std::map<DWORD, DWORD> renderStates; // last accepted value per render state
    // Every SetTransform in order, and every SetVertexShaderConstantF with its values.
    std::vector<std::pair<DWORD, D3DMATRIX>> transformHistory;
    std::vector<std::pair<UINT, std::vector<float>>> vertexConstantHistory;
    // What each DrawPrimitive drew: stream 0's bytes from the start vertex on,
    // the world transform and the texture of stage 0 at that moment.
    struct Draw {
        std::vector<uint8_t> vertices;
        D3DMATRIX world;
        std::string texture0;
    };
    std::vector<Draw> draws;
    D3DPRESENT_PARAMETERS lastReset{};
    int liveObjects = 0; // fake objects made and not yet released
    // Sampler and texture-stage states last accepted, by (unit, state).
    std::map<std::pair<DWORD, DWORD>, DWORD> samplerStates, stageStates;

    // Resources of the device's own pool, made and not yet released: Reset
    // fails while there are any, as the runtime's does.
    std::set<const void*> defaultPool;

    // Next name for an object of this kind ("tex" -> "tex1", "tex2", ...).
    std::string NextName(const std::string& kind);
    // The name of an object made by this fake, "null" for none.
    std::string NameOf(const void* object) const;
    // Registers a new fake object under its name.
    void Register(const void* object, const std::string& name);
    // Forgets a released object.
    void Unregister(const void* object);
    // The result set for `method`, D3D_OK otherwise.
    HRESULT ResultOf(const std::string& method) const;

    // ---- IUnknown ----
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object);
    ULONG STDMETHODCALLTYPE AddRef();
    ULONG STDMETHODCALLTYPE Release();

    // ---- The interface both platforms declare ----
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel();
    UINT STDMETHODCALLTYPE GetAvailableTextureMem();
    HRESULT STDMETHODCALLTYPE EvictManagedResources();
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** direct3D);
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* out);
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode);
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters);
    HRESULT STDMETHODCALLTYPE Present(const RECT* source, const RECT* dest, HWND window,
                                      const RGNDATA* dirty);
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                            IDirect3DSurface9** surface);
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DTexture9** texture, HANDLE* shared);
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer9** buffer, HANDLE* shared);
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                                                HANDLE* shared);
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format,
                                                          D3DPOOL pool, IDirect3DSurface9** surface,
                                                          HANDLE* shared);
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* source,
                                            IDirect3DBaseTexture9* destination);
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* target,
                                                  IDirect3DSurface9* destination);
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD index, IDirect3DSurface9** target);
    HRESULT STDMETHODCALLTYPE BeginScene();
    HRESULT STDMETHODCALLTYPE EndScene();
    HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour,
                                    float z, DWORD stencil);
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* viewport);
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* viewport);
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix);
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture);
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture9** texture);
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                   DWORD value);
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                   DWORD* value);
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type,
                                              DWORD* value);
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                      IDirect3DVertexDeclaration9** declaration);
    HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
    HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration);
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf);
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD* fvf);
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer,
                                              UINT offset, UINT stride);
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer,
                                              UINT* offset, UINT* stride);
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* indices);
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** indices);
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count);
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex,
                                                   UINT minIndex, UINT vertexCount, UINT startIndex,
                                                   UINT count);
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                              UINT stride);
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex,
                                                     UINT vertexCount, UINT count,
                                                     const void* indices, D3DFORMAT format,
                                                     const void* data, UINT stride);
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* function,
                                                 IDirect3DVertexShader9** shader);
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* shader);
    HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** shader);
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT start, const float* data, UINT count);
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT start, float* data, UINT count);
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* function,
                                                IDirect3DPixelShader9** shader);
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* shader);
    HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** shader);
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT start, const float* data, UINT count);
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT start, float* data, UINT count);

#ifdef _WIN32
    // The rest of Windows' interface, which the programs never call: each is
    // logged by name and answers E_NOTIMPL (or nothing).
#include "tests/support/fake_device_windows.inc"
#else
    // Unused by the programs' drawing, as on Windows.
    HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE, IDirect3DQuery9**) override {
        return E_NOTIMPL;
    }
#endif

private:
    ULONG references = 1;
    std::map<std::string, int> counters;
    IDirect3DVertexBuffer9* stream0 = nullptr;
    UINT stream0Offset = 0, stream0Stride = 0;
    std::string texture0 = "null";
    std::map<const void*, std::string> names;
};

// The Direct3D object, owning one FakeDevice that CreateDevice hands out.
class FakeDirect3D : public IDirect3D9 {
public:
    FakeDirect3D();
    virtual ~FakeDirect3D() = default;

    // ---- What the test sets ----
    std::map<std::string, HRESULT> results; // by method name, as on the device
    D3DCAPS9 caps;                          // GetDeviceCaps
    D3DDISPLAYMODE displayMode{1920, 1080, 60, D3DFMT_X8R8G8B8};
    // Sample counts CheckDeviceMultiSampleType accepts (for any format).
    std::set<int> multiSampleTypes;
    // Behaviour flags CreateDevice accepts; others give D3DERR_NOTAVAILABLE.
    DWORD acceptedBehaviour =
        D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING;

    // ---- What the test reads ----
    CallLog log;
    FakeDevice device;
    D3DPRESENT_PARAMETERS createdWith{};

    HRESULT ResultOf(const std::string& method) const;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object);
    ULONG STDMETHODCALLTYPE AddRef() { return ++references; }
    ULONG STDMETHODCALLTYPE Release();
    UINT STDMETHODCALLTYPE GetAdapterCount() { return 1; }
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode);
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) {
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE,
                                                D3DFORMAT) {
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type,
                                                         D3DFORMAT format, BOOL windowed,
                                                         D3DMULTISAMPLE_TYPE samples,
                                                         DWORD* quality);
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* out);
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window,
                                           DWORD behaviour, D3DPRESENT_PARAMETERS* parameters,
                                           IDirect3DDevice9** out);
#ifdef _WIN32
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void*) {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER9*) {
        return E_NOTIMPL;
    }
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT, D3DFORMAT) {
        return 0;
    }
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT, D3DFORMAT, UINT, D3DDISPLAYMODE*) {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT,
                                                     D3DFORMAT) {
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) {
        return D3D_OK;
    }
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT) {
        return nullptr;
    }
#endif

private:
    ULONG references = 1;
};

// ---- Template members ----

template <class Interface>
ULONG STDMETHODCALLTYPE FakeObject<Interface>::Release() {
    ULONG left = --references;
    if (left == 0) {
        device->log.Add("Release(" + name + ")");
        device->Unregister(this);
        delete this;
    }
    return left;
}

template <class Interface>
HRESULT STDMETHODCALLTYPE FakeResource<Interface>::GetDevice(IDirect3DDevice9** out) {
    this->device->AddRef();
    *out = this->device;
    return D3D_OK;
}

template <class Interface>
HRESULT STDMETHODCALLTYPE FakeShader<Interface>::GetDevice(IDirect3DDevice9** out) {
    this->device->AddRef();
    *out = this->device;
    return D3D_OK;
}

template <class Interface>
HRESULT STDMETHODCALLTYPE FakeShader<Interface>::GetFunction(void* data, UINT* size) {
    *size = static_cast<UINT>(tokens.size() * sizeof(DWORD));
    if (data && *size)
        std::memcpy(data, tokens.data(), *size);
    return D3D_OK;
}
