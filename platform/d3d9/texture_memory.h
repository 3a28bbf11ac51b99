// How texture levels are held on a GL that rasterises on the CPU, where the
// GL's own copy of a texture already sits in system memory.
//
// - One restorable copy. Once the GL holds every level of a managed texture in
//   a format it gives back byte for byte (A8R8G8B8, A8B8G8R8), the layer lets
//   its own copy of the levels go. LockRect of such a level first reads it
//   back from the GL (glGetTexImage), and EvictManagedResources reads every
//   level back before the GL copy is deleted, so the contents stay as Direct3D
//   promises for the managed pool. Default-pool textures that cannot be locked
//   keep no copy either once the GL has them.
// - DXT textures, held one of two ways (KeepsBlocksInGl). Decoded: the GL
//   holds RGBA8 pixels, four times the blocks' size, and samples them at full
//   speed; the layer keeps the blocks, the only copy that can be given back.
//   Kept as blocks: the GL holds the blocks themselves and decodes them as it
//   samples (llvmpipe then samples them more slowly), gives them back byte for
//   byte (glGetCompressedTexImage), and the layer lets its copy go as above.
//   Only a GL that keeps blocks as they are is given them so.
// - DXT levels are decoded for the GL on several threads, a band of block rows
//   each. A level written before the texture's first use starts decoding at
//   once, on a thread of its own (BackgroundDecode), while the program goes on
//   loading. The upload at the first draw waits for that level's decoding;
//   LockRect of the level waits and drops it (the program may change the
//   blocks); so does releasing the texture. Every later call sees the texture
//   as written.
// - Loading leaves freed memory behind: the layer's copies let go, the
//   decoded levels, the GL's own upload buffers, spread over the arenas of
//   every thread that allocated them. The allocator keeps such memory for
//   later use; the first Present after textures were made hands it back to
//   the system (ReturnFreeMemory), once, instead of holding it for the run.
//
// - The background decoding and the uploading thread (upload_thread.h) run
//   below the program's priority (LowerLoadingPriority): the program is
//   still loading while they work, and its own thread, the GL's drawing and
//   the loading screen's frames, which show now, go first; a call that waits
//   for their work leaves the processor to them.
//
// On a hardware GL none of this applies: the layer keeps its copy and uploads
// compressed levels as they are.
//
// For tests: HALVANE_D3D9_TEXTURE_COPIES=keep keeps the layer's copy of every
// level; HALVANE_D3D9_TEXTURE_THREADS=n decodes on at most n threads (1: on
// the calling thread alone, at the upload, nothing in the background);
// HALVANE_D3D9_DXT=decode decodes every DXT texture for the GL, =blocks keeps
// every one as blocks, =single-level keeps those of one level (no mip maps)
// as blocks. HALVANE_LOADING_PRIORITY=normal keeps the background threads at
// the program's priority.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace d3d9gl {

// False when HALVANE_D3D9_TEXTURE_COPIES=keep asks the layer to keep its copies.
bool DropsTextureCopies();

// Whether the GL gives levels of this format back exactly as they were written.
bool ReadsBackExactly(uint32_t d3dFormat);

// Whether a software GL is to hold a DXT texture of `levelCount` levels as
// its blocks rather than decoded (see above).
bool KeepsBlocksInGl(uint32_t levelCount);

// Whether the current GL context stores DXT blocks as they are and gives them
// back byte for byte. A GL that decodes them at upload (Mesa 25's llvmpipe)
// would give back blocks of its own encoding, and saves nothing by them.
bool GlGivesBackDxtBlocks();

// Hands the allocator's free memory, in every thread's arena, back to the system.
void ReturnFreeMemory();

// Puts the calling thread, and the threads it starts from now on, 10 nice
// steps below its priority (see above); nothing without privilege can raise
// it again, so only threads that do nothing but background work call it.
void LowerLoadingPriority();

// Threads for decoding: the processors this process may run on, or
// HALVANE_D3D9_TEXTURE_THREADS when it is set.
unsigned TextureThreads();

// DecompressBlocks on up to `threads` threads; the same bytes as one thread.
void DecompressBlocksInParallel(uint32_t d3dFormat, const uint8_t* blocks, uint32_t width,
                                uint32_t height, uint8_t* out, unsigned threads);

// The allocator of a texture level's bytes: calloc's memory, whose large
// blocks come from the system as untouched zero pages, so that a new level
// starts zero without a pass that writes it (for a 4096 x 2048 chain that
// pass took a sixth of the loading's time). Elements are left as the memory
// has them: a vector of it starts zero when it grows from empty, as levels do.
template <typename T>
struct ZeroPageAllocator {
    using value_type = T;
    ZeroPageAllocator() = default;
    template <typename U>
    ZeroPageAllocator(const ZeroPageAllocator<U>&) {}
    T* allocate(size_t n) {
        void* memory = std::calloc(n, sizeof(T));
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) { std::free(memory); }
    template <typename U>
    void construct(U* at) {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* at, Arguments&&... arguments) {
        ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
    }
    template <typename U>
    bool operator==(const ZeroPageAllocator<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const ZeroPageAllocator<U>&) const {
        return false;
    }
};
using LevelMemory = std::vector<uint8_t, ZeroPageAllocator<uint8_t>>;

// Memory for a decoded level that goes back to the system when it is freed,
// whatever the allocator's thresholds.
class PageBuffer {
public:
    explicit PageBuffer(size_t bytes);
    ~PageBuffer();
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    uint8_t* data() const { return bytes; }

private:
    uint8_t* bytes;
    size_t size;
};

// One level's blocks decoded on another thread. The blocks must stay as they
// are until Pixels() returns or the object is gone.
class BackgroundDecode {
public:
    BackgroundDecode(uint32_t d3dFormat, const uint8_t* blocks, uint32_t width, uint32_t height,
                     unsigned threads);
    ~BackgroundDecode(); // waits for the decoding
    BackgroundDecode(const BackgroundDecode&) = delete;
    BackgroundDecode& operator=(const BackgroundDecode&) = delete;
    // Waits for the decoding; the RGBA8 pixels of the level.
    const uint8_t* Pixels();

private:
    std::unique_ptr<PageBuffer> pixels;
    std::thread worker;
};

} // namespace d3d9gl
