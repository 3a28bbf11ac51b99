// The D3DX calls on a recording fake device: which textures and buffers they
// create, what they write into them, and how a mesh draws itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "d3dx/d3dx.h"
#include "d3dx/results.h"
#include "tests/d3dx/sphere_fixture.h"
#include "tests/support/fake_direct3d.h"

namespace {

// An 8-bit grey, bottom-up BMP file of width x height whose pixel (x, y) is
// the grey x * 16 + y.
std::vector<uint8_t> GreyBmp(int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives a stride of 8, and a width
    // of 8 stays 8.
    int stride = (width + 3) & ~3;
    // File header, info header and a palette of 256 four-byte entries come to 1078 bytes before
    // the first pixel.
    uint32_t pixelOffset = 14 + 40 + 256 * 4;
    uint32_t fileSize = pixelOffset + uint32_t(stride * height);
    // The zero fill also supplies what is not written below, such as the compression field, where
    // 0 means uncompressed, and the row padding.
    std::vector<uint8_t> f(fileSize, 0);
    // Copying bytes avoids misaligned writes, since fields such as the one at offset 2 are not on
    // a 4-byte boundary. BMP fields are little-endian, so this relies on a little-endian host.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); };
    f[0] = 'B', f[1] = 'M';
    put32(2, fileSize);
    put32(10, pixelOffset);
    put32(14, 40);
    put32(18, uint32_t(width));
    // A positive height is what marks the rows as stored bottom-up.
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, 8);
    put32(46, 256);
    // The palette begins at 54 and maps each index to the same grey. The fourth byte of each entry
    // stays 0, so a loader that took it for alpha would produce a transparent picture.
    for (int i = 0; i < 256; ++i)
        f[54 + 4 * i] = f[55 + 4 * i] = f[56 + 4 * i] = uint8_t(i);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Row 0 goes last: with height 8 and stride 8 it starts 56 bytes into the pixels.
            // Values are unique and fit a byte up to 16 x 16, where the last one is 15 * 16 + 15 =
            // 255.
            f[pixelOffset + size_t((height - 1 - y) * stride + x)] = uint8_t(x * 16 + y);
        }
    }
    return f;
}

FakeTexture* AsFake(LPDIRECT3DTEXTURE9 texture) {
    return static_cast<FakeTexture*>(texture);
}

HRESULT Load(FakeDevice& device, const std::vector<uint8_t>& file, UINT size, UINT levels,
             D3DFORMAT format, D3DPOOL pool, LPDIRECT3DTEXTURE9* texture,
             D3DXIMAGE_INFO* info = nullptr) {
    // One size serves for both width and height. Usage and colour key are 0, so nothing in the
    // picture is keyed to transparent.
    return D3DXCreateTextureFromFileInMemoryEx(&device, file.data(), UINT(file.size()), size, size,
                                               levels, 0, format, pool, D3DX_DEFAULT, D3DX_DEFAULT,
                                               0, info, nullptr, texture);
}

TEST(TextureLoader, GreyBitmapBecomesAnOpaqueTextureWithItsChain) {
    FakeDevice device;
    std::vector<uint8_t> file = GreyBmp(8, 8);
    LPDIRECT3DTEXTURE9 texture = nullptr;
    D3DXIMAGE_INFO info;
    ASSERT_EQ(Load(device, file, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                   &texture, &info),
              D3D_OK);
    // The logged numbers are width, height, levels, usage, format and pool; 21 is A8R8G8B8 and 1
    // the managed pool. Sides of 8, 4, 2 and 1 make the four levels.
    EXPECT_EQ(device.log.Count("CreateTexture(8, 8, 4, 0, 21, 1)"), 1) << device.log.Dump();
    EXPECT_EQ(info.Width, 8u);
    // The info describes the file and not the texture: one level and palette indices, although the
    // texture has four levels of 32-bit colour.
    EXPECT_EQ(info.MipLevels, 1u);
    EXPECT_EQ(info.Format, D3DFMT_P8);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
    FakeTexture* fake = AsFake(texture);
    ASSERT_EQ(fake->levels.size(), 4u);
    const std::vector<uint8_t>& top = fake->levels[0]->bytes;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Rows are stepped by the level's pitch, which need not equal width * 4.
            const uint8_t* p = &top[size_t(y) * fake->levels[0]->pitch + size_t(x) * 4];
            EXPECT_EQ(p[0], x * 16 + y) << x << ", " << y;
            EXPECT_EQ(p[3], 255) << "grey pictures are opaque";
        }
    }
    // The 1 x 1 level is the box average of the whole picture.
    EXPECT_NEAR(fake->levels[3]->bytes[0], (7 * 16 + 7) / 2.0, 1.5);
    texture->Release();
    EXPECT_EQ(device.liveObjects, 0);
}

TEST(TextureLoader, RequestedSizeFormatAndPoolReachTheDevice) {
    struct Case {
        UINT size, levels;
        D3DFORMAT format;
        D3DPOOL pool;
        // The device limit matters in the last case, where the 8 x 8 picture at its default size
        // has to shrink to 4 x 4 and so has three levels.
        UINT maxTexture;
        const char* create;
    } cases[] = {
        {16, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, 4096, "CreateTexture(16, 16, 5, 0, 894720068, 1)"},
        {4, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, 4096, "CreateTexture(4, 4, 1, 0, 21, 2)"},
        {D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 4,
         "CreateTexture(4, 4, 3, 0, 21, 1)"},
    };
    std::vector<uint8_t> file = GreyBmp(8, 8);
    for (const Case& c : cases) {
        FakeDevice device;
        device.caps.MaxTextureWidth = device.caps.MaxTextureHeight = c.maxTexture;
        LPDIRECT3DTEXTURE9 texture = nullptr;
        ASSERT_EQ(Load(device, file, c.size, c.levels, c.format, c.pool, &texture), D3D_OK);
        EXPECT_EQ(device.log.Count(c.create), 1) << device.log.Dump();
        if (c.format == D3DFMT_DXT5) {
            // DXT5 spends 16 bytes on each 4 x 4 block. 16 x 16 pixels are 16 blocks, or 256
            // bytes, and the 1 x 1 level still takes one whole block.
            EXPECT_EQ(AsFake(texture)->levels[0]->bytes.size(), 16u * 16);
            EXPECT_EQ(AsFake(texture)->levels[4]->bytes.size(), 16u);
        }
        texture->Release();
    }
}

TEST(TextureLoader, DefaultPoolIsFilledThroughASystemMemoryCopy) {
    FakeDevice device;
    LPDIRECT3DTEXTURE9 texture = nullptr;
    ASSERT_EQ(Load(device, GreyBmp(8, 8), 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture),
              D3D_OK);
    // An ordinary default-pool texture cannot be locked, so the pixels go into a second texture in
    // pool 2, system memory, and UpdateTexture copies from it, named first, to the real one. The
    // copy must be released only after that.
    EXPECT_TRUE(
        device.log.InOrder({"CreateTexture(8, 8, 4, 0, 21, 0)", "CreateTexture(8, 8, 4, 0, 21, 2)",
                            "UpdateTexture(tex2, tex1)", "Release(tex2)"}))
        << device.log.Dump();
    texture->Release();
    EXPECT_EQ(device.liveObjects, 0);
}

TEST(TextureLoader, FailuresLeaveNoTexture) {
    FakeDevice device;
    // A non-null dummy, so that the null check shows the failing load cleared the pointer.
    LPDIRECT3DTEXTURE9 texture = reinterpret_cast<LPDIRECT3DTEXTURE9>(1);
    std::vector<uint8_t> junk = {'n', 'o', 'p', 'e', 0, 0, 0, 0};
    EXPECT_EQ(Load(device, junk, 8, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
    std::vector<uint8_t> cut = GreyBmp(8, 8);
    // The header still promises 64 bytes of pixels but only 44 remain, so the size has to be
    // checked against the data and not just read from the header.
    cut.resize(cut.size() - 20);
    EXPECT_EQ(Load(device, cut, 8, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DXERR_INVALIDDATA);
    // Both bad files must be rejected before the device is asked for anything.
    EXPECT_EQ(device.log.CountPrefix("CreateTexture("), 0);
    // From here on the fake fails each CreateTexture with this result, and the loader has to pass
    // that same code on to its caller.
    device.results["CreateTexture"] = E_OUTOFMEMORY;
    EXPECT_EQ(Load(device, GreyBmp(8, 8), 8, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              E_OUTOFMEMORY);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(device.liveObjects, 0);
}

// A 44-byte vertex: the 32 bytes of the file's format followed by a tangent. The clone test uses
// it as the target layout and the format test as one that has no FVF code.
const D3DVERTEXELEMENT9 kTangentVertex[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    D3DDECL_END(),
};

// The sphere fixture in a system-memory mesh of the file's format.
LPD3DXMESH SphereMesh(FakeDevice& device, const SphereFixture& sphere) {
    // MAX_FVF_DECL_SIZE has room for the elements of any FVF code together with the end marker.
    D3DVERTEXELEMENT9 layout[MAX_FVF_DECL_SIZE];
    EXPECT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, layout), D3D_OK);
    LPD3DXMESH mesh = nullptr;
    EXPECT_EQ(D3DXCreateMesh(DWORD(sphere.FaceCount()), DWORD(sphere.VertexCount()),
                             D3DXMESH_SYSTEMMEM, layout, &device, &mesh),
              D3D_OK);
    float* v = nullptr;
    mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
    // The pointer advances eight floats, or 32 bytes, per vertex, which must match the layout made
    // from the FVF code above.
    for (size_t i = 0; i < sphere.VertexCount(); ++i, v += 8) {
        std::memcpy(v, &sphere.positions[3 * i], 12);
        std::memcpy(v + 3, &sphere.normals[3 * i], 12);
        std::memcpy(v + 6, &sphere.texCoords[2 * i], 8);
    }
    mesh->UnlockVertexBuffer();
    uint16_t* index = nullptr;
    mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&index));
    // The mesh is created without the 32-bit option, so its indices are 16 bits wide; the sphere's
    // 48384 vertices fit.
    for (uint32_t i : sphere.indices)
        *index++ = uint16_t(i);
    mesh->UnlockIndexBuffer();
    // The caller receives the only reference and has to release it before checking for live
    // objects.
    return mesh;
}

TEST(Mesh, CloneIntoTangentVertexComputeTangentsAndDraw) {
    FakeDevice device;
    SphereFixture sphere;
    LPD3DXMESH loaded = SphereMesh(device, sphere);
    EXPECT_EQ(loaded->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    // 48384 vertices * 32 bytes = 1548288, with 274 as the FVF code and 2 as the system-memory
    // pool. The index buffer is 16128 * 3 * 2 = 96768 bytes, and 101 is the 16-bit index format.
    EXPECT_EQ(device.log.Count("CreateVertexBuffer(1548288, 0, 274, 2)"), 1) << device.log.Dump();
    EXPECT_EQ(device.log.Count("CreateIndexBuffer(96768, 0, 101, 2)"), 1);

    LPD3DXMESH clone = nullptr;
    ASSERT_EQ(loaded->CloneMesh(D3DXMESH_MANAGED, kTangentVertex, &device, &clone), D3D_OK);
    EXPECT_EQ(clone->GetFVF(), 0u); // a tangent has no flexible format
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 44u);
    EXPECT_EQ(clone->GetNumVertices(), 48384u);
    EXPECT_EQ(clone->GetNumFaces(), 16128u);
    // 48384 * 44 = 2128896 bytes. The FVF argument is 0 because this layout can be described only
    // by a declaration.
    EXPECT_EQ(device.log.Count("CreateVertexBuffer(2128896, 0, 0, 1)"), 1);
    D3DVERTEXELEMENT9 layout[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(clone->GetDeclaration(layout), D3D_OK);
    EXPECT_EQ(std::memcmp(layout, kTangentVertex, sizeof kTangentVertex), 0);

    ASSERT_EQ(D3DXComputeTangent(clone, 0, 0, 0, TRUE, nullptr), D3D_OK);
    const float* v = nullptr;
    clone->LockVertexBuffer(D3DLOCK_READONLY, (void**)&v);
    for (size_t i = 0; i < sphere.VertexCount(); ++i) {
        const float* vertex = v + 11 * i;
        ASSERT_EQ(std::memcmp(vertex, &sphere.positions[3 * i], 12), 0) << "copied";
        ASSERT_EQ(std::memcmp(vertex + 6, &sphere.texCoords[2 * i], 8), 0) << "copied";
        const float* t = vertex + 8;
        EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1.0f, 1e-5f);
        double phi = sphere.texCoords[2 * i] * 2 * kPi;
        // Rows 0 and 64 are the poles, where the direction of longitude is undefined.
        if (sphere.gridJ[i] > 0 && sphere.gridJ[i] < 64) {
            EXPECT_GT(-std::cos(phi) * t[0] - std::sin(phi) * t[2], 0.9995) << i;
        }
    }
    clone->UnlockVertexBuffer();

    // Cleared so that the sequence below is made up only of calls issued by the draw itself,
    // including the declaration that is created at that point.
    device.log.Clear();
    ASSERT_EQ(clone->DrawSubset(0), D3D_OK);
    EXPECT_TRUE(device.log.InOrder({"CreateVertexDeclaration()", "SetVertexDeclaration(decl1)",
                                    "SetStreamSource(0, vb2, 0, 44)", "SetIndices(ib2)",
                                    "DrawIndexedPrimitive(4, 0, 0, 48384, 0, 16128)"}))
        << device.log.Dump();
    device.log.Clear();
    // This mesh has an FVF code, so it draws through SetFVF without a declaration. The two calls
    // together may issue just one draw.
    loaded->DrawSubset(0);
    loaded->DrawSubset(1); // subsets other than 0 are empty
    EXPECT_EQ(device.log.Count("SetFVF(274)"), 1) << device.log.Dump();
    EXPECT_EQ(device.log.CountPrefix("DrawIndexedPrimitive("), 1);

    loaded->Release();
    clone->Release();
    EXPECT_EQ(device.liveObjects, 0);
}

TEST(Mesh, MisuseIsRefused) {
    FakeDevice device;
    SphereFixture sphere;
    LPD3DXMESH mesh = SphereMesh(device, sphere);
    // No tangent element to write into.
    EXPECT_EQ(D3DXComputeTangent(mesh, 0, 0, 0, TRUE, nullptr), D3DERR_INVALIDCALL);
    // 16-bit indices cannot address more than 65536 vertices.
    D3DVERTEXELEMENT9 layout[MAX_FVF_DECL_SIZE];
    mesh->GetDeclaration(layout);
    LPD3DXMESH big = reinterpret_cast<LPD3DXMESH>(1);
    // 70000 vertices without the 32-bit option must be refused, however few faces there are.
    EXPECT_EQ(D3DXCreateMesh(10, 70000, D3DXMESH_MANAGED, layout, &device, &big),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(big, nullptr);
    // A failing buffer leaves no mesh and no leak.
    device.results["CreateIndexBuffer"] = E_OUTOFMEMORY;
    LPD3DXMESH clone = reinterpret_cast<LPD3DXMESH>(1);
    // The failure is set only now because SphereMesh needs a working index buffer. Cloning has to
    // give back whatever it had already created when this step fails.
    EXPECT_EQ(mesh->CloneMeshFVF(D3DXMESH_MANAGED, D3DFVF_XYZ, &device, &clone), E_OUTOFMEMORY);
    EXPECT_EQ(clone, nullptr);
    // Unreadable data is not a mesh.
    const char junk[] = "xof 0303bin 0032garbage";
    LPD3DXBUFFER adjacency = reinterpret_cast<LPD3DXBUFFER>(1);
    // The data opens with a plausible X file signature, so the refusal has to come from reading
    // further than the first few bytes. Every output has to end up null, the adjacency as well as
    // the mesh.
    EXPECT_EQ(D3DXLoadMeshFromXInMemory(junk, sizeof junk, D3DXMESH_MANAGED, &device, &adjacency,
                                        nullptr, nullptr, nullptr, &clone),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(adjacency, nullptr);
    EXPECT_EQ(clone, nullptr);
    mesh->Release();
    EXPECT_EQ(device.liveObjects, 0);
}

TEST(VertexFormat, FlexibleFormatsAndDeclarationsConvertBothWays) {
    struct Case {
        DWORD fvf;
        // Expected strides: 12 + 12 + 8 = 32, 12 + 4 + 16 = 32 and 16 + 4 + 4 = 24. In the last
        // case bits 16 and up set the width of each texture coordinate: code 1 means three floats
        // and code 3 a single one, so 12 + 12 + 4 = 28.
        UINT size;
    } cases[] = {{D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
                 {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2, 32},
                 {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 24},
                 {D3DFVF_XYZ | D3DFVF_TEX2 | (1u << 16) | (3u << 18), 12 + 12 + 4}};
    for (const Case& c : cases) {
        D3DVERTEXELEMENT9 layout[MAX_FVF_DECL_SIZE];
        ASSERT_EQ(D3DXDeclaratorFromFVF(c.fvf, layout), D3D_OK);
        EXPECT_EQ(D3DXGetDeclVertexSize(layout, 0), c.size) << c.fvf;
        DWORD back = 0;
        // Converting back must give the identical code, so the layout has to preserve the texture
        // coordinate widths as well as the element kinds.
        ASSERT_EQ(D3DXFVFFromDeclarator(layout, &back), D3D_OK);
        EXPECT_EQ(back, c.fvf);
    }
    DWORD fvf = 1;
    EXPECT_EQ(D3DXFVFFromDeclarator(kTangentVertex, &fvf), D3DERR_INVALIDCALL);
}

TEST(Buffer, HoldsItsBytesUntilTheLastRelease) {
    LPD3DXBUFFER buffer = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(12, &buffer), D3D_OK);
    EXPECT_EQ(buffer->GetBufferSize(), 12u);
    // A new buffer must read as zeros; nothing has been written to it at this point.
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer->GetBufferPointer());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(bytes[i], 0);
    // AddRef and Release return the count after the change, so the creator's own reference is the
    // 1 left after the first Release, and the second one frees the buffer.
    EXPECT_EQ(buffer->AddRef(), 2u);
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(D3DXCreateBuffer(4, nullptr), D3DERR_INVALIDCALL);
}

} // namespace
