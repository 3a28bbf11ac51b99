// The objects a device creates: buffers, textures, surfaces, vertex
// declarations and shader programs. Each keeps a CPU copy where Direct3D lets
// the program read or rewrite it, and the OpenGL object that draws from it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/d3d9/com_object.h"
#include "platform/d3d9/formats.h"
#include "platform/d3d9/shader_translator.h"
#include "platform/d3d9/texture_memory.h"

namespace d3d9gl {

class Device;

// Shared part of the resource interfaces: the owning device (referenced) and priority.
template <class Interface>
class Resource : public ComObject<Interface> {
public:
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    DWORD SetPriority(DWORD p) override {
        DWORD old = priority;
        priority = p;
        return old;
    }
    DWORD GetPriority() override { return priority; }
    void PreLoad() override {}

protected:
    explicit Resource(Device* owner);
    ~Resource() override;
    Device* device;

private:
    DWORD priority = 0;
};

// Vertex or index data; `target` tells which.
class Buffer {
public:
    Buffer(GLenum target, UINT length, DWORD usage, D3DPOOL pool);
    ~Buffer();
    HRESULT Lock(const char* call, UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock(const char* call);
    // The GL buffer with the CPU copy uploaded; binds it to `target`.
    GLuint Bind();
    const std::vector<uint8_t>& bytes() const { return memory; }
    // Names these contents: unique among all buffers, new after every Unlock.
    uint64_t generation() const { return contents; }
    bool isLocked() const { return locked; }

    UINT length;
    DWORD usage;
    D3DPOOL pool;

private:
    GLenum target;
    std::vector<uint8_t> memory;
    GLuint name = 0;
    bool dirty = true;
    bool locked = false;
    UINT dirtyBegin = 0, dirtyEnd = 0;
    uint64_t contents;
};

class VertexBuffer final : public Resource<IDirect3DVertexBuffer9> {
public:
    VertexBuffer(Device* owner, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~VertexBuffer() override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
        return buffer.Lock("IDirect3DVertexBuffer9::Lock", offset, size, data, flags);
    }
    HRESULT Unlock() override { return buffer.Unlock("IDirect3DVertexBuffer9::Unlock"); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    Buffer buffer;
    DWORD fvf;
};

class IndexBuffer final : public Resource<IDirect3DIndexBuffer9> {
public:
    IndexBuffer(Device* owner, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~IndexBuffer() override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
        return buffer.Lock("IDirect3DIndexBuffer9::Lock", offset, size, data, flags);
    }
    HRESULT Unlock() override { return buffer.Unlock("IDirect3DIndexBuffer9::Unlock"); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    Buffer buffer;
    D3DFORMAT format;
};

class Texture;

// A texture level, the back buffer, or an off-screen plain surface in system memory.
class Surface final : public Resource<IDirect3DSurface9> {
public:
    enum class Kind { TextureLevel, BackBuffer, OffscreenPlain };
    Surface(Device* owner, Kind kind, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
            Texture* texture = nullptr, UINT level = 0);
    ~Surface() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }

    Kind kind;
    UINT width, height;
    D3DFORMAT format;
    D3DPOOL pool;
    Texture* texture; // texture levels: the owner (referenced)
    UINT level;
    std::vector<uint8_t> memory; // off-screen plain surfaces
    bool locked = false;
};

class Texture final : public Resource<IDirect3DTexture9> {
public:
    Texture(Device* owner, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
            D3DPOOL pool, const FormatInfo& info);
    ~Texture() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD SetLOD(DWORD lod) override;
    DWORD GetLOD() override { return lod; }
    DWORD GetLevelCount() override { return DWORD(levels.size()); }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return autoGenFilter; }
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                     DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }

    // The GL texture, created and filled on first use (and again after eviction).
    GLuint Name();
    // Drops the GL copy of a managed texture, keeping its contents.
    void Evict();
    // Copies all levels from a texture of the same shape (UpdateTexture).
    HRESULT CopyFrom(const Texture& source);

    struct Level {
        UINT width, height;
        LevelMemory memory; // empty while heldByGl
        bool locked = false;
        bool heldByGl = false; // the GL texture holds the only copy (texture_memory.h)
        std::unique_ptr<BackgroundDecode> decoding; // DXT pixels made ahead of the upload
    };
    std::vector<Level> levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    FormatInfo info;

private:
    bool Lockable() const { return pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC); }
    size_t LevelBytes(UINT level) const;
    // Whether the GL's copy may be the only one once uploaded (texture_memory.h).
    bool GlKeepsOnlyCopy() const;
    // Whether the bound GL texture holds this texture's DXT blocks as written.
    bool GlHoldsBlocks() const;
    // Lets the layer's copy of a level go, or reads it back from the GL.
    void ReleaseLevel(UINT level);
    void ReadBackLevel(UINT level);
    // Whether compressed levels reach the GL decoded (no S3TC, or a software GL
    // that is to hold them decoded: texture_memory.h).
    bool DecodesForGl() const { return decodesForGl; }
    void Upload(UINT level, const uint8_t* data);
    // The first upload, in three parts: the GL texture and its storage, its
    // levels, and what follows once the GL has them (counting, dropping copies).
    void MakeGlTexture();
    void FillGlTexture();
    // Whether MakeGlTexture makes the whole chain's storage at once.
    bool TakesWholeChainStorage() const;
    void CompleteUpload(int64_t filledBytes);
    // Bytes of the levels that were filled (the layer's, or the GL's alone).
    int64_t FilledBytes() const;
    // The same on the uploading thread (upload_thread.h), and the wait for it.
    void StartBackgroundUpload();
    void FinishBackgroundUpload();
    void DeleteGlTexture();
    GLuint name = 0;
    bool uploaded = false;
    bool immutable = false; // storage made by glTexStorage2D: levels go in by glTexSubImage2D
    bool decodesForGl = false;
    bool blocksReadBack = false; // the GL holds the DXT blocks and gives them back
    int64_t countedBytes = 0;    // what Name() added to the device's texture bytes
    DWORD lod = 0;
    D3DTEXTUREFILTERTYPE autoGenFilter = D3DTEXF_LINEAR;
    struct BackgroundUpload {
        uint64_t ticket = 0;
        bool ran = false;  // the thread filled the levels
        int64_t bytes = 0; // and these bytes of them
    };
    std::unique_ptr<BackgroundUpload> backgroundUpload; // queued, not yet waited for
};

class VertexDeclaration final : public ComObject<IDirect3DVertexDeclaration9> {
public:
    // Declarations the device makes for SetFVF belong to it and hold no reference on it.
    VertexDeclaration(Device* owner, std::vector<D3DVERTEXELEMENT9> elements, DWORD fvf,
                      bool ownedByDevice);
    ~VertexDeclaration() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    // The element of that usage, or null.
    const D3DVERTEXELEMENT9* Find(uint32_t usage, uint32_t usageIndex) const;

    std::vector<D3DVERTEXELEMENT9> elements; // without the end marker
    DWORD fvf;                               // the format it was made from, or 0

private:
    Device* device;
    bool ownedByDevice;
};

// Elements equivalent to a flexible vertex format; false for formats we cannot draw.
bool ElementsFromFvf(DWORD fvf, std::vector<D3DVERTEXELEMENT9>* elements, UINT* stride);

template <class Interface>
class Shader final : public ComObject<Interface> {
public:
    Shader(Device* owner, const uint32_t* tokens, TranslatedShader translated);
    ~Shader() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetFunction(void* data, UINT* size) override;

    std::vector<uint32_t> tokens;
    TranslatedShader translated;
    GLuint glShader = 0; // compiled on first draw
    // Pixel programs: variants compiled with their own anisotropic filter on
    // the samplers of the key (anisotropic_filter.h).
    std::map<uint32_t, GLuint> ownFilterShaders;
    uint64_t id;

private:
    Device* device;
};

using VertexShader = Shader<IDirect3DVertexShader9>;
using PixelShader = Shader<IDirect3DPixelShader9>;

} // namespace d3d9gl
