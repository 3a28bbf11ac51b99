// Textures: uploads of A8R8G8B8 and DXT5, filters, address modes, mip chains,
// LOD bias, the rules of the pools, and the contents of managed textures when
// the GL's copy is the only one.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>

#include "tests/d3d9/d3d9_fixture.h"

// After GoogleTest: the GL headers bring X11's None macro.
#include "platform/d3d9/formats.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/d3d9/texture_memory.h"

namespace {

class TextureTest : public D3D9Test {
protected:
    // Draws the whole screen with stage 0 showing the texture alone.
    void DrawTextured(IDirect3DTexture9* texture, float uMax = 1, float vMax = 1) {
        PlainStates();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        DrawQuad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFF, 0, 0, uMax, vMax);
    }
};

// Quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
uint32_t Quadrants(UINT, UINT x, UINT y) {
    static const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    return colours[(y >= 1 ? 2 : 0) + (x >= 1 ? 1 : 0)];
}

TEST_F(TextureTest, A8R8G8B8TexelsKeepTheirPlaceAndColour) {
    IDirect3DTexture9* texture = MakeTexture(2, 2, 1, D3DPOOL_MANAGED, Quadrants);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    DrawTextured(texture);
    // v = 0 is the first row in memory, at the top of the quad.
    EXPECT_EQ(PixelAt(8, 8), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(56, 8), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(8, 56), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(56, 56), 0xFFFFFFFFu);
    texture->Release();
}

TEST_F(TextureTest, LinearFilteringBlendsNeighbours) {
    IDirect3DTexture9* texture = MakeTexture(2, 2, 1, D3DPOOL_MANAGED, Quadrants);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    DrawTextured(texture);
    // At the centre all four texels weigh about the same.
    EXPECT_TRUE(ColourNear(PixelAt(32, 32), 0x808080, 12));
    // Near a corner, clamped, the corner texel dominates.
    EXPECT_TRUE(ColourNear(PixelAt(1, 1), 0xFF0000, 8));
    texture->Release();
}

// Direct3D 9 samples pixels at whole screen coordinates: a texture drawn one
// texel per pixel with linear filtering falls halfway between neighbouring
// texels, so alternating black and white columns come out grey.
TEST_F(TextureTest, PixelCentresSitOnTexelEdges) {
    IDirect3DTexture9* texture = MakeTexture(64, 1, 1, D3DPOOL_MANAGED, [](UINT, UINT x, UINT) {
        return x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    });
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    DrawTextured(texture);
    for (int x : {10, 11, 40, 41})
        EXPECT_TRUE(ColourNear(PixelAt(x, 20), 0x808080, 6)) << "column " << x;
    // With point sampling each pixel takes one texel: the columns stay sharp.
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    DrawTextured(texture);
    EXPECT_NE(PixelAt(10, 20), PixelAt(11, 20));
    texture->Release();
}

TEST_F(TextureTest, AddressModesWrapOrClamp) {
    IDirect3DTexture9* texture = MakeTexture(2, 2, 1, D3DPOOL_MANAGED, Quadrants);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    // u runs 0..2 across the screen.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    DrawTextured(texture, 2, 1);
    EXPECT_EQ(PixelAt(40, 8), 0xFFFF0000u); // u = 1.25 wraps to 0.25: red again
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    DrawTextured(texture, 2, 1);
    EXPECT_EQ(PixelAt(40, 8), 0xFF00FF00u); // clamped to the last column: green
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    DrawTextured(texture, 2, 1);
    EXPECT_EQ(PixelAt(40, 8), 0xFF00FF00u); // mirrored: 1.25 reads 0.75
    EXPECT_EQ(PixelAt(56, 8), 0xFFFF0000u); // and 1.75 reads 0.25
    texture->Release();
}

// One solid colour per level, so the picture tells which level was sampled.
uint32_t LevelColour(UINT level, UINT, UINT) {
    static const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                                       0xFF00FFFF, 0xFFFF00FF, 0xFF808080};
    return colours[level % 7];
}

DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

struct LodCase {
    float bias;
    float repeat; // texture repeats across the 64-pixel screen
    uint32_t expected;
};

class MipTest : public TextureTest, public ::testing::WithParamInterface<LodCase> {};

TEST_P(MipTest, LevelFollowsScaleAndBias) {
    IDirect3DTexture9* texture = MakeTexture(64, 64, 0, D3DPOOL_MANAGED, LevelColour);
    ASSERT_EQ(texture->GetLevelCount(), 7u); // 64 .. 1: a full chain
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, FloatBits(GetParam().bias));
    DrawTextured(texture, GetParam().repeat, GetParam().repeat);
    EXPECT_EQ(PixelAt(20, 20), GetParam().expected);
    texture->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Levels, MipTest,
    ::testing::Values(LodCase{0, 1, 0xFFFF0000},          // 1:1 reads level 0
                      LodCase{0, 4, 0xFF0000FF},          // 4:1 reads level 2
                      LodCase{-1, 4, 0xFF00FF00},         // a bias of -1 sharpens to level 1
                      LodCase{1, 1, 0xFF00FF00},          // a bias of +1 blurs to level 1
                      LodCase{-0.7999f, 4, 0xFF00FF00})); // the planet's bias

TEST_F(TextureTest, Dxt5UploadDrawsTheDecodedBlocks) {
    // An 8 x 8 texture of four blocks: each block two colour end points and alpha end points.
    uint8_t blocks[4][16];
    const uint16_t ends[4][2] = {
        {0xF800, 0x001F}, {0x07E0, 0xF800}, {0xFFFF, 0x0000}, {0x001F, 0x07E0}};
    for (int b = 0; b < 4; ++b) {
        uint8_t* k = blocks[b];
        k[0] = 255;
        k[1] = 0; // alpha end points 255 and 0, eight steps
        for (int i = 2; i < 8; ++i)
            k[i] = uint8_t(0x49 * (b + 1)); // some alpha indices
        k[8] = uint8_t(ends[b][0]);
        k[9] = uint8_t(ends[b][0] >> 8);
        k[10] = uint8_t(ends[b][1]);
        k[11] = uint8_t(ends[b][1] >> 8);
        k[12] = 0x00; // first row: colour 0
        k[13] = 0x55; // second row: colour 1
        k[14] = 0xAA; // third row: 2/3 + 1/3 mix
        k[15] = 0xFF; // fourth row: 1/3 + 2/3 mix
    }
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 32); // two blocks of 16 bytes a row of blocks
    for (int row = 0; row < 2; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch, blocks[row * 2], 32);
    texture->UnlockRect(0);

    std::vector<uint8_t> decoded(8 * 8 * 4);
    d3d9gl::DecompressBlocks(D3DFMT_DXT5, &blocks[0][0], 8, 8, decoded.data());
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    DrawTextured(texture);
    std::vector<uint32_t> pixels = ReadBack();
    for (int ty = 0; ty < 8; ++ty) {
        for (int tx = 0; tx < 8; ++tx) {
            const uint8_t* d = &decoded[size_t(ty * 8 + tx) * 4];
            const uint32_t expected =
                0xFF000000u | uint32_t(d[0]) << 16 | uint32_t(d[1]) << 8 | d[2];
            EXPECT_TRUE(ColourNear(pixels[size_t(ty * 8 + 4) * kWidth + tx * 8 + 4], expected, 3))
                << tx << "," << ty;
        }
    }
    texture->Release();
}

TEST(Dxt5Decoder, DecodesEndPointsAndAlphaSteps) {
    uint8_t block[16] = {200,  100,  0,    0,    0,    0,    0,    0,
                         0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
    block[2] = 0x08; // texel 0 alpha index 0, texel 1 index 1, texel 2 index 0 ...
    uint8_t out[16 * 4];
    d3d9gl::DecompressBlocks(D3DFMT_DXT5, block, 4, 4, out);
    // Row 0 colour 0 (red), row 1 colour 1 (blue), row 2 two thirds red.
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[4 * 4 + 0], 0);
    EXPECT_EQ(out[4 * 4 + 2], 255);
    EXPECT_EQ(out[8 * 4 + 0], 170);
    EXPECT_EQ(out[8 * 4 + 2], 85);
    EXPECT_EQ(out[3], 200); // alpha index 0
    EXPECT_EQ(out[7], 100); // alpha index 1
    // Index 2 of eight steps: (6 * 200 + 1 * 100) / 7.
    block[2] = 0x02;
    d3d9gl::DecompressBlocks(D3DFMT_DXT5, block, 4, 4, out);
    EXPECT_EQ(out[3], (6 * 200 + 100) / 7);
}

TEST_F(TextureTest, PoolsDecideWhatMayBeLockedAndDrawn) {
    IDirect3DTexture9* fixed = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &fixed, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(fixed->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL); // not dynamic
    // A system-memory texture is filled by the CPU and copied over with UpdateTexture.
    IDirect3DTexture9* staging =
        MakeTexture(4, 4, 1, D3DPOOL_SYSTEMMEM, [](UINT, UINT, UINT) { return 0xFF336699u; });
    EXPECT_EQ(device->SetTexture(0, staging), D3DERR_INVALIDCALL); // cannot be drawn from
    EXPECT_EQ(device->UpdateTexture(staging, fixed), D3D_OK);
    DrawTextured(fixed);
    EXPECT_EQ(PixelAt(32, 32), 0xFF336699u);
    staging->Release();
    fixed->Release();
}

TEST_F(TextureTest, ManagedTexturesComeBackAfterEviction) {
    IDirect3DTexture9* texture =
        MakeTexture(4, 4, 1, D3DPOOL_MANAGED, [](UINT, UINT, UINT) { return 0xFF996633u; });
    DrawTextured(texture);
    const UINT before = device->GetAvailableTextureMem();
    EXPECT_EQ(device->EvictManagedResources(), D3D_OK);
    EXPECT_GE(device->GetAvailableTextureMem(), before);
    DrawTextured(texture);
    EXPECT_EQ(PixelAt(32, 32), 0xFF996633u);
    texture->Release();
}

// What happens to a managed texture between writing it and reading it again.
enum class Between { Drawing, Reset, Eviction, LostAndReset, RewriteAfterDrawing };

struct ManagedCase {
    D3DFORMAT format;
    Between between;
};

class ManagedContentsTest : public TextureTest, public ::testing::WithParamInterface<ManagedCase> {
protected:
    // Bytes of every level, different in every byte (the fourth too), from `seed`.
    static std::vector<std::vector<uint8_t>> Pattern(const std::vector<size_t>& sizes,
                                                     unsigned seed) {
        std::mt19937 random(seed);
        std::vector<std::vector<uint8_t>> levels;
        for (size_t size : sizes) {
            std::vector<uint8_t> bytes(size);
            for (uint8_t& b : bytes)
                b = uint8_t(random());
            levels.push_back(bytes);
        }
        return levels;
    }
    // Writes (or, with `check`, compares) every level through LockRect.
    void Levels(IDirect3DTexture9* texture, std::vector<std::vector<uint8_t>>& bytes, bool check,
                const char* when) {
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            D3DLOCKED_RECT locked;
            ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
            uint8_t* memory = static_cast<uint8_t*>(locked.pBits);
            const size_t size = bytes[level].size();
            if (check)
                EXPECT_EQ(0, std::memcmp(memory, bytes[level].data(), size))
                    << "level " << level << " " << when;
            else
                std::memcpy(memory, bytes[level].data(), size);
            texture->UnlockRect(level);
        }
    }
};

// A managed texture reads back what was written, and draws it, whatever the
// layer keeps of it on this GL: after drawing, a reset, an eviction, a lost
// device, and after a level is written again once the GL has it.
TEST_P(ManagedContentsTest, LevelsReadBackAsWrittenAndDraw) {
    const ManagedCase c = GetParam();
    const UINT size = 16;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(size, size, 3, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    d3d9gl::FormatInfo info;
    ASSERT_TRUE(d3d9gl::LookUpFormat(c.format, &info));
    std::vector<size_t> sizes;
    for (UINT level = 0, s = size; level < 3; ++level, s /= 2)
        sizes.push_back(size_t(d3d9gl::RowPitch(info, s)) * d3d9gl::RowCount(info, s));
    std::vector<std::vector<uint8_t>> bytes = Pattern(sizes, 7);
    Levels(texture, bytes, false, "");
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    DrawTextured(texture); // the GL has it now
    const std::vector<uint32_t> drawn = ReadBack();

    D3DPRESENT_PARAMETERS p = Parameters(D3DMULTISAMPLE_NONE);
    switch (c.between) {
    case Between::Drawing:
        break;
    case Between::Reset:
        ASSERT_EQ(device->Reset(&p), D3D_OK);
        break;
    case Between::Eviction:
        ASSERT_EQ(device->EvictManagedResources(), D3D_OK);
        break;
    case Between::LostAndReset:
        HalvaneD3D9ForceDeviceState(D3DERR_DEVICELOST);
        EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
        HalvaneD3D9ForceDeviceState(D3DERR_DEVICENOTRESET);
        ASSERT_EQ(device->Reset(&p), D3D_OK);
        break;
    case Between::RewriteAfterDrawing: {
        std::vector<std::vector<uint8_t>> again = Pattern(sizes, 8);
        Levels(texture, again, false, "");
        bytes = again;
        break;
    }
    }
    Levels(texture, bytes, true, "when read again");
    Levels(texture, bytes, true, "after a second lock"); // the unlock kept them too
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    DrawTextured(texture);
    if (c.between != Between::RewriteAfterDrawing)
        EXPECT_EQ(ReadBack(), drawn) << "the GL copy changed";
    else
        EXPECT_NE(ReadBack(), drawn) << "the rewritten level was not uploaded";
    texture->Release();
}

INSTANTIATE_TEST_SUITE_P(
    FormatsAndEvents, ManagedContentsTest,
    ::testing::Values(ManagedCase{D3DFMT_A8R8G8B8, Between::Drawing},
                      ManagedCase{D3DFMT_A8R8G8B8, Between::Reset},
                      ManagedCase{D3DFMT_A8R8G8B8, Between::Eviction},
                      ManagedCase{D3DFMT_A8R8G8B8, Between::LostAndReset},
                      ManagedCase{D3DFMT_A8R8G8B8, Between::RewriteAfterDrawing},
                      ManagedCase{D3DFMT_X8R8G8B8, Between::Eviction},
                      ManagedCase{D3DFMT_X8R8G8B8, Between::RewriteAfterDrawing},
                      ManagedCase{D3DFMT_DXT5, Between::Eviction},
                      ManagedCase{D3DFMT_DXT5, Between::LostAndReset},
                      ManagedCase{D3DFMT_DXT5, Between::RewriteAfterDrawing}));

// A managed texture written whole goes into the GL on the layer's uploading
// thread; calls made before its first draw still see it as written: a lock
// right after the writing, a second writing, releasing it with its upload
// under way, and the draw that follows.
TEST_F(TextureTest, ManagedTexturesUsedBeforeTheirUploadEnds) {
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_DXT5}) {
        SCOPED_TRACE(format == D3DFMT_DXT5 ? "DXT5" : "A8R8G8B8");
        IDirect3DTexture9* released = nullptr;
        ASSERT_EQ(device->CreateTexture(64, 64, 7, 0, format, D3DPOOL_MANAGED, &released, nullptr),
                  D3D_OK);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(64, 64, 7, 0, format, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        d3d9gl::FormatInfo info;
        ASSERT_TRUE(d3d9gl::LookUpFormat(format, &info));
        std::vector<std::vector<uint8_t>> written;
        for (UINT level = 0, size = 64; level < 7; ++level, size = std::max(1u, size / 2)) {
            std::vector<uint8_t> bytes(size_t(d3d9gl::RowPitch(info, size)) *
                                       d3d9gl::RowCount(info, size));
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = uint8_t(i * 7 + level);
            const uint32_t colour = 0xFF102030u + level * 0x00010101u;
            if (format == D3DFMT_A8R8G8B8)
                for (size_t i = 0; i < bytes.size() / 4; ++i)
                    std::memcpy(&bytes[i * 4], &colour, 4);
            written.push_back(bytes);
            for (IDirect3DTexture9* t : {released, texture}) {
                D3DLOCKED_RECT locked;
                ASSERT_EQ(t->LockRect(level, &locked, nullptr, 0), D3D_OK);
                std::memcpy(locked.pBits, bytes.data(), bytes.size());
                t->UnlockRect(level);
            }
        }
        released->Release(); // its upload may still be under way
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(0, std::memcmp(locked.pBits, written[0].data(), written[0].size()));
        texture->UnlockRect(0);
        ASSERT_EQ(texture->LockRect(6, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(0, std::memcmp(locked.pBits, written[6].data(), written[6].size()));
        texture->UnlockRect(6);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        DrawTextured(texture);
        if (format == D3DFMT_A8R8G8B8) {
            EXPECT_EQ(PixelAt(32, 32), 0xFF102030u);
        }
        texture->Release();
    }
}

int NiceOfThisThread() {
    return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
}

// The decoding and uploading threads drop their priority for themselves and
// the threads they start; the thread that made and drew the textures (the
// program's) keeps its own.
TEST_F(TextureTest, BackgroundWorkRunsBelowTheProgramsThread) {
    const int program = NiceOfThisThread();
    int lowered = -100, started = -100;
    std::thread([&] {
        d3d9gl::LowerLoadingPriority();
        lowered = NiceOfThisThread();
        std::thread([&] { started = NiceOfThisThread(); }).join();
    }).join();
    EXPECT_EQ(lowered, std::min(program + 10, 19));
    EXPECT_EQ(started, lowered);

    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_DXT5}) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(256, 256, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        std::memset(locked.pBits, 0x5A, format == D3DFMT_DXT5 ? 256 * 256 : 256 * 256 * 4);
        texture->UnlockRect(0); // decoded and uploaded on threads of the layer
        DrawTextured(texture);
        texture->Release();
    }
    EXPECT_EQ(NiceOfThisThread(), program);
}

// A new texture's levels start zero, also where the memory of a texture just
// freed, written all over, is taken again (small levels from the heap, large
// ones from the system).
TEST_F(TextureTest, NewLevelsStartZeroAfterFreedOnesWereWritten) {
    for (UINT size : {4u, 16u, 1024u}) {
        SCOPED_TRACE(size);
        for (int round = 0; round < 2; ++round) {
            IDirect3DTexture9* texture = nullptr;
            ASSERT_EQ(device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                            &texture, nullptr),
                      D3D_OK);
            D3DLOCKED_RECT locked;
            ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
            const uint8_t* bytes = static_cast<const uint8_t*>(locked.pBits);
            size_t nonZero = 0;
            for (size_t i = 0; i < size_t(size) * size * 4; ++i)
                nonZero += bytes[i] != 0;
            EXPECT_EQ(nonZero, 0u) << "round " << round;
            std::memset(locked.pBits, 0xA5, size_t(size) * size * 4);
            texture->UnlockRect(0);
            texture->Release();
        }
    }
}

// A rectangle lock of a level the GL alone holds reads and writes the right texels.
TEST_F(TextureTest, RectangleLockAfterUploadReachesTheRightTexels) {
    IDirect3DTexture9* texture = MakeTexture(
        8, 8, 1, D3DPOOL_MANAGED, [](UINT, UINT x, UINT y) { return 0xFF000000u | (y << 8) | x; });
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    DrawTextured(texture);
    const RECT rect = {2, 3, 6, 5};
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, &rect, 0), D3D_OK);
    uint32_t* first = static_cast<uint32_t*>(locked.pBits);
    EXPECT_EQ(first[0], 0xFF000302u); // texel (2, 3)
    first[1] = 0xFFFF00FFu;           // texel (3, 3)
    texture->UnlockRect(0);
    DrawTextured(texture);
    EXPECT_EQ(PixelAt(3 * 8 + 4, 3 * 8 + 4), 0xFFFF00FFu);
    EXPECT_EQ(PixelAt(2 * 8 + 4, 3 * 8 + 4), 0xFF000302u);
    texture->Release();
}

// DXT levels decoded in bands on several threads come out byte for byte as on one.
TEST(Dxt5Decoder, BandsOnSeveralThreadsDecodeAsOneThread) {
    struct Size {
        uint32_t width, height;
    } sizes[] = {{1, 1}, {6, 10}, {64, 260}, {1024, 516}, {4096, 2048}};
    std::mt19937 random(49);
    for (uint32_t format : {uint32_t(D3DFMT_DXT5), uint32_t(D3DFMT_DXT1)}) {
        for (const Size& s : sizes) {
            const size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
            std::vector<uint8_t> blocks(size_t((s.width + 3) / 4) * ((s.height + 3) / 4) *
                                        blockBytes);
            for (uint8_t& b : blocks)
                b = uint8_t(random());
            const size_t pixels = size_t(s.width) * s.height * 4;
            std::vector<uint8_t> one(pixels), several(pixels, 0xCD);
            d3d9gl::DecompressBlocks(format, blocks.data(), s.width, s.height, one.data());
            for (unsigned threads : {2u, 3u, 15u}) {
                std::fill(several.begin(), several.end(), 0xCD);
                d3d9gl::DecompressBlocksInParallel(format, blocks.data(), s.width, s.height,
                                                   several.data(), threads);
                EXPECT_EQ(one, several) << s.width << " x " << s.height << " on " << threads;
            }
        }
    }
}

TEST_F(TextureTest, CreationRefusesWhatCannotExist) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(
        device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A4L4, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(1 << 20, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                    nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    // Asking for more levels than the chain has gives the full chain.
    ASSERT_EQ(
        device->CreateTexture(16, 4, 9, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 5u);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(4, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    EXPECT_EQ(texture->GetLevelDesc(5, &desc), D3DERR_INVALIDCALL);
    texture->Release();
}

} // namespace
