// Vertex and index buffers: lock ranges, rewriting a dynamic buffer between
// draws, declarations, and indexed drawing.
#include <algorithm>
#include <cstring>

#include "tests/d3d9/d3d9_fixture.h"

namespace {

class BufferTest : public D3D9Test {
protected:
    // Six vertices: a full-screen quad as two triangles, of one colour.
    static void FillQuad(QuadVertex* v, DWORD colour, float x0 = -1, float x1 = 1) {
        const QuadVertex corners[6] = {
            {x1, -1, 0.5f, colour, 0, 0, 0, 0}, {x0, -1, 0.5f, colour, 0, 0, 0, 0},
            {x0, 1, 0.5f, colour, 0, 0, 0, 0},  {x1, -1, 0.5f, colour, 0, 0, 0, 0},
            {x0, 1, 0.5f, colour, 0, 0, 0, 0},  {x1, 1, 0.5f, colour, 0, 0, 0, 0}};
        std::copy(corners, corners + 6, v);
    }
};

TEST_F(BufferTest, LocksCheckTheirRange) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(192, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kQuadFvf,
                                         D3DPOOL_SYSTEMMEM, &buffer, nullptr),
              D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK); // 0, 0: the whole buffer
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL); // not locked any more
    EXPECT_EQ(buffer->Lock(128, 64, &data, 0), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(buffer->Lock(160, 64, &data, 0), D3DERR_INVALIDCALL); // runs past the end
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(buffer->Lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);
    D3DVERTEXBUFFER_DESC desc;
    ASSERT_EQ(buffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 192u);
    EXPECT_EQ(desc.FVF, kQuadFvf);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    buffer->Release();
}

// The scene refills one small buffer for every quad of a frame.
TEST_F(BufferTest, RefilledBufferDrawsItsNewContents) {
    PlainStates();
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(192, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kQuadFvf,
                                         D3DPOOL_SYSTEMMEM, &buffer, nullptr),
              D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetStreamSource(0, buffer, 0, sizeof(QuadVertex));
    const DWORD colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const float lefts[3] = {-1, -1.0f / 3, 1.0f / 3};
    for (int i = 0; i < 3; ++i) {
        void* data;
        ASSERT_EQ(buffer->Lock(0, 192, &data, i == 0 ? D3DLOCK_DISCARD : 0), D3D_OK);
        FillQuad(static_cast<QuadVertex*>(data), colours[i], lefts[i], lefts[i] + 2.0f / 3);
        buffer->Unlock();
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    }
    EXPECT_EQ(PixelAt(5, 32), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(32, 32), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(58, 32), 0xFF0000FFu);
    // A lock of part of the buffer changes only that part: the second triangle turns white.
    void* data;
    ASSERT_EQ(buffer->Lock(96, 96, &data, 0), D3D_OK);
    for (int i = 0; i < 3; ++i)
        static_cast<QuadVertex*>(data)[i].colour = 0xFFFFFFFF;
    buffer->Unlock();
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    EXPECT_EQ(PixelAt(62, 1), 0xFFFFFFFFu);  // top right: second triangle
    EXPECT_EQ(PixelAt(44, 62), 0xFF0000FFu); // bottom left of the quad: first triangle
    // The start vertex skips whole vertices: drawing from vertex 3 draws only the white triangle.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 1);
    EXPECT_EQ(PixelAt(62, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(44, 62), 0xFF000000u);
    buffer->Release();
}

// Small buffers take new storage on every refill and large ones are patched in
// place; either way a draw sees the new bytes and the untouched ones.
TEST_F(BufferTest, PartialRefillOfALargeBufferKeepsTheRest) {
    PlainStates();
    const UINT bytes = 128 * 1024;
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kQuadFvf,
                                         D3DPOOL_SYSTEMMEM, &buffer, nullptr),
              D3D_OK);
    void* data;
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memset(data, 0, bytes);
    FillQuad(static_cast<QuadVertex*>(data), 0xFFFF0000);
    buffer->Unlock();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetStreamSource(0, buffer, 0, sizeof(QuadVertex));
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(PixelAt(62, 1), 0xFFFF0000u);
    ASSERT_EQ(buffer->Lock(96, 96, &data, 0), D3D_OK);
    for (int i = 0; i < 3; ++i)
        static_cast<QuadVertex*>(data)[i].colour = 0xFF00FF00;
    buffer->Unlock();
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(PixelAt(62, 1), 0xFF00FF00u); // top right: the rewritten triangle
    EXPECT_EQ(PixelAt(1, 62), 0xFFFF0000u); // bottom left: the first triangle as it was
    buffer->Release();
}

TEST_F(BufferTest, IndexedDrawWithDeclaration) {
    PlainStates();
    // Position and colour only, through a declaration instead of a format code.
    struct Vertex {
        float x, y, z;
        DWORD colour;
    };
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    D3DVERTEXELEMENT9 copy[4];
    UINT count = 0;
    ASSERT_EQ(declaration->GetDeclaration(copy, &count), D3D_OK);
    EXPECT_EQ(count, 3u); // the end marker counts
    EXPECT_EQ(copy[2].Stream, 0xFF);

    const Vertex vertices[5] = {{0, 0, 0, 0}, // unused: the base vertex skips it
                                {-1, -1, 0.5f, 0xFF00FFFF},
                                {-1, 1, 0.5f, 0xFF00FFFF},
                                {1, 1, 0.5f, 0xFF00FFFF},
                                {1, -1, 0.5f, 0xFF00FFFF}};
    const WORD indices[6] = {0, 1, 2, 0, 2, 3};
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof vertices, 0, 0, D3DPOOL_MANAGED, &vb, nullptr),
              D3D_OK);
    ASSERT_EQ(
        device->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
        D3D_OK);
    void* data;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices, sizeof vertices);
    vb->Unlock();
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, vb, 0, sizeof(Vertex));
    device->SetIndices(ib);
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(PixelAt(5, 5), 0xFF00FFFFu);
    EXPECT_EQ(PixelAt(58, 58), 0xFF00FFFFu);
    // Index ranges beyond the buffer are refused rather than read.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 3, 2), D3DERR_INVALIDCALL);
    device->SetIndices(nullptr);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    ib->Release();
    vb->Release();
    declaration->Release();
}

TEST_F(BufferTest, BadDeclarationsAreRefused) {
    IDirect3DVertexDeclaration9* declaration = nullptr;
    const D3DVERTEXELEMENT9 badType[] = {{0, 0, 42, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    EXPECT_EQ(device->CreateVertexDeclaration(badType, &declaration), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexDeclaration(nullptr, &declaration), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetFVF(D3DFVF_XYZB3), D3DERR_INVALIDCALL); // blended positions are not drawn
    EXPECT_EQ(declaration, nullptr);
}

} // namespace
