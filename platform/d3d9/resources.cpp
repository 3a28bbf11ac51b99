// Buffers, textures, surfaces, vertex declarations and shader objects.
#include "platform/d3d9/resources.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/d3d9/device.h"
#include "platform/d3d9/log.h"
#include "platform/d3d9/texture_memory.h"

namespace d3d9gl {

// ---- Resource ----

template <class I>
Resource<I>::Resource(Device* owner) : device(owner) {
    // Each resource holds a reference to its device, because the destructors below still call into
    // it.
    device->AddRef();
}

template <class I>
Resource<I>::~Resource() {
    // Release comes last: it may drop the final reference, after which the pointer must not be
    // used. This base destructor runs after the derived class's body and members, so those can
    // still use the device.
    device->Forget(this);
    device->Release();
}

template <class I>
HRESULT Resource<I>::GetDevice(IDirect3DDevice9** out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = AddRefed(static_cast<IDirect3DDevice9*>(device));
    return D3D_OK;
}

// The template bodies live in this .cpp, so each interface used elsewhere must be instantiated
// here; a new one without its line fails at link time.
template class Resource<IDirect3DVertexBuffer9>;
template class Resource<IDirect3DIndexBuffer9>;
template class Resource<IDirect3DSurface9>;
template class Resource<IDirect3DTexture9>;

// ---- Buffer ----

namespace {
// Generations of buffer contents; caches of derived data key on them.
std::atomic<uint64_t> bufferGenerations{0};
} // namespace

Buffer::Buffer(GLenum t, UINT n, DWORD u, D3DPOOL p)
    : length(n), usage(u), pool(p), target(t), memory(n), contents(++bufferGenerations) {}

Buffer::~Buffer() {
    if (name)
        glDeleteBuffers(1, &name);
}

HRESULT Buffer::Lock(const char* call, UINT offset, UINT size, void** data, DWORD) {
    if (!data)
        return Fail(D3DERR_INVALIDCALL, call, "null data pointer");
    *data = nullptr;
    // Offset 0 with size 0 means the whole buffer, as Direct3D defines it. Size 0 at another
    // offset stays an empty range.
    if (size == 0 && offset == 0)
        size = length;
    // Written as a subtraction so that offset + size cannot wrap around: in a 100-byte buffer,
    // offset 40 allows sizes up to 60. The first test keeps length - offset from going below zero.
    if (offset > length || size > length - offset)
        return Fail(D3DERR_INVALIDCALL, call, "range %u + %u lies outside the %u-byte buffer",
                    offset, size, length);
    // Direct3D allows nested locks; we track one dirty range spanning them all.
    if (!locked) {
        dirtyBegin = offset;
        dirtyEnd = offset + size;
    } else {
        dirtyBegin = std::min(dirtyBegin, offset);
        dirtyEnd = std::max(dirtyEnd, offset + size);
    }
    locked = true;
    *data = memory.data() + offset;
    return D3D_OK;
}

HRESULT Buffer::Unlock(const char* call) {
    if (!locked)
        return Fail(D3DERR_INVALIDCALL, call, "the buffer is not locked");
    locked = false;
    dirty = true;
    // A new generation number tells caches keyed on the old one that their data is stale. The
    // counter is shared by all buffers, so two buffers cannot be mistaken for each other.
    contents = ++bufferGenerations;
    return D3D_OK;
}

GLuint Buffer::Bind() {
    // The GL buffer is made on first use, so creating and filling a Direct3D buffer needs no
    // current context. This method does need one, and it leaves the buffer bound to its target.
    if (!name) {
        glGenBuffers(1, &name);
        glBindBuffer(target, name);
        glBufferData(target, GLsizeiptr(length), memory.data(),
                     (usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        dirty = false;
        return name;
    }
    glBindBuffer(target, name);
    if (dirty) {
        // Writing into storage that queued draws still read makes the GL
        // finish them first; new storage (the whole CPU copy) does not wait.
        // Small buffers, such as a quad rewritten for every sprite, always
        // take new storage.
        const UINT kSmallBuffer = 64 * 1024;
        if (length <= kSmallBuffer || (dirtyBegin == 0 && dirtyEnd == length)) {
            glBufferData(target, GLsizeiptr(length), memory.data(),
                         (usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        } else {
            glBufferSubData(target, GLintptr(dirtyBegin), GLsizeiptr(dirtyEnd - dirtyBegin),
                            memory.data() + dirtyBegin);
        }
        dirty = false;
    }
    return name;
}

VertexBuffer::VertexBuffer(Device* owner, UINT n, DWORD u, DWORD f, D3DPOOL p)
    : Resource(owner), buffer(GL_ARRAY_BUFFER, n, u, p), fvf(f) {
    if (p == D3DPOOL_DEFAULT)
        device->CountDefaultPool(1);
}

VertexBuffer::~VertexBuffer() {
    // Made current for the buffer member, whose destructor deletes the GL buffer right after this
    // body; the base then releases the device.
    device->MakeCurrent();
    if (buffer.pool == D3DPOOL_DEFAULT)
        device->CountDefaultPool(-1);
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* d) {
    if (!d)
        return D3DERR_INVALIDCALL;
    *d = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, buffer.usage, buffer.pool, buffer.length, fvf};
    return D3D_OK;
}

IndexBuffer::IndexBuffer(Device* owner, UINT n, DWORD u, D3DFORMAT f, D3DPOOL p)
    : Resource(owner), buffer(GL_ELEMENT_ARRAY_BUFFER, n, u, p), format(f) {
    if (p == D3DPOOL_DEFAULT)
        device->CountDefaultPool(1);
}

IndexBuffer::~IndexBuffer() {
    device->MakeCurrent();
    if (buffer.pool == D3DPOOL_DEFAULT)
        device->CountDefaultPool(-1);
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* d) {
    if (!d)
        return D3DERR_INVALIDCALL;
    *d = {format, D3DRTYPE_INDEXBUFFER, buffer.usage, buffer.pool, buffer.length};
    return D3D_OK;
}

// ---- Texture ----

Texture::Texture(Device* owner, UINT width, UINT height, UINT levelCount, DWORD u, D3DFORMAT f,
                 D3DPOOL p, const FormatInfo& i)
    : Resource(owner), usage(u), format(f), pool(p), info(i) {
    UINT w = width, h = height;
    for (UINT k = 0; k < levelCount; ++k) {
        Level level;
        level.width = w;
        level.height = h;
        if (Lockable() || pool == D3DPOOL_DEFAULT)
            level.memory.resize(size_t(RowPitch(info, w)) * RowCount(info, h));
        levels.push_back(std::move(level));
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    const GlLimits& gl = device->limits();
    decodesForGl =
        info.compressed &&
        (!gl.s3tc || (gl.software && !(gl.dxtBlocksKept && KeepsBlocksInGl(UINT(levels.size())))));
    if (pool == D3DPOOL_DEFAULT)
        device->CountDefaultPool(1);
    device->TrackTexture(this, true);
}

Texture::~Texture() {
    device->MakeCurrent();
    device->TrackTexture(this, false);
    FinishBackgroundUpload();
    DeleteGlTexture();
    if (pool == D3DPOOL_DEFAULT)
        device->CountDefaultPool(-1);
}

DWORD Texture::SetLOD(DWORD newLod) {
    DWORD old = lod;
    // For pools other than managed the call changes nothing and returns the old value. The new one
    // is clamped to the last level: with 4 levels, 9 becomes 3.
    if (pool == D3DPOOL_MANAGED)
        lod = std::min<DWORD>(newLod, DWORD(levels.size() - 1));
    return old;
}

HRESULT Texture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) {
    if (filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR && filter != D3DTEXF_ANISOTROPIC)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DTexture9::SetAutoGenFilterType", "filter %d",
                    int(filter));
    autoGenFilter = filter;
    return D3D_OK;
}

void Texture::GenerateMipSubLevels() {
    if (!(usage & D3DUSAGE_AUTOGENMIPMAP) || !name)
        return;
    device->MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, name);
    glGenerateMipmap(GL_TEXTURE_2D);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* d) {
    if (!d || level >= levels.size())
        return Fail(D3DERR_INVALIDCALL, "IDirect3DTexture9::GetLevelDesc", "level %u of %zu", level,
                    levels.size());
    *d = {format,
          D3DRTYPE_SURFACE,
          usage,
          pool,
          D3DMULTISAMPLE_NONE,
          0,
          levels[level].width,
          levels[level].height};
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (!surface || level >= levels.size())
        return Fail(D3DERR_INVALIDCALL, "IDirect3DTexture9::GetSurfaceLevel", "level %u of %zu",
                    level, levels.size());
    *surface = new Surface(device, Surface::Kind::TextureLevel, levels[level].width,
                           levels[level].height, format, pool, this, level);
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    const char* call = "IDirect3DTexture9::LockRect";
    if (!locked || level >= levels.size())
        return Fail(D3DERR_INVALIDCALL, call, "level %u of %zu", level, levels.size());
    if (!Lockable())
        return Fail(D3DERR_INVALIDCALL, call,
                    "a default-pool texture without D3DUSAGE_DYNAMIC cannot be locked");
    Level& l = levels[level];
    if (l.locked)
        return Fail(D3DERR_INVALIDCALL, call, "level %u is already locked", level);
    FinishBackgroundUpload();
    ReadBackLevel(level);
    l.decoding.reset(); // the blocks may change: decoded again when they are used
    const UINT pitch = RowPitch(info, l.width);
    size_t offset = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > LONG(l.width) ||
            rect->bottom > LONG(l.height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return Fail(D3DERR_INVALIDCALL, call, "rectangle outside level %u", level);
        if (info.compressed && ((rect->left | rect->top) & 3))
            return Fail(D3DERR_INVALIDCALL, call, "compressed rectangles start on 4 x 4 blocks");
        const UINT unitX = info.compressed ? UINT(rect->left) / 4 : UINT(rect->left);
        const UINT row = info.compressed ? UINT(rect->top) / 4 : UINT(rect->top);
        offset = size_t(row) * pitch + size_t(unitX) * info.bytesPerUnit;
    }
    l.locked = true;
    locked->Pitch = INT(pitch);
    locked->pBits = l.memory.data() + offset;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
    const char* call = "IDirect3DTexture9::UnlockRect";
    if (level >= levels.size() || !levels[level].locked)
        return Fail(D3DERR_INVALIDCALL, call, "level %u is not locked", level);
    levels[level].locked = false;
    if (uploaded && pool != D3DPOOL_SYSTEMMEM) {
        device->MakeCurrent();
        glBindTexture(GL_TEXTURE_2D, name);
        Upload(level, levels[level].memory.data());
        if ((usage & D3DUSAGE_AUTOGENMIPMAP) && level == 0)
            glGenerateMipmap(GL_TEXTURE_2D);
        if (GlKeepsOnlyCopy())
            ReleaseLevel(level);
    } else if (!uploaded && pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH &&
               info.compressed && DecodesForGl() && TextureThreads() > 1) {
        // Decoded while the program goes on; the first draw waits for it.
        Level& l = levels[level];
        l.decoding = std::make_unique<BackgroundDecode>(format, l.memory.data(), l.width, l.height,
                                                        TextureThreads());
    }
    // A managed texture written whole before its first use goes into the GL
    // while the program goes on (upload_thread.h).
    if (!uploaded && !backgroundUpload && pool == D3DPOOL_MANAGED && level + 1 == levels.size() &&
        device->limits().software && !(usage & D3DUSAGE_AUTOGENMIPMAP)) {
        device->MakeCurrent();
        StartBackgroundUpload();
    }
    return D3D_OK;
}

size_t Texture::LevelBytes(UINT level) const {
    return size_t(RowPitch(info, levels[level].width)) * RowCount(info, levels[level].height);
}

bool Texture::GlKeepsOnlyCopy() const {
    if (!device->limits().software || !DropsTextureCopies() || (usage & D3DUSAGE_AUTOGENMIPMAP))
        return false;
    if (pool == D3DPOOL_DEFAULT)
        return !(usage & D3DUSAGE_DYNAMIC); // never locked: nothing reads the copy again
    return pool == D3DPOOL_MANAGED && (info.compressed ? blocksReadBack : ReadsBackExactly(format));
}

void Texture::ReleaseLevel(UINT level) {
    if (levels[level].heldByGl)
        return;
    LevelMemory().swap(levels[level].memory);
    levels[level].heldByGl = true;
}

void Texture::ReadBackLevel(UINT level) {
    Level& l = levels[level];
    if (!l.heldByGl)
        return;
    device->MakeCurrent();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, name);
    l.memory.resize(LevelBytes(level));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (info.compressed)
        glGetCompressedTexImage(GL_TEXTURE_2D, GLint(level), l.memory.data());
    else
        glGetTexImage(GL_TEXTURE_2D, GLint(level), info.uploadFormat, info.uploadType,
                      l.memory.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    l.heldByGl = false;
}

void Texture::Upload(UINT level, const uint8_t* data) {
    const Level& l = levels[level];
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (immutable && !data)
        return; // the storage is there; nothing to fill it with
    const GLsizei blockBytes = GLsizei(LevelBytes(level));
    if (!info.compressed && immutable) {
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(l.width), GLsizei(l.height),
                        info.uploadFormat, info.uploadType, data);
    } else if (!info.compressed) {
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(info.internalFormat), GLsizei(l.width),
                     GLsizei(l.height), 0, info.uploadFormat, info.uploadType, data);
    } else if (!DecodesForGl() && immutable) {
        glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(l.width),
                                  GLsizei(l.height), info.internalFormat, blockBytes, data);
    } else if (!DecodesForGl()) {
        // A CPU rasteriser that holds the blocks decodes them again for every
        // texel it fetches (texture_memory.h says when that is chosen).
        glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), info.internalFormat, GLsizei(l.width),
                               GLsizei(l.height), 0, blockBytes, data);
    } else {
        std::unique_ptr<PageBuffer> rgba;
        const uint8_t* pixels;
        if (levels[level].decoding) {
            pixels = levels[level].decoding->Pixels();
        } else {
            rgba = std::make_unique<PageBuffer>(size_t(l.width) * l.height * 4);
            DecompressBlocksInParallel(format, data, l.width, l.height, rgba->data(),
                                       TextureThreads());
            pixels = rgba->data();
        }
        if (immutable)
            glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(l.width), GLsizei(l.height),
                            GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        else
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, GLsizei(l.width), GLsizei(l.height),
                         0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        levels[level].decoding.reset();
    }
}

GLuint Texture::Name() {
    if (pool == D3DPOOL_SYSTEMMEM || pool == D3DPOOL_SCRATCH)
        return 0;
    FinishBackgroundUpload();
    if (uploaded)
        return name;
    MakeGlTexture();
    FillGlTexture();
    CompleteUpload(FilledBytes());
    return name;
}

bool Texture::TakesWholeChainStorage() const {
    // On a software GL the whole chain is made at once: filled level by level
    // with glTexImage2D, the GL keeps each level apart and copies them all
    // into one chain at the first draw, for a while holding both.
    const GlLimits& gl = device->limits();
    const bool autoGen = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
    return gl.software && !autoGen && (gl.glMajor > 4 || (gl.glMajor == 4 && gl.glMinor >= 2));
}

void Texture::MakeGlTexture() {
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    const bool autoGen = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, autoGen ? 1000 : GLint(levels.size() - 1));
    immutable = TakesWholeChainStorage();
    if (immutable)
        glTexStorage2D(GL_TEXTURE_2D, GLsizei(levels.size()),
                       DecodesForGl() ? GL_RGBA8 : info.internalFormat, GLsizei(levels[0].width),
                       GLsizei(levels[0].height));
}

void Texture::FillGlTexture() {
    glBindTexture(GL_TEXTURE_2D, name);
    const bool autoGen = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
    for (UINT k = 0; k < levels.size(); ++k) {
        const bool filled = !levels[k].memory.empty();
        Upload(k, filled ? levels[k].memory.data() : nullptr);
        if (autoGen)
            break;
    }
    if (autoGen)
        glGenerateMipmap(GL_TEXTURE_2D);
}

int64_t Texture::FilledBytes() const {
    int64_t bytes = 0;
    const bool autoGen = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
    for (UINT k = 0; k < (autoGen ? 1u : UINT(levels.size())); ++k)
        if (!levels[k].memory.empty() || levels[k].heldByGl)
            bytes += int64_t(LevelBytes(k));
    return bytes;
}

void Texture::CompleteUpload(int64_t bytes) {
    device->CountTextureBytes(bytes);
    device->NoteTexturesMade();
    countedBytes = bytes;
    uploaded = true;
    if (info.compressed && !DecodesForGl())
        blocksReadBack = GlHoldsBlocks();
    if (GlKeepsOnlyCopy())
        for (UINT k = 0; k < levels.size(); ++k)
            ReleaseLevel(k);
}

void Texture::StartBackgroundUpload() {
    UploadThread& uploader = device->Uploader();
    if (!uploader.Configured())
        return;
    // Without whole-chain storage, levels would go in one by one and be
    // copied again at the first draw.
    if (!TakesWholeChainStorage())
        return;
    backgroundUpload = std::make_unique<BackgroundUpload>();
    BackgroundUpload* job = backgroundUpload.get();
    job->ticket = uploader.Queue([this, job] {
        // The storage too: a software GL clears it as it takes it, a large
        // part of the upload's time.
        MakeGlTexture();
        FillGlTexture();
        job->bytes = FilledBytes();
        // Levels the GL gives back exactly need no copy of ours from now on,
        // not only from the first draw: loading goes on and needs the memory.
        if (!info.compressed && GlKeepsOnlyCopy())
            for (UINT k = 0; k < levels.size(); ++k)
                ReleaseLevel(k);
        job->ran = true;
    });
    if (job->ticket == 0) {
        backgroundUpload.reset();
        MakeGlTexture();
        FillGlTexture();
        CompleteUpload(FilledBytes());
    }
}

void Texture::FinishBackgroundUpload() {
    if (!backgroundUpload)
        return;
    device->MakeCurrent();
    device->Uploader().Wait(backgroundUpload->ticket);
    const bool ran = backgroundUpload->ran;
    int64_t bytes = backgroundUpload->bytes;
    backgroundUpload.reset();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (!ran) {
        MakeGlTexture(); // the thread could not run it
        FillGlTexture();
        bytes = FilledBytes();
    }
    glBindTexture(GL_TEXTURE_2D, name);
    CompleteUpload(bytes);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

bool Texture::GlHoldsBlocks() const {
    // The GL may have stored them in another form, and would then give back
    // blocks of its own making.
    GLint compressed = 0, internal = 0, bytes = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &bytes);
    return compressed && GLenum(internal) == info.internalFormat && size_t(bytes) == LevelBytes(0);
}

void Texture::Evict() {
    FinishBackgroundUpload();
    if (!uploaded)
        return;
    // The GL copy may be the only one: the levels come back first.
    for (UINT k = 0; k < levels.size(); ++k)
        ReadBackLevel(k);
    DeleteGlTexture();
}

void Texture::DeleteGlTexture() {
    // The context must be current, as the destructor and CopyFrom see to. Clearing uploaded makes
    // the next Name() build the texture again from memory.
    if (!uploaded)
        return;
    glDeleteTextures(1, &name);
    device->CountTextureBytes(-countedBytes);
    countedBytes = 0;
    name = 0;
    uploaded = false;
    immutable = false;
}

HRESULT Texture::CopyFrom(const Texture& source) {
    if (source.format != format || source.levels.size() < levels.size() ||
        source.levels[0].width != levels[0].width || source.levels[0].height != levels[0].height)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::UpdateTexture",
                    "the textures differ in format or size");
    device->MakeCurrent();
    FinishBackgroundUpload();
    DeleteGlTexture();
    for (size_t k = 0; k < levels.size(); ++k) {
        levels[k].decoding.reset();
        levels[k].memory = source.levels[k].memory;
        levels[k].heldByGl = false;
    }
    Name();
    return D3D_OK;
}

// ---- Surface ----

Surface::Surface(Device* owner, Kind k, UINT w, UINT h, D3DFORMAT f, D3DPOOL p, Texture* t, UINT l)
    : Resource(owner), kind(k), width(w), height(h), format(f), pool(p), texture(t), level(l) {
    // Keeps the texture alive while the surface exists, as lock calls are passed on to it.
    if (texture)
        texture->AddRef();
    // Only this kind owns pixels: a texture level uses its texture's memory, and LockRect refuses
    // the back buffer.
    if (kind == Kind::OffscreenPlain) {
        FormatInfo info;
        LookUpFormat(format, &info);
        memory.resize(size_t(RowPitch(info, width)) * RowCount(info, height));
    }
}

Surface::~Surface() {
    if (texture)
        texture->Release();
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* d) {
    if (!d)
        return D3DERR_INVALIDCALL;
    const DWORD u = kind == Kind::BackBuffer ? D3DUSAGE_RENDERTARGET : texture ? texture->usage : 0;
    *d = {format, D3DRTYPE_SURFACE, u, pool, D3DMULTISAMPLE_NONE, 0, width, height};
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    const char* call = "IDirect3DSurface9::LockRect";
    if (kind == Kind::TextureLevel)
        return texture->LockRect(level, locked, rect, flags);
    if (kind == Kind::BackBuffer)
        return Fail(D3DERR_INVALIDCALL, call,
                    "the back buffer is not lockable; use GetRenderTargetData");
    if (!locked || this->locked)
        return Fail(D3DERR_INVALIDCALL, call, "null pointer or already locked");
    FormatInfo info;
    LookUpFormat(format, &info);
    size_t offset = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > LONG(width) ||
            rect->bottom > LONG(height))
            return Fail(D3DERR_INVALIDCALL, call, "rectangle outside the surface");
        offset = size_t(rect->top) * RowPitch(info, width) + size_t(rect->left) * info.bytesPerUnit;
    }
    this->locked = true;
    locked->Pitch = INT(RowPitch(info, width));
    locked->pBits = memory.data() + offset;
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    if (kind == Kind::TextureLevel)
        return texture->UnlockRect(level);
    if (!locked)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DSurface9::UnlockRect",
                    "the surface is not locked");
    locked = false;
    return D3D_OK;
}

// ---- Vertex declarations ----

VertexDeclaration::VertexDeclaration(Device* owner, std::vector<D3DVERTEXELEMENT9> e, DWORD f,
                                     bool owned)
    : elements(std::move(e)), fvf(f), device(owner), ownedByDevice(owned) {
    // A declaration the device owns takes no reference: the two would keep each other alive and
    // neither would be freed.
    if (!ownedByDevice)
        device->AddRef();
}

VertexDeclaration::~VertexDeclaration() {
    if (ownedByDevice)
        return;
    device->Forget(this);
    device->Release();
}

HRESULT VertexDeclaration::GetDevice(IDirect3DDevice9** out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = AddRefed(static_cast<IDirect3DDevice9*>(device));
    return D3D_OK;
}

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) {
    if (!count)
        return D3DERR_INVALIDCALL;
    *count = UINT(elements.size() + 1);
    // A null out asks for the size only. Otherwise the array must have room for the end marker
    // too, elements.size() + 1 entries; *count is not read as a limit.
    if (out) {
        std::copy(elements.begin(), elements.end(), out);
        out[elements.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
    }
    return D3D_OK;
}

// The first match wins. The pointer leads into elements and is valid as long as the declaration;
// null means the vertex has no such element.
const D3DVERTEXELEMENT9* VertexDeclaration::Find(uint32_t usage, uint32_t usageIndex) const {
    for (const D3DVERTEXELEMENT9& e : elements)
        if (e.Usage == usage && e.UsageIndex == usageIndex)
            return &e;
    return nullptr;
}

bool ElementsFromFvf(DWORD fvf, std::vector<D3DVERTEXELEMENT9>* out, UINT* stride) {
    // Elements follow the fixed order of FVF vertices, each add() moving offset on by its size.
    // Position, diffuse and one two-float texture set land at 0, 12 and 16 with a stride of 24. On
    // false, out may be partly filled and stride is not written.
    out->clear();
    WORD offset = 0;
    auto add = [&](BYTE type, BYTE usage, BYTE index, WORD size) {
        out->push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = WORD(offset + size);
    };
    // The position codes share bits, so they are compared as a masked whole: D3DFVF_XYZB1 contains
    // the bits of both XYZ and XYZRHW.
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
        break;
    case D3DFVF_XYZRHW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
        break;
    case D3DFVF_XYZW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0, 16);
        break;
    default:
        return false; // blended positions are not drawn by this layer
    }
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_PSIZE)
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (fvf & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold up to 15, but the format bits, two per set from bit 16, end after
    // eight sets; a ninth would shift by 32.
    if (sets > 8)
        return false;
    for (UINT i = 0; i < sets; ++i) {
        // D3DFVF_TEXTUREFORMAT2 is 0, so a set with no format bits has two floats. Set 1 is read
        // from bits 18 and 19.
        switch ((fvf >> (16 + 2 * i)) & 3) {
        case D3DFVF_TEXTUREFORMAT2:
            add(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, BYTE(i), 8);
            break;
        case D3DFVF_TEXTUREFORMAT1:
            add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD, BYTE(i), 4);
            break;
        case D3DFVF_TEXTUREFORMAT3:
            add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, BYTE(i), 12);
            break;
        default:
            add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, BYTE(i), 16);
            break;
        }
    }
    *stride = offset;
    return true;
}

// ---- Shaders ----

template <class I>
Shader<I>::Shader(Device* owner, const uint32_t* t, TranslatedShader tr)
    : tokens(t, t + tr.tokenCount), translated(std::move(tr)), id(owner->NextShaderId()),
      device(owner) {
    device->AddRef();
}

template <class I>
Shader<I>::~Shader() {
    device->Forget(this);
    device->MakeCurrent();
    if (glShader)
        glDeleteShader(glShader);
    for (const auto& variant : ownFilterShaders)
        glDeleteShader(variant.second);
    device->Release();
}

template <class I>
HRESULT Shader<I>::GetDevice(IDirect3DDevice9** out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = AddRefed(static_cast<IDirect3DDevice9*>(device));
    return D3D_OK;
}

template <class I>
HRESULT Shader<I>::GetFunction(void* data, UINT* size) {
    if (!size)
        return D3DERR_INVALIDCALL;
    const UINT bytes = UINT(tokens.size() * 4);
    // Null data asks for the size. A buffer that is too small fails without being written: 10
    // tokens need 40 bytes, and 39 are refused.
    if (data) {
        if (*size < bytes)
            return D3DERR_INVALIDCALL;
        std::memcpy(data, tokens.data(), bytes);
    }
    *size = bytes;
    return D3D_OK;
}

template class Shader<IDirect3DVertexShader9>;
template class Shader<IDirect3DPixelShader9>;

} // namespace d3d9gl
