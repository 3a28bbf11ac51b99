// ID3DXMesh over the device's vertex and index buffers.
#include "d3dx/mesh.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Creates, draws, locks and copies a mesh made of one vertex buffer and one index buffer. Create
// checks the sizes, translates the option bits into a pool and a usage for each buffer and builds
// both, so the other methods use the buffers without null checks. Drawing binds the vertex format,
// the stream and the indices, then issues one indexed triangle list. Cloning calls Create for the
// destination and copies through locks on both meshes. The object is reference counted: it starts
// with one reference, owned by the caller, and deletes itself when the last one is released.
D3DPOOL PoolOf(DWORD options, DWORD systemFlag, DWORD managedFlag) {
    // The system memory bit wins when both bits are set. D3DXMESH_MANAGED is 0x220, that is 0x020
    // for vertices plus 0x200 for indices, so one combined flag answers the calls for both
    // buffers.
    if (options & systemFlag)
        return D3DPOOL_SYSTEMMEM;
    if (options & managedFlag)
        return D3DPOOL_MANAGED;
    return D3DPOOL_DEFAULT;
}

// The caller passes the three bits that differ between vertex and index buffers. The clip, point
// and patch bits tested below are shared, so they reach both buffers.
DWORD UsageOf(DWORD options, DWORD writeOnly, DWORD dynamic, DWORD software) {
    DWORD usage = 0;
    if (options & writeOnly)
        usage |= D3DUSAGE_WRITEONLY;
    if (options & dynamic)
        usage |= D3DUSAGE_DYNAMIC;
    if (options & software)
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    if (options & D3DXMESH_DONOTCLIP)
        usage |= D3DUSAGE_DONOTCLIP;
    if (options & D3DXMESH_POINTS)
        usage |= D3DUSAGE_POINTS;
    if (options & D3DXMESH_RTPATCHES)
        usage |= D3DUSAGE_RTPATCHES;
    if (options & D3DXMESH_NPATCHES)
        usage |= D3DUSAGE_NPATCHES;
    return usage;
}

// Bytes in one index. The buffer size in Create and the copy in CloneMesh both come from here, so
// they agree on the width.
DWORD IndexSize(DWORD options) {
    return (options & D3DXMESH_32BIT) ? 4 : 2;
}

} // namespace

// The argument checks come before the allocation, so a refused call has nothing to undo. *mesh is
// set only once both buffers exist and stays null on failure.
HRESULT ID3DXMesh::Create(DWORD numFaces, DWORD numVertices, DWORD options,
                          const D3DVERTEXELEMENT9* declaration, LPDIRECT3DDEVICE9 device,
                          ID3DXMesh** mesh) {
    if (!mesh)
        return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    if (!declaration || !device || numFaces == 0 || numVertices == 0)
        return D3DERR_INVALIDCALL;
    // 16-bit indices cannot reach past vertex 65535.
    if (!(options & D3DXMESH_32BIT) && numVertices > 0x10000)
        return D3DERR_INVALIDCALL;
    // length leaves out the end element, which is why the copy below takes length + 1 elements.
    // Refusing length >= MAX_FVF_DECL_SIZE keeps the layout, end included, within the array that
    // GetDeclaration fills.
    size_t length = DeclarationLength(declaration);
    if (length == 0 || length >= MAX_FVF_DECL_SIZE)
        return D3DERR_INVALIDCALL;
    DWORD stride = D3DXGetDeclVertexSize(declaration, 0);
    // The products are taken in 64 bits because the buffer sizes are passed as 32-bit values and
    // would wrap. With 32-bit indices a face takes 12 bytes, so 357913941 faces is the most that
    // fits.
    if (stride == 0 || uint64_t(stride) * numVertices > 0xFFFFFFFFu ||
        uint64_t(numFaces) * 3 * IndexSize(options) > 0xFFFFFFFFu) {
        return D3DERR_INVALIDCALL;
    }

    ID3DXMesh* m = new (std::nothrow) ID3DXMesh;
    if (!m)
        return E_OUTOFMEMORY;
    m->layout.assign(declaration, declaration + length + 1);
    m->stride = stride;
    m->numFaces = numFaces;
    m->numVertices = numVertices;
    m->options = options;
    // A layout with no FVF equivalent is not an error: fvf 0 makes DrawSubset bind a vertex
    // declaration instead.
    if (FAILED(D3DXFVFFromDeclarator(declaration, &m->fvf)))
        m->fvf = 0;
    // The mesh holds its own device reference, taken before the buffers are created so that the
    // failure path below can give it back.
    m->device = device;
    device->AddRef();

    HRESULT hr = device->CreateVertexBuffer(
        stride * numVertices,
        UsageOf(options, D3DXMESH_VB_WRITEONLY, D3DXMESH_VB_DYNAMIC,
                D3DXMESH_VB_SOFTWAREPROCESSING),
        m->fvf, PoolOf(options, D3DXMESH_VB_SYSTEMMEM, D3DXMESH_VB_MANAGED), &m->vertexBuffer,
        nullptr);
    if (SUCCEEDED(hr)) {
        hr = device->CreateIndexBuffer(numFaces * 3 * IndexSize(options),
                                       UsageOf(options, D3DXMESH_IB_WRITEONLY, D3DXMESH_IB_DYNAMIC,
                                               D3DXMESH_IB_SOFTWAREPROCESSING),
                                       (options & D3DXMESH_32BIT) ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                       PoolOf(options, D3DXMESH_IB_SYSTEMMEM, D3DXMESH_IB_MANAGED),
                                       &m->indexBuffer, nullptr);
    }
    // The count is still 1 here, so Release destroys the mesh and the destructor frees whatever
    // was made before the failure.
    if (FAILED(hr)) {
        m->Release();
        return hr;
    }
    *mesh = m;
    return D3D_OK;
}

// Pointers can be null when Create stopped halfway or when no draw needed a declaration. The
// device goes last, after the objects created from it.
ID3DXMesh::~ID3DXMesh() {
    if (vertexDeclaration)
        vertexDeclaration->Release();
    if (indexBuffer)
        indexBuffer->Release();
    if (vertexBuffer)
        vertexBuffer->Release();
    if (device)
        device->Release();
}

ULONG ID3DXMesh::AddRef() {
    return ++references;
}

ULONG ID3DXMesh::Release() {
    // Kept in a local because the member no longer exists after delete this.
    ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT ID3DXMesh::DrawSubset(DWORD attribId) {
    if (attribId != 0)
        return D3D_OK; // every face belongs to subset 0
    // The FVF path needs no extra object. Without an FVF the declaration is built on the first
    // draw and kept until the destructor; if building it fails, nothing is drawn.
    if (fvf) {
        device->SetFVF(fvf);
    } else {
        if (!vertexDeclaration) {
            HRESULT hr = device->CreateVertexDeclaration(layout.data(), &vertexDeclaration);
            if (FAILED(hr))
                return hr;
        }
        device->SetVertexDeclaration(vertexDeclaration);
    }
    device->SetStreamSource(0, vertexBuffer, 0, stride);
    device->SetIndices(indexBuffer);
    // Base vertex and start index are 0 and the whole vertex range is named. The last argument
    // counts triangles, not indices.
    return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, numVertices, 0, numFaces);
}

DWORD ID3DXMesh::GetNumFaces() {
    return numFaces;
}

DWORD ID3DXMesh::GetNumVertices() {
    return numVertices;
}

DWORD ID3DXMesh::GetFVF() {
    return fvf;
}

HRESULT ID3DXMesh::GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
    if (!declaration)
        return D3DERR_INVALIDCALL;
    // The caller's array needs room for layout.size() elements, a number Create has bounded.
    std::memcpy(declaration, layout.data(), layout.size() * sizeof(D3DVERTEXELEMENT9));
    return D3D_OK;
}

DWORD ID3DXMesh::GetNumBytesPerVertex() {
    return stride;
}

DWORD ID3DXMesh::GetOptions() {
    return options;
}

HRESULT ID3DXMesh::GetDevice(LPDIRECT3DDEVICE9* out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    *out = device;
    return D3D_OK;
}

HRESULT ID3DXMesh::GetVertexBuffer(LPDIRECT3DVERTEXBUFFER9* out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    vertexBuffer->AddRef();
    *out = vertexBuffer;
    return D3D_OK;
}

HRESULT ID3DXMesh::GetIndexBuffer(LPDIRECT3DINDEXBUFFER9* out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    indexBuffer->AddRef();
    *out = indexBuffer;
    return D3D_OK;
}

HRESULT ID3DXMesh::LockVertexBuffer(DWORD flags, LPVOID* data) {
    if (!data)
        return D3DERR_INVALIDCALL;
    // The whole buffer by its size: some runtimes warn about the 0 shorthand.
    D3DVERTEXBUFFER_DESC desc;
    HRESULT hr = vertexBuffer->GetDesc(&desc);
    // desc holds nothing useful when GetDesc fails, so that error is returned before Size is read.
    return FAILED(hr) ? hr : vertexBuffer->Lock(0, desc.Size, data, flags);
}

HRESULT ID3DXMesh::UnlockVertexBuffer() {
    return vertexBuffer->Unlock();
}

HRESULT ID3DXMesh::LockIndexBuffer(DWORD flags, LPVOID* data) {
    if (!data)
        return D3DERR_INVALIDCALL;
    D3DINDEXBUFFER_DESC desc;
    HRESULT hr = indexBuffer->GetDesc(&desc);
    return FAILED(hr) ? hr : indexBuffer->Lock(0, desc.Size, data, flags);
}

HRESULT ID3DXMesh::UnlockIndexBuffer() {
    return indexBuffer->Unlock();
}

// Face and vertex counts carry over; options, layout and device may change. Vertices are copied
// first, then indices, and a failure at either stage drops the partly filled clone.
HRESULT ID3DXMesh::CloneMesh(DWORD newOptions, const D3DVERTEXELEMENT9* declaration,
                             LPDIRECT3DDEVICE9 target, ID3DXMesh** cloneMesh) {
    if (!cloneMesh)
        return D3DERR_INVALIDCALL;
    *cloneMesh = nullptr;
    ID3DXMesh* clone = nullptr;
    HRESULT hr = Create(numFaces, numVertices, newOptions, declaration, target, &clone);
    if (FAILED(hr))
        return hr;

    void* from = nullptr;
    void* to = nullptr;
    // The source is locked first and unlocked last. It is unlocked even when the clone's lock
    // fails, so this mesh is not left mapped.
    hr = LockVertexBuffer(D3DLOCK_READONLY, &from);
    if (SUCCEEDED(hr)) {
        hr = clone->LockVertexBuffer(0, &to);
        if (SUCCEEDED(hr)) {
            ConvertVertices(layout.data(), stride, from, clone->layout.data(), clone->stride, to,
                            numVertices);
            clone->UnlockVertexBuffer();
        }
        UnlockVertexBuffer();
    }
    // hr now carries the outcome of both vertex locks, so the index copy is skipped if either
    // failed.
    if (SUCCEEDED(hr))
        hr = LockIndexBuffer(D3DLOCK_READONLY, &from);
    if (SUCCEEDED(hr)) {
        hr = clone->LockIndexBuffer(0, &to);
        if (SUCCEEDED(hr)) {
            // Three indices a face: 100 faces between two 16-bit meshes copy 600 bytes. Different
            // widths are converted one index at a time.
            size_t count = size_t(numFaces) * 3;
            DWORD fromSize = IndexSize(options), toSize = IndexSize(newOptions);
            if (fromSize == toSize) {
                std::memcpy(to, from, count * fromSize);
            } else if (fromSize == 2) {
                const uint16_t* in = static_cast<const uint16_t*>(from);
                uint32_t* out = static_cast<uint32_t*>(to);
                for (size_t i = 0; i < count; ++i)
                    out[i] = in[i];
            } else {
                // Create refused 16-bit indices for more than 65536 vertices,
                // so every index fits.
                const uint32_t* in = static_cast<const uint32_t*>(from);
                uint16_t* out = static_cast<uint16_t*>(to);
                for (size_t i = 0; i < count; ++i)
                    out[i] = uint16_t(in[i]);
            }
            clone->UnlockIndexBuffer();
        }
        UnlockIndexBuffer();
    }
    if (FAILED(hr)) {
        clone->Release();
        return hr;
    }
    *cloneMesh = clone;
    return D3D_OK;
}

HRESULT ID3DXMesh::CloneMeshFVF(DWORD newOptions, DWORD newFvf, LPDIRECT3DDEVICE9 target,
                                ID3DXMesh** cloneMesh) {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    HRESULT hr = D3DXDeclaratorFromFVF(newFvf, declaration);
    // CloneMesh clears the output itself but is not reached on this path, so it is cleared here.
    if (FAILED(hr)) {
        if (cloneMesh)
            *cloneMesh = nullptr;
        return hr;
    }
    return CloneMesh(newOptions, declaration, target, cloneMesh);
}

HRESULT D3DXCreateMesh(DWORD numFaces, DWORD numVertices, DWORD options,
                       const D3DVERTEXELEMENT9* declaration, LPDIRECT3DDEVICE9 device,
                       LPD3DXMESH* mesh) {
    return ID3DXMesh::Create(numFaces, numVertices, options, declaration, device, mesh);
}
