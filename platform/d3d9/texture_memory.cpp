// Texture copies on a software GL, and DXT decoding on several threads.
#include "platform/d3d9/texture_memory.h"

#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include <d3d9.h>

#include "platform/d3d9/formats.h"
#include "platform/d3d9/gl_api.h"
#include "platform/switches/switches.h"

namespace d3d9gl {

bool DropsTextureCopies() {
    static const bool drops = ChoiceSwitch("HALVANE_D3D9_TEXTURE_COPIES", {"drop", "keep"}) != 1;
    return drops;
}

bool ReadsBackExactly(uint32_t d3dFormat) {
    // X8R8G8B8 is stored without its fourth byte, R5G6B5 may be widened.
    return d3dFormat == D3DFMT_A8R8G8B8 || d3dFormat == D3DFMT_A8B8G8R8;
}

bool KeepsBlocksInGl(uint32_t levelCount) {
    // Unset: decoded, as the frame's cost comes first.
    static const int asked = ChoiceSwitch("HALVANE_D3D9_DXT", {"decode", "blocks", "single-level"});
    return asked == 1 || (asked == 2 && levelCount == 1);
}

bool GlGivesBackDxtBlocks() {
    // Equal end points with scattered indices: a GL that keeps only the
    // pixels would not encode them back into these bytes.
    const uint8_t block[16] = {0x80, 0x80, 0x1B, 0xE4, 0x93, 0x6C, 0xC9, 0x36,
                               0xE0, 0x7B, 0xE0, 0x7B, 0x1B, 0xE4, 0x93, 0x6C};
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 4, 4, 0,
                           sizeof block, block);
    GLint compressed = 0, bytes = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &bytes);
    uint8_t back[sizeof block] = {};
    const bool sized = glGetError() == GL_NO_ERROR && compressed && bytes == GLint(sizeof block);
    if (sized)
        glGetCompressedTexImage(GL_TEXTURE_2D, 0, back);
    glDeleteTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return sized && glGetError() == GL_NO_ERROR && !std::memcmp(back, block, sizeof block);
}

void ReturnFreeMemory() {
    malloc_trim(0);
}

void LowerLoadingPriority() {
    if (ChoiceSwitch("HALVANE_LOADING_PRIORITY", {"low", "normal"}) == 1)
        return;
    // Nice values are per thread on Linux; a failure leaves it as it was.
    const id_t thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(nice + 10, 19));
}

unsigned TextureThreads() {
    static const unsigned threads = [] {
        unsigned long long asked = 0;
        if (WholeSwitch("HALVANE_D3D9_TEXTURE_THREADS", 1, 1024, &asked))
            return unsigned(asked);
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            return unsigned(std::max(1, CPU_COUNT(&set)));
        return std::max(1u, std::thread::hardware_concurrency());
    }();
    return threads;
}

void DecompressBlocksInParallel(uint32_t d3dFormat, const uint8_t* blocks, uint32_t width,
                                uint32_t height, uint8_t* out, unsigned threads) {
    const uint32_t rows = (height + 3) / 4, blocksWide = (width + 3) / 4;
    // A band of fewer blocks is not worth a thread.
    const uint32_t kBlocksPerBand = 16384;
    const uint32_t rowsPerBand = std::max(1u, kBlocksPerBand / blocksWide);
    // A 2048x2048 level has 512 rows of 512 blocks, so 32 rows per band and at most 16 bands; a
    // 256x256 level gives 64 / 256 = 0, raised to one band.
    const uint32_t bands = std::max(1u, std::min<uint32_t>(threads, rows / rowsPerBand));
    if (bands == 1) {
        DecompressBlocks(d3dFormat, blocks, width, height, out);
        return;
    }
    auto band = [=](uint32_t k) {
        // Neighbouring bands share the same rounded boundary, so no row is missed or decoded
        // twice: 10 rows in 3 bands split as 0-3, 3-6 and 6-10.
        DecompressBlockRows(d3dFormat, blocks, width, height, rows * k / bands,
                            rows * (k + 1) / bands, out);
    };
    std::vector<std::thread> helpers;
    for (uint32_t k = 1; k < bands; ++k)
        helpers.emplace_back(band, k);
    // The caller decodes band 0 itself, so only bands - 1 threads are started.
    band(0);
    for (std::thread& helper : helpers)
        helper.join();
}

// mmap refuses a length of zero, hence at least one byte.
PageBuffer::PageBuffer(size_t n) : size(std::max<size_t>(n, 1)) {
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    bytes = static_cast<uint8_t*>(pages);
}

PageBuffer::~PageBuffer() {
    munmap(bytes, size);
}

BackgroundDecode::BackgroundDecode(uint32_t d3dFormat, const uint8_t* blocks, uint32_t width,
                                   uint32_t height, unsigned threads) {
    // The pages are touched first by the worker, so the caller pays none of it.
    worker = std::thread([=] {
        LowerLoadingPriority();
        pixels = std::make_unique<PageBuffer>(size_t(width) * height * 4);
        DecompressBlocksInParallel(d3dFormat, blocks, width, height, pixels->data(), threads);
    });
}

BackgroundDecode::~BackgroundDecode() {
    // Pixels() may have joined already, and a second join would throw; destroying a thread still
    // joinable would end the program.
    if (worker.joinable())
        worker.join();
}

const uint8_t* BackgroundDecode::Pixels() {
    if (worker.joinable())
        worker.join();
    return pixels->data();
}

} // namespace d3d9gl
