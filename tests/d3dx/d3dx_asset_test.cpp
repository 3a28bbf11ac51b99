// The shipped meshes and pictures through our loaders, from the resources
// linked into this test as into the program, on the fake device: counts and
// layouts of both spheres, and the textures the scenes ask for.
#include <gtest/gtest.h>

#include <cmath>

#include "d3dx/d3dx.h"
#include "d3dx/dds_file.h"
#include "d3dx/jpeg_file.h"
#include "d3dx/parallel.h"
#include "tests/support/fake_direct3d.h"

#ifndef _WIN32
#include <cstdio>

#include <jpeglib.h>

#include "d3dx/linux/jpeg_strips.h"
#endif

namespace {

// Feeds resources linked into the test executable through the mesh, texture, JPEG, DDS and shader
// entry points and reads the results back from memory. Data enters either by resource id, with the
// loader finding it, or as bytes copied by ReadAsset for tests that decode, compare or damage them
// directly. Meshes and textures are created on a FakeDevice whose liveObjects count must return to
// zero once the test has released what it was given. The strip test also switches the thread count
// between runs and sets it back to 0 at its end.
constexpr double kPi = 3.14159265358979323846;

// The bytes of RCDATA resource `id` of this program.
std::vector<uint8_t> ReadAsset(int id) {
    // A null module means the running executable, and MAKEINTRESOURCEA packs the number into the
    // name pointer, so the lookup is by id and not by string.
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), RT_RCDATA);
    // A missing resource yields an empty vector, so the caller has to notice it: the strip test
    // asserts that the bytes are there before decoding.
    if (!found)
        return {};
    // The locked pointer refers to the resource data itself, which needs no freeing. Copying it
    // gives callers bytes of their own to keep or change.
    const uint8_t* data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
    return std::vector<uint8_t>(data, data + SizeofResource(nullptr, found));
}

TEST(AssetMeshes, BothSpheresLoadWithTheirCountsLayoutAndAdjacency) {
    struct Case {
        int id;
        // The radius scales the tolerance of the pole check, so the sphere of radius 100 is
        // allowed an error of 1e-4 and the unit sphere 1e-6.
        float radius;
        DWORD options;
    } cases[] = {{500, 100.0f, D3DXMESH_MANAGED}, {501, 1.0f, D3DXMESH_SYSTEMMEM}};
    for (const Case& c : cases) {
        FakeDevice device;
        LPD3DXMESH mesh = nullptr;
        LPD3DXBUFFER adjacency = nullptr, materials = nullptr;
        DWORD materialCount = 0;
        ASSERT_EQ(D3DXLoadMeshFromXResource(nullptr, MAKEINTRESOURCEA(c.id), RT_RCDATA, c.options,
                                            &device, &adjacency, &materials, nullptr,
                                            &materialCount, &mesh),
                  D3D_OK)
            << c.id;
        // 48384 is 3 * 16128, one vertex for each face corner, and still below 65536, so 16-bit
        // indices can reach every vertex.
        EXPECT_EQ(mesh->GetNumVertices(), 48384u);
        EXPECT_EQ(mesh->GetNumFaces(), 16128u);
        EXPECT_EQ(mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
        EXPECT_EQ(mesh->GetOptions(), c.options);
        EXPECT_EQ(materialCount, 1u);
        ASSERT_NE(materials, nullptr);
        // One DWORD for each edge of each face: 16128 * 3 * 4 = 193536 bytes. The scan for open
        // edges below relies on this size.
        ASSERT_EQ(adjacency->GetBufferSize(), 16128u * 3 * 4);

        // The format asserted above makes a vertex eight floats: position at 0, normal at 3,
        // texture coordinates at 6 and 7.
        const float* v = nullptr;
        ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, (void**)&v), D3D_OK);
        // First vertex: the north pole with (0, 0); last: the seam above the south pole.
        EXPECT_NEAR(v[1], c.radius, c.radius * 1e-6f);
        EXPECT_EQ(v[6], 0.0f);
        EXPECT_EQ(v[7], 0.0f);
        const float* last = v + 8 * (48384 - 1);
        EXPECT_FLOAT_EQ(last[6], 1.0f);
        EXPECT_FLOAT_EQ(last[7], 63.0f / 64.0f);
        mesh->UnlockVertexBuffer();

        // A closed sphere: every edge has a neighbour except, at most, the
        // seam's, whose two sides are separate vertices.
        const DWORD* faces = static_cast<const DWORD*>(adjacency->GetBufferPointer());
        // In Direct3D adjacency data 0xFFFFFFFF stands for an edge without a neighbour, so this
        // counts the open edges.
        int open = 0;
        for (size_t i = 0; i < 16128u * 3; ++i)
            open += faces[i] == 0xFFFFFFFFu;
        // The seam runs through 64 rows and each of its edges is seen from two sides, hence at
        // most 128. It is an upper bound, so a loader that joins the seam passes as well.
        EXPECT_LE(open, 2 * 64) << c.id;

        adjacency->Release();
        materials->Release();
        mesh->Release();
        // The device is made anew for each case, so an object left over here belongs to this
        // sphere's load.
        EXPECT_EQ(device.liveObjects, 0);
    }
}

TEST(AssetMeshes, PlanetTangentsAreUnitPerpendicularAndContinuousAcrossTheSeam) {
    // The planet's own steps: load in system memory, clone into the tangent
    // layout, compute tangents with wrapping.
    const D3DVERTEXELEMENT9 tangentVertex[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 32, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
        D3DDECL_END(),
    };
    FakeDevice device;
    LPD3DXMESH loaded = nullptr, clone = nullptr;
    // The adjacency, material, effect and count outputs are optional and are left out here; only
    // the mesh is needed.
    ASSERT_EQ(D3DXLoadMeshFromXResource(nullptr, MAKEINTRESOURCEA(501), RT_RCDATA,
                                        D3DXMESH_SYSTEMMEM, &device, nullptr, nullptr, nullptr,
                                        nullptr, &loaded),
              D3D_OK);
    // The loaded layout has no tangent element, so cloning has to come before the tangent
    // computation, which needs a place to write. The clone also moves from system memory to the
    // managed pool.
    ASSERT_EQ(loaded->CloneMesh(D3DXMESH_MANAGED, tangentVertex, &device, &clone), D3D_OK);
    // TRUE turns on wrapping, which lets triangles that cross from u = 1 to u = 0 be treated as
    // neighbours in texture space instead of spanning the whole picture backwards.
    ASSERT_EQ(D3DXComputeTangent(clone, 0, 0, 0, TRUE, nullptr), D3D_OK);
    const float* v = nullptr;
    clone->LockVertexBuffer(D3DLOCK_READONLY, (void**)&v);
    std::vector<const float*> seamStart, seamEnd; // u = 0 and u = 1, away from the poles
    for (size_t i = 0; i < 48384; ++i) {
        // The stride is 44 bytes or 11 floats: position at 0, normal at 3, texture coordinates at
        // 6, tangent at 8.
        const float* p = v + 11 * i;
        const float* t = p + 8;
        EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1.0f, 1e-5f);
        EXPECT_NEAR(t[0] * p[3] + t[1] * p[4] + t[2] * p[5], 0.0f, 1e-5f);
        // At the poles all longitudes meet, so there is no single direction along u to compare
        // with; only length and perpendicularity are checked there.
        if (p[7] > 0.0f && p[7] < 1.0f) {
            // Along +u, which runs with the longitude, is (-cos, 0, -sin).
            double phi = p[6] * 2 * kPi;
            // The dot product with the expected unit direction must exceed 0.999, an angle of
            // roughly 2.6 degrees. At u = 0.25, phi is pi / 2 and the expected tangent is (0, 0,
            // -1).
            EXPECT_GT(-std::cos(phi) * t[0] - std::sin(phi) * t[2], 0.999) << i;
            // Exact comparison is meant: only vertices lying on the seam itself may enter the two
            // lists, as the pairing below looks at nothing but height.
            if (p[6] == 0.0f)
                seamStart.push_back(p);
            if (p[6] == 1.0f)
                seamEnd.push_back(p);
        }
    }
    int matched = 0;
    for (const float* a : seamStart) {
        for (const float* b : seamEnd) {
            // Both lists lie on the same meridian, so equal height means the same point in space.
            // A point stored several times on each side is compared in every combination.
            if (std::fabs(a[1] - b[1]) > 1e-6f)
                continue;
            ++matched;
            for (int c = 8; c < 11; ++c)
                EXPECT_NEAR(a[c], b[c], 1e-5f);
        }
    }
    // With 63 rows between the poles this asks for more than 252 pairs, so the comparison cannot
    // pass by having matched little or nothing.
    EXPECT_GT(matched, 63 * 4);
    clone->UnlockVertexBuffer();
    loaded->Release();
    clone->Release();
}

#ifndef _WIN32
// The normal map carries restart markers, so the reader here cuts it into
// strips; the strips decode to exactly the pixels of one decoder, and a damaged
// file fails the same way either way.
TEST(AssetTextures, NormalMapStripsDecodeAsTheWholeFile) {
    const std::vector<uint8_t> file = ReadAsset(412);
    ASSERT_FALSE(file.empty());
    SetParallelThreads(1); // no strips: one decoder over the whole file
    Picture whole;
    std::string error;
    // This single-decoder picture is the reference for both the direct strip decode and the later
    // ReadJpeg with eight threads.
    ASSERT_TRUE(ReadJpeg(file.data(), file.size(), &whole, &error)) << error;

    SetParallelThreads(8);
    jpeg_decompress_struct header;
    jpeg_error_mgr errors;
    // libjpeg needs the error manager in place before the decompressor is created. The standard
    // one ends the process on a fatal error, so this header read is given only the undamaged file.
    header.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&header);
    // The memory source reads straight from the vector and makes no copy, so the file has to
    // outlive the decompressor.
    jpeg_mem_src(&header, file.data(), static_cast<unsigned long>(file.size()));
    ASSERT_EQ(jpeg_read_header(&header, TRUE), JPEG_HEADER_OK);
    // An interval of 0 would mean no restart markers, and then there would be no points at which
    // to cut the picture into strips.
    EXPECT_GT(header.restart_interval, 0u);
    Picture strips;
    // Called directly because the result of ReadJpeg alone would not show whether strips were
    // used.
    EXPECT_TRUE(DecodeJpegInStrips(header, file.data(), file.size(), &strips));
    jpeg_destroy_decompress(&header);
    ASSERT_EQ(strips.levels.size(), 1u);
    EXPECT_EQ(strips.width, whole.width);
    EXPECT_EQ(strips.height, whole.height);
    EXPECT_TRUE(strips.levels[0].bytes == whole.levels[0].bytes);
    Picture read;
    ASSERT_TRUE(ReadJpeg(file.data(), file.size(), &read, &error)) << error;
    EXPECT_TRUE(read.levels[0].bytes == whole.levels[0].bytes);

    // A marker of the fifth strip destroyed, and the file cut short.
    std::vector<uint8_t> damaged = file;
    size_t seen = 0;
    // The bytes FF D0 to FF D7 are the restart markers. The counter stands last in the condition,
    // so it advances only on a marker, and the bound on i + 1 keeps the second byte inside the
    // file.
    for (size_t i = 1000; i + 1 < damaged.size(); ++i)
        if (damaged[i] == 0xFF && damaged[i + 1] >= 0xD0 && damaged[i + 1] <= 0xD7 && ++seen == 5) {
            // FF 00 is how JPEG scan data spells an ordinary FF byte, so the marker disappears
            // into the data instead of leaving an unknown marker behind.
            damaged[i + 1] = 0x00;
            break;
        }
    const std::vector<uint8_t> cut(file.begin(), file.begin() + long(file.size() / 2));
    const std::vector<uint8_t>* bads[] = {&damaged, &cut};
    for (const std::vector<uint8_t>* bad : bads) {
        std::string oneError, severalError;
        Picture one, several;
        SetParallelThreads(1);
        const bool oneRead = ReadJpeg(bad->data(), bad->size(), &one, &oneError);
        SetParallelThreads(8);
        const bool severalRead = ReadJpeg(bad->data(), bad->size(), &several, &severalError);
        // Neither run is required to fail; what counts is that both thread settings agree on
        // success, on the error text and, if both succeed, on the pixels.
        EXPECT_EQ(oneRead, severalRead);
        EXPECT_EQ(oneError, severalError);
        if (oneRead && severalRead) {
            EXPECT_TRUE(one.levels[0].bytes == several.levels[0].bytes);
        }
    }
    // Keeps the 1 or 8 set above from carrying over into tests that run later in the same process.
    SetParallelThreads(0);
}
#endif

TEST(AssetTextures, PlanetAndSkyPicturesLoadAsTheScenesAskForThem) {
    // One device serves all cases, so the live-object check at the end covers every texture made
    // in this test.
    FakeDevice device;
    struct Case {
        int id;
        UINT width, height, levels;
        D3DFORMAT format;
        DWORD filter, mipFilter;
        // A full chain halves the larger side down to 1: 4096 takes 12 halvings, which gives 13
        // levels. A request for 1 level stays at 1.
        UINT expectLevels;
    } cases[] = {
        {410, 4096, 2048, 0, D3DFMT_DXT5, D3DX_FILTER_TRIANGLE, D3DX_FILTER_TRIANGLE, 13},
        {412, 4096, 2048, 0, D3DFMT_A8R8G8B8, D3DX_DEFAULT, D3DX_DEFAULT, 13},
        {400, 2048, 2048, 1, D3DFMT_DXT5, D3DX_FILTER_TRIANGLE, D3DX_FILTER_TRIANGLE, 1},
        {380, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_A8R8G8B8, D3DX_DEFAULT,
         D3DX_FILTER_TRIANGLE, 8},
        {361, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_A8R8G8B8, D3DX_DEFAULT,
         D3DX_FILTER_POINT, 10},
    };
    for (const Case& c : cases) {
        LPDIRECT3DTEXTURE9 texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromResourceExA(&device, nullptr, MAKEINTRESOURCEA(c.id),
                                                   c.width, c.height, c.levels, 0, c.format,
                                                   D3DPOOL_MANAGED, c.filter, c.mipFilter, 0,
                                                   nullptr, nullptr, &texture),
                  D3D_OK)
            << c.id;
        // The texture came from the FakeDevice, so it is a FakeTexture and its levels can be read
        // without locking.
        FakeTexture* fake = static_cast<FakeTexture*>(texture);
        ASSERT_EQ(fake->levels.size(), c.expectLevels) << c.id;
        EXPECT_EQ(fake->levels[0]->desc.Format, c.format);
        if (c.format == D3DFMT_A8R8G8B8) {
            // Grey bitmaps and JPEG pictures are opaque.
            const std::vector<uint8_t>& top = fake->levels[0]->bytes;
            int translucent = 0;
            // A8R8G8B8 lies in memory as blue, green, red, alpha, so alpha is every fourth byte
            // starting from 3.
            for (size_t i = 3; i < top.size(); i += 4)
                translucent += top[i] != 255;
            EXPECT_EQ(translucent, 0) << c.id;
        }
        texture->Release();
    }
    // The colour map's blocks are the file's own, level for level.
    std::vector<uint8_t> file = ReadAsset(410);
    Picture stored;
    std::string error;
    ASSERT_TRUE(ReadDds(file.data(), file.size(), &stored, &error)) << error;
    LPDIRECT3DTEXTURE9 texture = nullptr;
    // Size and format are those of the stored picture, so the blocks can go through untouched;
    // decoding and compressing them again would be likely to change bytes.
    D3DXCreateTextureFromFileInMemoryEx(&device, file.data(), UINT(file.size()), 4096, 2048, 0, 0,
                                        D3DFMT_DXT5, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                        D3DX_FILTER_TRIANGLE, 0, nullptr, nullptr, &texture);
    FakeTexture* fake = static_cast<FakeTexture*>(texture);
    for (size_t i = 0; i < 13; ++i)
        EXPECT_EQ(fake->levels[i]->bytes, stored.levels[i].bytes) << i;
    texture->Release();
    EXPECT_EQ(device.liveObjects, 0);
}

} // namespace

namespace {

TEST(AssetShaders, EntriesCompileFromResource420AndUnknownOnesReportWhy) {
    const char* entries[][2] = {{"VS_Main_Ultra", "vs.1.1"},
                                {"PS2_Main_Ultra", "ps.2.0"},
                                {"VS_Atmosphere", "vs.1.1"},
                                {"PS2_Atmosphere", "ps.2.0"}};
    for (auto& e : entries) {
        LPD3DXBUFFER code = nullptr, errors = nullptr;
        // Starts as a non-null dummy so that the null check after the call proves the function
        // wrote to it.
        LPD3DXCONSTANTTABLE table = reinterpret_cast<LPD3DXCONSTANTTABLE>(1);
        ASSERT_EQ(D3DXCompileShaderFromResourceA(nullptr, MAKEINTRESOURCEA(420), nullptr, nullptr,
                                                 e[0], e[1], 0, &code, &errors, &table),
                  D3D_OK)
            << e[0] << ": " << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        EXPECT_EQ(errors, nullptr);
        EXPECT_EQ(table, nullptr);
        ASSERT_NE(code, nullptr);
        // Shader code is a stream of DWORD tokens, so a remainder would mean a cut or padded
        // buffer and the last-token lookup would be off.
        EXPECT_EQ(code->GetBufferSize() % sizeof(DWORD), 0u);
        const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
        // 0x0000FFFF is the Direct3D end token, which closes every shader's token stream.
        EXPECT_EQ(tokens[code->GetBufferSize() / 4 - 1], 0x0000FFFFu);
        code->Release();
    }
    struct Failure {
        int resource;
        const char* entry;
        const char* message;
    } failures[] = {
        {420, "PS3_Main", "resource 420: error: entry point 'PS3_Main' not found"},
        {9999, "VS_Main_Ultra", "resource 9999: error: no such RCDATA resource"},
    };
    for (const Failure& f : failures) {
        // The dummy code pointer shows that a failing compile clears its output, while errors
        // starts as null and has to be filled.
        LPD3DXBUFFER code = reinterpret_cast<LPD3DXBUFFER>(1), errors = nullptr;
        // Failure HRESULTs are negative; the test accepts any of them and pins down the reason
        // through the message instead.
        EXPECT_LT(D3DXCompileShaderFromResourceA(nullptr, MAKEINTRESOURCEA(f.resource), nullptr,
                                                 nullptr, f.entry, "ps.2.0", 0, &code, &errors,
                                                 nullptr),
                  0);
        EXPECT_EQ(code, nullptr);
        // Asserted rather than expected, because the next line reads text through this pointer.
        ASSERT_NE(errors, nullptr);
        std::string text(static_cast<const char*>(errors->GetBufferPointer()));
        // A substring search leaves room for other text around the message.
        EXPECT_NE(text.find(f.message), std::string::npos) << text;
        errors->Release();
    }
}

} // namespace
