// Welded index lists (platform/d3d9/vertex_weld.h): the welding itself, and
// a mesh that stores every corner again drawn the same with welding and
// without it, also after its buffers are rewritten.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/d3d9/d3d9_fixture.h"

#include "platform/d3d9/vertex_weld.h"

namespace {

using d3d9gl::WeldCache;

struct Vertex {
    float x, y, z;
    DWORD colour;
};

// A triangle soup over an n x n grid of quads in clip space: six corners a
// quad, each stored again, coloured by its grid point (so the corners of one
// point are identical), except that `odd` gives the second corner of the
// first triangle (a point that other corners share) its own colour.
std::vector<Vertex> GridSoup(int n, bool odd = false) {
    std::vector<Vertex> soup;
    auto point = [n](int i, int j) {
        const float x = -0.9f + 1.8f * float(i) / float(n), y = -0.9f + 1.8f * float(j) / float(n);
        const DWORD colour = 0xFF000000 | DWORD(i * 255 / n) << 16 | DWORD(j * 255 / n) << 8 |
                             DWORD((i + j) * 127 / n);
        return Vertex{x, y, 0.5f, colour};
    };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const Vertex a = point(i, j), b = point(i + 1, j), c = point(i, j + 1),
                         d = point(i + 1, j + 1);
            for (const Vertex& v : {a, c, b, b, c, d})
                soup.push_back(v);
        }
    }
    if (odd)
        soup[1].colour = 0xFFFFFFFF;
    return soup;
}

// What the welding finds, entry by entry.
TEST(WeldTest, IdenticalVerticesShareOneAndOthersStayApart) {
    struct Case {
        const char* name;
        bool odd;
        UINT offset;
        INT baseVertex;
        size_t distinct;
    };
    const int n = 4;
    const Case cases[] = {
        {"grid", false, 0, 0, (n + 1) * (n + 1)},
        {"one byte differs", true, 0, 0, (n + 1) * (n + 1) + 1},
        {"offset and base vertex", false, 2 * sizeof(Vertex), 3, (n + 1) * (n + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Vertex> soup = GridSoup(n, c.odd);
        // Vertex i of the list sits at offset + (i + base vertex) * stride.
        std::vector<uint8_t> bytes(c.offset + (soup.size() + size_t(c.baseVertex)) * sizeof(Vertex),
                                   0xAB);
        std::memcpy(bytes.data() + c.offset + size_t(c.baseVertex) * sizeof(Vertex), soup.data(),
                    soup.size() * sizeof(Vertex));
        std::vector<uint16_t> indices(soup.size());
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint16_t(i);
        std::vector<uint8_t> welded;
        std::vector<uint16_t> weldedIndices(indices.size());
        size_t distinctIndices = 0;
        ASSERT_TRUE(WeldCache::Weld(bytes.data(), bytes.size(), c.offset, sizeof(Vertex),
                                    indices.data(), 2, indices.size(), c.baseVertex, &welded,
                                    weldedIndices.data(), &distinctIndices));
        EXPECT_EQ(distinctIndices, soup.size());
        ASSERT_EQ(welded.size(), c.distinct * sizeof(Vertex));
        // Every entry still names a vertex with exactly the bytes it had.
        for (size_t i = 0; i < soup.size(); ++i) {
            ASSERT_LT(weldedIndices[i], c.distinct);
            EXPECT_EQ(std::memcmp(welded.data() + size_t(weldedIndices[i]) * sizeof(Vertex),
                                  &soup[i], sizeof(Vertex)),
                      0)
                << "entry " << i;
        }
        // The welded vertices come in the order the list first uses them.
        EXPECT_EQ(weldedIndices[0], 0);
        EXPECT_EQ(weldedIndices[1], 1);
    }
}

TEST(WeldTest, IndexOutsideTheVerticesIsRefused) {
    const std::vector<Vertex> soup = GridSoup(2);
    std::vector<uint32_t> indices = {0, 1, 2, 3, 4, uint32_t(soup.size())};
    std::vector<uint8_t> welded;
    std::vector<uint32_t> weldedIndices(indices.size());
    size_t distinctIndices = 0;
    EXPECT_FALSE(WeldCache::Weld(reinterpret_cast<const uint8_t*>(soup.data()),
                                 soup.size() * sizeof(Vertex), 0, sizeof(Vertex), indices.data(), 4,
                                 indices.size(), 0, &welded, weldedIndices.data(),
                                 &distinctIndices));
    EXPECT_FALSE(WeldCache::Weld(reinterpret_cast<const uint8_t*>(soup.data()),
                                 soup.size() * sizeof(Vertex), 0, sizeof(Vertex), indices.data(), 4,
                                 3, -1, &welded, weldedIndices.data(), &distinctIndices));
}

struct WeldMode {
    const char* name;
    bool weld;
};

class WeldDrawTest : public D3D9Test {
protected:
    static constexpr int kGrid = 24; // 1152 triangles: enough to be welded

    void SetUp() override {
        D3D9Test::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        MakeBuffers();
    }

    // The soup in a vertex buffer, and an index buffer that names every corner in turn.
    void MakeBuffers() {
        soup = GridSoup(kGrid);
        ASSERT_EQ(device->CreateVertexBuffer(UINT(soup.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY,
                                             D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED,
                                             &vertices, nullptr),
                  D3D_OK);
        ASSERT_EQ(device->CreateIndexBuffer(UINT(soup.size() * 2), D3DUSAGE_WRITEONLY,
                                            D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
                  D3D_OK);
        Fill(soup);
        void* data = nullptr;
        ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
        for (size_t i = 0; i < soup.size(); ++i)
            static_cast<uint16_t*>(data)[i] = uint16_t(i);
        indices->Unlock();
    }
    void TearDown() override {
        if (vertices)
            vertices->Release();
        if (indices)
            indices->Release();
        D3D9Test::TearDown();
        unsetenv("HALVANE_D3D9_WELD");
    }

    void Fill(const std::vector<Vertex>& v) {
        void* data = nullptr;
        ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, v.data(), v.size() * sizeof(Vertex));
        vertices->Unlock();
    }

    // The soup drawn indexed, read back.
    std::vector<uint32_t> Draw() {
        PlainStates();
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetStreamSource(0, vertices, 0, sizeof(Vertex));
        device->SetIndices(indices);
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(soup.size()), 0,
                                               UINT(soup.size() / 3)),
                  D3D_OK);
        return ReadBack();
    }

    std::vector<Vertex> soup;
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
};

// Welded or not, the same pixels; and a rewritten vertex buffer draws its new
// contents (the welded list of the old ones is not used again).
TEST_F(WeldDrawTest, WeldedDrawIsTheSamePictureAndFollowsRewrites) {
    const std::vector<uint32_t> welded = Draw();
    EXPECT_TRUE(ColourNear(welded[size_t(kHeight / 2) * kWidth + kWidth / 2], 0xFF7F7F7F, 12));
    EXPECT_EQ(welded[0], 0xFF000000u); // outside the grid

    std::vector<Vertex> moved = soup;
    for (Vertex& v : moved)
        v.colour = (v.colour & 0xFF00FF00) | 0x00FF0000;
    Fill(moved);
    const std::vector<uint32_t> rewritten = Draw();

    // The same again without welding, on a new device.
    vertices->Release();
    indices->Release();
    vertices = nullptr;
    indices = nullptr;
    setenv("HALVANE_D3D9_WELD", "0", 1);
    ASSERT_EQ(CreateDevice(), D3D_OK);
    MakeBuffers();
    EXPECT_TRUE(Draw() == welded) << "the welded picture differs";
    Fill(moved);
    const std::vector<uint32_t> plain = Draw();
    EXPECT_TRUE(plain == rewritten) << "the rewritten picture differs";
    EXPECT_NE(plain, welded);
}

} // namespace
