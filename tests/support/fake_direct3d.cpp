// The recording fake of Direct3D 9.
#include "tests/support/fake_direct3d.h"

#include <cstdio>
#include <sstream>

namespace {

// Widening to long long gives enums, flags and sizes one decimal form. An unsigned colour such as
// 0xFF000000 is logged as 4278190080, not as a negative number.
std::string Num(long long value) {
    return std::to_string(value);
}

// %g keeps six significant digits and drops trailing zeros, so 1.0f is logged as "1" and 0.5f as
// "0.5".
std::string Float(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Builds a log line such as "SetTexture(0, tex1)". Arguments must already be text, so numbers go
// through Num or Float first. Tests compare and parse these lines, so the separator and brackets
// are part of the format they depend on.
template <typename... Args>
std::string Call(const char* method, const Args&... args) {
    std::string line = method;
    line += "(";
    bool first = true;
    ((line += (first ? "" : ", ") + std::string(args), first = false), ...);
    return line + ")";
}

// The DXT formats store blocks of 4 x 4 pixels, so a width is rounded up to whole blocks: 10
// pixels of DXT1 take 3 blocks of 8 bytes, 24 in all. Every other format is counted at 4 bytes a
// pixel.
UINT BytesPerRow(D3DFORMAT format, UINT width) {
    if (format == D3DFMT_DXT1)
        return ((width + 3) / 4) * 8;
    if (format == D3DFMT_DXT5 || format == D3DFMT_DXT3)
        return ((width + 3) / 4) * 16;
    return width * 4;
}

// Rows of blocks for the DXT formats, rows of pixels otherwise. Multiplied by BytesPerRow it gives
// the size of a surface's storage.
UINT Rows(D3DFORMAT format, UINT height) {
    if (format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5)
        return (height + 3) / 4;
    return height;
}

} // namespace

// ---- CallLog ----

int CallLog::Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : lines)
        n += l == line;
    return n;
}

// A line shorter than the prefix does not match, and an empty prefix matches every line. End the
// prefix with the bracket to tell DrawPrimitive from DrawPrimitiveUP.
int CallLog::CountPrefix(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : lines)
        n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// Returns copies in the order of the calls, so later logging does not change them.
std::vector<std::string> CallLog::WithPrefix(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.compare(0, prefix.size(), prefix) == 0)
            out.push_back(l);
    return out;
}

// Looks for the whole line at or after `from`. A negative start means the beginning, and a start
// past the end finds nothing and gives -1.
int CallLog::Find(const std::string& line, int from) const {
    for (size_t i = from < 0 ? 0 : from; i < lines.size(); ++i)
        if (lines[i] == line)
            return static_cast<int>(i);
    return -1;
}

// Other calls may stand between the expected ones. Taking the earliest match each time is enough,
// as it leaves the most lines for the rest. An empty list is in order.
bool CallLog::InOrder(const std::vector<std::string>& expected) const {
    int at = 0;
    for (const std::string& line : expected) {
        at = Find(line, at);
        if (at < 0)
            return false;
        // Steps past the match so that a line expected twice must be logged twice: {A, A} fits the
        // log A, B, A at 0 and 2.
        ++at;
    }
    return true;
}

std::string CallLog::Dump() const {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// ---- Surfaces, textures, buffers, declarations ----

FakeSurface::FakeSurface(FakeDevice* owner, std::string name, const D3DSURFACE_DESC& d)
    : FakeResource(owner, std::move(name)), desc(d), pitch(BytesPerRow(d.Format, d.Width)),
      bytes(static_cast<size_t>(pitch) * Rows(d.Format, d.Height)) {}

// The rectangle and flags are ignored: the caller gets the start of the whole surface, and the
// bytes keep what was last written.
HRESULT FakeSurface::LockRect(D3DLOCKED_RECT* locked, const RECT*, DWORD) {
    locked->Pitch = static_cast<INT>(pitch);
    locked->pBits = bytes.data();
    return D3D_OK;
}

FakeTexture::FakeTexture(FakeDevice* owner, std::string name, UINT width, UINT height,
                         UINT levelCount, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : FakeResource(owner, std::move(name)) {
    // Zero levels asks for the full chain down to 1 x 1, as in Direct3D. The sides halve
    // separately and stop at 1, so 8 x 2 goes through 4 x 1 and 2 x 1 to 1 x 1, four levels.
    if (levelCount == 0) {
        levelCount = 1;
        for (UINT w = width, h = height; w > 1 || h > 1;
             w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
            ++levelCount;
    }
    // An explicit level count is taken as given; levels beyond the end of the chain stay 1 x 1.
    UINT w = width, h = height;
    for (UINT level = 0; level < levelCount; ++level) {
        D3DSURFACE_DESC desc{};
        desc.Format = format;
        desc.Type = D3DRTYPE_SURFACE;
        desc.Usage = usage;
        desc.Pool = pool;
        desc.Width = w;
        desc.Height = h;
        // Level surfaces are owned by the texture and not registered as objects.
        levels.push_back(new FakeSurface(owner, this->name + "." + std::to_string(level), desc));
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
}

// The levels are deleted whatever their reference counts, so a surface obtained from
// GetSurfaceLevel must not be used after its texture is gone.
FakeTexture::~FakeTexture() {
    for (FakeSurface* level : levels)
        delete level;
}

HRESULT FakeTexture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) {
    device->log.Add(Call("SetAutoGenFilterType", name, Num(filter)));
    autoGenFilter = filter;
    return D3D_OK;
}

HRESULT FakeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level >= levels.size())
        return D3DERR_INVALIDCALL;
    *desc = levels[level]->desc;
    return D3D_OK;
}

// A level out of range fails and leaves the caller's pointer untouched.
HRESULT FakeTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (level >= levels.size())
        return D3DERR_INVALIDCALL;
    // The texture keeps its levels alive; a caller's Release is balanced here.
    levels[level]->AddRef();
    *surface = levels[level];
    return D3D_OK;
}

HRESULT FakeTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (level >= levels.size())
        return D3DERR_INVALIDCALL;
    return levels[level]->LockRect(locked, rect, flags);
}

// Locks are numbered from 1 across all vertex buffers of the device, failed ones included, so a
// test can choose which lock of a frame fails. failingLocks picks single numbers; failAllLocksFrom
// set to 3 lets two through and fails the rest, and 0 turns it off.
HRESULT FakeVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    int number = ++device->locksMade;
    device->log.Add(Call("Lock", name, Num(offset), Num(size), Num(flags)));
    if (device->failingLocks.count(number) ||
        (device->failAllLocksFrom && number >= device->failAllLocksFrom)) {
        *data = nullptr;
        return D3DERR_INVALIDCALL;
    }
    // Testing the offset first keeps the subtraction from wrapping below zero, and avoids offset +
    // size, which could overflow. In a buffer of 128 bytes, offset 64 allows a size of 64 but not
    // 65.
    if (offset > bytes.size() || size > bytes.size() - offset)
        return D3DERR_INVALIDCALL;
    *data = bytes.data() + offset;
    return D3D_OK;
}

HRESULT FakeVertexBuffer::Unlock() {
    device->log.Add(Call("Unlock", name));
    return D3D_OK;
}

// Unlike vertex buffer locks, these are neither logged nor numbered, so they do not shift the
// numbers in failingLocks.
HRESULT FakeIndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
    // Offset and size both zero mean the whole buffer, as in Direct3D.
    if (size == 0 && offset == 0)
        size = static_cast<UINT>(bytes.size());
    if (offset > bytes.size() || size > bytes.size() - offset)
        return D3DERR_INVALIDCALL;
    *data = bytes.data() + offset;
    return D3D_OK;
}

// The caller receives a reference of its own and has to release it.
HRESULT FakeVertexDeclaration::GetDevice(IDirect3DDevice9** out) {
    device->AddRef();
    *out = device;
    return D3D_OK;
}

// A caller may pass null first to learn the count and then call again with an array of that size.
// The count includes the end marker, which CreateVertexDeclaration stores with the elements.
HRESULT FakeVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) {
    *count = static_cast<UINT>(elements.size());
    if (out)
        std::memcpy(out, elements.data(), elements.size() * sizeof(D3DVERTEXELEMENT9));
    return D3D_OK;
}

// ---- FakeDevice ----

FakeDevice::FakeDevice() {
    // Every capability not set below reads as zero, that is, as not supported.
    std::memset(&caps, 0, sizeof(caps));
    caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps.MaxTextureWidth = 4096;
    caps.MaxTextureHeight = 4096;
    caps.MaxAnisotropy = 16;
}

FakeDevice::~FakeDevice() = default;

// Each kind has its own count starting at 1: tex1, tex2, vb1. The create methods ask for a name
// only once they are sure to succeed, so a failed creation leaves no gap in the numbers.
std::string FakeDevice::NextName(const std::string& kind) {
    return kind + std::to_string(++counters[kind]);
}

// Looks up the address only and never touches the object, so it also works for a pointer to
// something already destroyed, which gives "unknown" once unregistered.
std::string FakeDevice::NameOf(const void* object) const {
    if (!object)
        return "null";
    auto it = names.find(object);
    return it == names.end() ? "unknown" : it->second;
}

// Call once for each object: a second call for the same address would raise liveObjects again
// while the map still holds one entry.
void FakeDevice::Register(const void* object, const std::string& name) {
    names[object] = name;
    ++liveObjects;
}

void FakeDevice::Unregister(const void* object) {
    if (names.erase(object))
        --liveObjects;
    defaultPool.erase(object);
}

// Tests put an entry in `results` to make a method fail, by its name; a method without one
// succeeds.
HRESULT FakeDevice::ResultOf(const std::string& method) const {
    auto it = results.find(method);
    return it == results.end() ? D3D_OK : it->second;
}

HRESULT FakeDevice::QueryInterface(REFIID, void** object) {
    if (object)
        *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeDevice::AddRef() {
    return ++references;
}

ULONG FakeDevice::Release() {
    log.Add("Release(device)");
    // The test owns the fake; the count only goes down.
    return references > 0 ? --references : 0;
}

// Each call takes one result from the front of the list, so a test can script a lost device that
// comes back: two failures in the list, then D3D_OK from the third call on.
HRESULT FakeDevice::TestCooperativeLevel() {
    log.Add("TestCooperativeLevel()");
    if (cooperativeLevels.empty())
        return D3D_OK;
    HRESULT level = cooperativeLevels.front();
    cooperativeLevels.erase(cooperativeLevels.begin());
    return level;
}

UINT FakeDevice::GetAvailableTextureMem() {
    log.Add("GetAvailableTextureMem()");
    return availableTextureMem;
}

HRESULT FakeDevice::EvictManagedResources() {
    log.Add("EvictManagedResources()");
    return ResultOf("EvictManagedResources");
}

HRESULT FakeDevice::GetDirect3D(IDirect3D9** direct3D) {
    *direct3D = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT FakeDevice::GetDeviceCaps(D3DCAPS9* out) {
    log.Add("GetDeviceCaps()");
    HRESULT result = ResultOf("GetDeviceCaps");
    if (SUCCEEDED(result))
        *out = caps;
    return result;
}

HRESULT FakeDevice::GetDisplayMode(UINT, D3DDISPLAYMODE* mode) {
    *mode = {backBufferWidth, backBufferHeight, 60, D3DFMT_X8R8G8B8};
    return D3D_OK;
}

HRESULT FakeDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
    log.Add(Call("Reset", Num(parameters->BackBufferWidth), Num(parameters->BackBufferHeight),
                 Num(parameters->BackBufferFormat), Num(parameters->Windowed)));
    lastReset = *parameters;
    HRESULT result = ResultOf("Reset#" + std::to_string(++counters["resetcalls"]));
    if (result == D3D_OK)
        result = ResultOf("Reset");
    if (!defaultPool.empty()) {
        log.Add("Reset refused: " + std::to_string(defaultPool.size()) +
                " resources of the default pool are alive");
        result = D3DERR_INVALIDCALL;
    }
    if (SUCCEEDED(result)) {
        renderStates.clear();
        samplerStates.clear();
        stageStates.clear();
        transforms.clear();
    }
    return result;
}

HRESULT FakeDevice::Present(const RECT* source, const RECT* dest, HWND window,
                            const RGNDATA* dirty) {
    // Only whether any argument was given is logged, as pointer values would differ from run to
    // run.
    bool allNull = !source && !dest && !window && !dirty;
    log.Add(allNull ? "Present()" : "Present(with arguments)");
    return ResultOf("Present");
}

// Each call makes a new surface with its own name and counts it in liveObjects, so a back buffer
// that is fetched and not released shows up in the count.
HRESULT FakeDevice::GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface) {
    log.Add("GetBackBuffer()");
    HRESULT result = ResultOf("GetBackBuffer");
    *surface = nullptr;
    if (FAILED(result))
        return result;
    D3DSURFACE_DESC desc{};
    desc.Format = D3DFMT_X8R8G8B8;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.Width = backBufferWidth;
    desc.Height = backBufferHeight;
    FakeSurface* back = new FakeSurface(this, NextName("surf"), desc);
    Register(back, back->name);
    *surface = back;
    return D3D_OK;
}

HRESULT FakeDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                  D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                                  HANDLE*) {
    log.Add(Call("CreateTexture", Num(width), Num(height), Num(levels), Num(usage), Num(format),
                 Num(pool)));
    *texture = nullptr;
    HRESULT result = ResultOf("CreateTexture");
    ++texturesAsked;
    if (failingTextureFormats.count(format) ||
        (failTexturesFrom && texturesAsked >= failTexturesFrom))
        result = D3DERR_OUTOFVIDEOMEMORY;
    if (FAILED(result))
        return result;
    FakeTexture* made =
        new FakeTexture(this, NextName("tex"), width, height, levels, usage, format, pool);
    Register(made, made->name);
    if (pool == D3DPOOL_DEFAULT)
        defaultPool.insert(made);
    if (texturesUseMemory) {
        UINT used = 0;
        for (FakeSurface* level : made->levels)
            used += static_cast<UINT>(level->bytes.size());
        availableTextureMem = used < availableTextureMem ? availableTextureMem - used : 0;
    }
    *texture = made;
    return D3D_OK;
}

HRESULT FakeDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE*) {
    log.Add(Call("CreateVertexBuffer", Num(length), Num(usage), Num(fvf), Num(pool)));
    *buffer = nullptr;
    // A list of results lets a test fail the second buffer only.
    HRESULT result = ResultOf("CreateVertexBuffer#" + std::to_string(++counters["vbcalls"]));
    if (result == D3D_OK)
        result = ResultOf("CreateVertexBuffer");
    if (FAILED(result))
        return result;
    D3DVERTEXBUFFER_DESC desc{};
    desc.Format = D3DFMT_VERTEXDATA;
    desc.Type = D3DRTYPE_VERTEXBUFFER;
    desc.Usage = usage;
    desc.Pool = pool;
    desc.Size = length;
    desc.FVF = fvf;
    FakeVertexBuffer* made = new FakeVertexBuffer(this, NextName("vb"), desc);
    Register(made, made->name);
    if (pool == D3DPOOL_DEFAULT)
        defaultPool.insert(made);
    *buffer = made;
    return D3D_OK;
}

HRESULT FakeDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, HANDLE*) {
    log.Add(Call("CreateIndexBuffer", Num(length), Num(usage), Num(format), Num(pool)));
    *buffer = nullptr;
    HRESULT result = ResultOf("CreateIndexBuffer");
    if (FAILED(result))
        return result;
    D3DINDEXBUFFER_DESC desc{};
    desc.Format = format;
    desc.Type = D3DRTYPE_INDEXBUFFER;
    desc.Usage = usage;
    desc.Pool = pool;
    desc.Size = length;
    FakeIndexBuffer* made = new FakeIndexBuffer(this, NextName("ib"), desc);
    Register(made, made->name);
    if (pool == D3DPOOL_DEFAULT)
        defaultPool.insert(made);
    *buffer = made;
    return D3D_OK;
}

HRESULT FakeDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format,
                                                D3DPOOL pool, IDirect3DSurface9** surface,
                                                HANDLE*) {
    log.Add(Call("CreateOffscreenPlainSurface", Num(width), Num(height), Num(format), Num(pool)));
    *surface = nullptr;
    HRESULT result = ResultOf("CreateOffscreenPlainSurface");
    if (FAILED(result))
        return result;
    D3DSURFACE_DESC desc{};
    desc.Format = format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Pool = pool;
    desc.Width = width;
    desc.Height = height;
    FakeSurface* made = new FakeSurface(this, NextName("surf"), desc);
    Register(made, made->name);
    if (pool == D3DPOOL_DEFAULT)
        defaultPool.insert(made);
    *surface = made;
    return D3D_OK;
}

// Only the names are logged. No texels are copied, so the destination keeps its contents.
HRESULT FakeDevice::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) {
    log.Add(Call("UpdateTexture", NameOf(source), NameOf(dest)));
    return ResultOf("UpdateTexture");
}

// As with UpdateTexture nothing is copied; a test that reads the destination sees the bytes it
// already held.
HRESULT FakeDevice::GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* dest) {
    log.Add(Call("GetRenderTargetData", NameOf(target), NameOf(dest)));
    return ResultOf("GetRenderTargetData");
}

// Every index gives a new back buffer surface. The log shows GetBackBuffer(), and a failure is set
// under that name.
HRESULT FakeDevice::GetRenderTarget(DWORD, IDirect3DSurface9** target) {
    return GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, target);
}

HRESULT FakeDevice::BeginScene() {
    log.Add("BeginScene()");
    return ResultOf("BeginScene");
}

HRESULT FakeDevice::EndScene() {
    log.Add("EndScene()");
    return ResultOf("EndScene");
}

// The rectangles are left out of the log apart from their count. The colour appears as a decimal
// number.
HRESULT FakeDevice::Clear(DWORD count, const D3DRECT*, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil) {
    log.Add(Call("Clear", Num(count), Num(flags), Num(colour), Float(z), Num(stencil)));
    return ResultOf("Clear");
}

HRESULT FakeDevice::SetViewport(const D3DVIEWPORT9* viewport) {
    log.Add(Call("SetViewport", Num(viewport->X), Num(viewport->Y), Num(viewport->Width),
                 Num(viewport->Height), Float(viewport->MinZ), Float(viewport->MaxZ)));
    return D3D_OK;
}

// Reports the whole back buffer at full depth range, whatever SetViewport was given.
HRESULT FakeDevice::GetViewport(D3DVIEWPORT9* viewport) {
    *viewport = {0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f};
    return D3D_OK;
}

// `transforms` holds the latest matrix for each state, which DrawPrimitive reads for the world;
// the history keeps every one, including those since replaced.
HRESULT FakeDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    log.Add(Call("SetTransform", Num(state)));
    transforms[state] = *matrix;
    transformHistory.emplace_back(state, *matrix);
    return D3D_OK;
}

// A transform that was never set fails and leaves the output untouched; no identity matrix is
// supplied.
HRESULT FakeDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    auto it = transforms.find(state);
    if (it == transforms.end())
        return D3DERR_INVALIDCALL;
    *matrix = it->second;
    return D3D_OK;
}

// The call is logged before it can be refused, so the log shows what was asked for while
// renderStates holds only what was accepted.
HRESULT FakeDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    log.Add(Call("SetRenderState", Num(state), Num(value)));
    if (refusedRenderStates.count(state))
        return D3DERR_INVALIDCALL;
    HRESULT result = ResultOf("SetRenderState");
    if (result == D3D_OK)
        renderStates[state] = value;
    return result;
}

// A state not set since the start or the last successful reset reads as 0, not as Direct3D's
// default.
HRESULT FakeDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    auto it = renderStates.find(state);
    *value = it == renderStates.end() ? 0 : it->second;
    return D3D_OK;
}

HRESULT FakeDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    log.Add(Call("SetTexture", Num(stage), NameOf(texture)));
    // Kept as a name, so a recorded draw can still be checked after the texture is released.
    if (stage == 0)
        texture0 = NameOf(texture);
    return D3D_OK;
}

HRESULT FakeDevice::GetTexture(DWORD, IDirect3DBaseTexture9** texture) {
    *texture = nullptr;
    return D3D_OK;
}

HRESULT FakeDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    log.Add(Call("SetTextureStageState", Num(stage), Num(type), Num(value)));
    HRESULT result = ResultOf("SetTextureStageState");
    if (result == D3D_OK)
        stageStates[{stage, type}] = value;
    return result;
}

HRESULT FakeDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    auto it = stageStates.find({stage, type});
    *value = it == stageStates.end() ? 0 : it->second;
    return D3D_OK;
}

HRESULT FakeDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    log.Add(Call("SetSamplerState", Num(sampler), Num(type), Num(value)));
    HRESULT result = ResultOf("SetSamplerState");
    if (result == D3D_OK)
        samplerStates[{sampler, type}] = value;
    return result;
}

HRESULT FakeDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    auto it = samplerStates.find({sampler, type});
    *value = it == samplerStates.end() ? 0 : it->second;
    return D3D_OK;
}

HRESULT FakeDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) {
    log.Add("CreateVertexDeclaration()");
    *declaration = nullptr;
    HRESULT result = ResultOf("CreateVertexDeclaration");
    if (FAILED(result))
        return result;
    FakeVertexDeclaration* made = new FakeVertexDeclaration(this, NextName("decl"));
    // The array has no length; Stream 0xFF marks its end, as D3DDECL_END does. That marker is
    // copied too, and an array without it would be read past its end.
    for (const D3DVERTEXELEMENT9* e = elements;; ++e) {
        made->elements.push_back(*e);
        if (e->Stream == 0xFF)
            break;
    }
    Register(made, made->name);
    *declaration = made;
    return D3D_OK;
}

HRESULT FakeDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    log.Add(Call("SetVertexDeclaration", NameOf(declaration)));
    return D3D_OK;
}

HRESULT FakeDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
    *declaration = nullptr;
    return D3D_OK;
}

HRESULT FakeDevice::SetFVF(DWORD fvf) {
    log.Add(Call("SetFVF", Num(fvf)));
    return D3D_OK;
}

HRESULT FakeDevice::GetFVF(DWORD* fvf) {
    *fvf = 0;
    return D3D_OK;
}

HRESULT FakeDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                    UINT stride) {
    log.Add(Call("SetStreamSource", Num(stream), NameOf(buffer), Num(offset), Num(stride)));
    // Stream 0 is the one DrawPrimitive captures vertices from. The pointer is kept without a
    // reference, so binding a buffer does not keep it alive.
    if (stream == 0) {
        stream0 = buffer;
        stream0Offset = offset;
        stream0Stride = stride;
    }
    return D3D_OK;
}

HRESULT FakeDevice::GetStreamSource(UINT, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                    UINT* stride) {
    *buffer = nullptr;
    *offset = *stride = 0;
    return D3D_OK;
}

HRESULT FakeDevice::SetIndices(IDirect3DIndexBuffer9* indices) {
    log.Add(Call("SetIndices", NameOf(indices)));
    return D3D_OK;
}

HRESULT FakeDevice::GetIndices(IDirect3DIndexBuffer9** indices) {
    *indices = nullptr;
    return D3D_OK;
}

// Besides the log line, it takes a snapshot of the vertices, world matrix and texture. Drawing
// code may refill one buffer between draws, so reading it afterwards would show only the last
// contents.
HRESULT FakeDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) {
    log.Add(Call("DrawPrimitive", Num(type), Num(start), Num(count)));
    Draw draw{};
    // The bound buffer may have been destroyed since. Looking its address up among the registered
    // names avoids reading through a stale pointer; the draw is then recorded without vertices.
    if (stream0 && names.count(stream0)) {
        const std::vector<uint8_t>& bytes = static_cast<FakeVertexBuffer*>(stream0)->bytes;
        // With offset 0, stride 32 and start 4 the copy begins at byte 128. It runs to the end of
        // the buffer, not just over the primitives drawn, and a start beyond the end leaves it
        // empty.
        size_t from = stream0Offset + size_t(start) * stream0Stride;
        if (from < bytes.size())
            draw.vertices.assign(bytes.begin() + from, bytes.end());
    }
    auto world = transforms.find(D3DTS_WORLD);
    // Without a world transform the recorded matrix stays all zero.
    if (world != transforms.end())
        draw.world = world->second;
    draw.texture0 = texture0;
    draws.push_back(draw);
    return D3D_OK;
}

// Logged only: indexed draws add nothing to `draws`, so the entries there match the DrawPrimitive
// lines alone.
HRESULT FakeDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                         UINT vertexCount, UINT startIndex, UINT count) {
    log.Add(Call("DrawIndexedPrimitive", Num(type), Num(baseVertex), Num(minIndex),
                 Num(vertexCount), Num(startIndex), Num(count)));
    return D3D_OK;
}

// The vertex data is not captured; the log holds just the type, count and stride.
HRESULT FakeDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void*, UINT stride) {
    log.Add(Call("DrawPrimitiveUP", Num(type), Num(count), Num(stride)));
    return D3D_OK;
}

HRESULT FakeDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT, UINT vertexCount,
                                           UINT count, const void*, D3DFORMAT, const void*,
                                           UINT stride) {
    log.Add(Call("DrawIndexedPrimitiveUP", Num(type), Num(vertexCount), Num(count), Num(stride)));
    return D3D_OK;
}

namespace {

// Shared by both shader kinds. The new object is registered here, so callers only have to store
// the pointer.
template <class Shader>
Shader* MakeShader(FakeDevice* device, const char* kind, const DWORD* function) {
    Shader* made = new Shader(device, device->NextName(kind));
    // A token stream ends with 0x0000FFFF.
    for (const DWORD* t = function; t; ++t) {
        made->tokens.push_back(*t);
        if (*t == 0x0000FFFF)
            break;
    }
    device->Register(made, made->name);
    return made;
}

} // namespace

HRESULT FakeDevice::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) {
    log.Add("CreateVertexShader()");
    *shader = nullptr;
    HRESULT result = ResultOf("CreateVertexShader");
    if (FAILED(result))
        return result;
    *shader = MakeShader<FakeVertexShader>(this, "vs", function);
    return D3D_OK;
}

HRESULT FakeDevice::SetVertexShader(IDirect3DVertexShader9* shader) {
    log.Add(Call("SetVertexShader", NameOf(shader)));
    return D3D_OK;
}

HRESULT FakeDevice::GetVertexShader(IDirect3DVertexShader9** shader) {
    *shader = nullptr;
    return D3D_OK;
}

// Counts are in registers of four floats: start 10 and count 2 read eight floats into registers 10
// and 11. The history keeps each write in order, so values replaced between draws can still be
// checked.
HRESULT FakeDevice::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    log.Add(Call("SetVertexShaderConstantF", Num(start), Num(count)));
    for (UINT i = 0; i < count; ++i) {
        vertexConstants[start + i] = std::vector<float>(data + 4 * i, data + 4 * i + 4);
        vertexConstantHistory.emplace_back(start + i, vertexConstants[start + i]);
    }
    return D3D_OK;
}

// Registers that were never written read as four zeros.
HRESULT FakeDevice::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
    for (UINT i = 0; i < count; ++i) {
        auto it = vertexConstants.find(start + i);
        for (int k = 0; k < 4; ++k)
            data[4 * i + k] = it == vertexConstants.end() ? 0 : it->second[k];
    }
    return D3D_OK;
}

HRESULT FakeDevice::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) {
    log.Add("CreatePixelShader()");
    *shader = nullptr;
    HRESULT result = ResultOf("CreatePixelShader");
    if (FAILED(result))
        return result;
    *shader = MakeShader<FakePixelShader>(this, "ps", function);
    return D3D_OK;
}

HRESULT FakeDevice::SetPixelShader(IDirect3DPixelShader9* shader) {
    log.Add(Call("SetPixelShader", NameOf(shader)));
    return D3D_OK;
}

HRESULT FakeDevice::GetPixelShader(IDirect3DPixelShader9** shader) {
    *shader = nullptr;
    return D3D_OK;
}

// Keeps just the latest value of each register; unlike the vertex constants there is no history.
HRESULT FakeDevice::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    log.Add(Call("SetPixelShaderConstantF", Num(start), Num(count)));
    for (UINT i = 0; i < count; ++i)
        pixelConstants[start + i] = std::vector<float>(data + 4 * i, data + 4 * i + 4);
    return D3D_OK;
}

HRESULT FakeDevice::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
    for (UINT i = 0; i < count; ++i) {
        auto it = pixelConstants.find(start + i);
        for (int k = 0; k < 4; ++k)
            data[4 * i + k] = it == pixelConstants.end() ? 0 : it->second[k];
    }
    return D3D_OK;
}

// ---- FakeDirect3D ----

FakeDirect3D::FakeDirect3D() {
    // The same starting values as FakeDevice, but a separate copy: a test that lowers a capability
    // here does not change what the device reports.
    std::memset(&caps, 0, sizeof(caps));
    caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps.MaxTextureWidth = 4096;
    caps.MaxTextureHeight = 4096;
    caps.MaxAnisotropy = 16;
}

// Uses this object's own table, so a failure set for GetDeviceCaps here leaves the device's method
// of that name working.
HRESULT FakeDirect3D::ResultOf(const std::string& method) const {
    auto it = results.find(method);
    return it == results.end() ? D3D_OK : it->second;
}

HRESULT FakeDirect3D::QueryInterface(REFIID, void** object) {
    if (object)
        *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeDirect3D::Release() {
    log.Add("Release(direct3d)");
    return references > 0 ? --references : 0;
}

HRESULT FakeDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    log.Add(Call("GetAdapterDisplayMode", Num(adapter)));
    HRESULT result = ResultOf("GetAdapterDisplayMode");
    if (SUCCEEDED(result))
        *mode = displayMode;
    return result;
}

// Only the sample type decides the answer; the adapter, format and windowed flag are just logged.
// One quality level is reported even for a type that is not available.
HRESULT FakeDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
                                                 BOOL windowed, D3DMULTISAMPLE_TYPE samples,
                                                 DWORD* quality) {
    log.Add(Call("CheckDeviceMultiSampleType", Num(adapter), Num(type), Num(format), Num(windowed),
                 Num(samples)));
    if (quality)
        *quality = 1;
    return multiSampleTypes.count(samples) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT FakeDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* out) {
    log.Add(Call("GetDeviceCaps", Num(adapter), Num(type)));
    HRESULT result = ResultOf("GetDeviceCaps");
    if (SUCCEEDED(result))
        *out = caps;
    return result;
}

HRESULT FakeDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND, DWORD behaviour,
                                   D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** out) {
    log.Add(Call("CreateDevice", Num(adapter), Num(type), Num(behaviour)));
    // Recorded before the flags are checked, so the parameters of a refused attempt can be
    // examined too.
    createdWith = *parameters;
    *out = nullptr;
    // One shared flag is enough to accept. With acceptedBehaviour set to software vertex
    // processing alone, a request for hardware processing is refused, which lets a test follow the
    // caller's next attempt.
    if ((behaviour & acceptedBehaviour) == 0)
        return D3DERR_NOTAVAILABLE;
    // The device takes its size from the request, so its back buffer, display mode and viewport
    // agree with it. It is a member of this object: each successful call returns the same device,
    // and it must not be used after this object is gone.
    device.backBufferWidth = parameters->BackBufferWidth;
    device.backBufferHeight = parameters->BackBufferHeight;
    *out = &device;
    return D3D_OK;
}
