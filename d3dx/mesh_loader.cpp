// Loading meshes from .X files and resources.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "d3dx/mesh.h"
#include "d3dx/resource_prefetch.h"
#include "d3dx/results.h"
#include "d3dx/xfile.h"

namespace {

// Three neighbours a face: the face across each edge (a, b), found as the
// face that has the reverse edge (b, a) between the same two positions.
std::vector<DWORD> ComputeAdjacency(const XMesh& mesh) {
    using Position = std::tuple<float, float, float>;
    // Vertices at the same position share one id, so edges still match where a file repeats a
    // vertex to give it another normal or texture coordinate. Positions must be equal exactly;
    // there is no tolerance.
    std::map<Position, uint32_t> ids;
    std::vector<uint32_t> point(mesh.VertexCount());
    for (size_t i = 0; i < mesh.VertexCount(); ++i) {
        Position p(mesh.positions[3 * i] + 0.0f, mesh.positions[3 * i + 1] + 0.0f,
                   mesh.positions[3 * i + 2] + 0.0f);
        // emplace keeps an existing entry, so a repeated position returns its first id and a new
        // one gets the next number. Positions A, B, A give point = 0, 1, 0.
        point[i] = ids.emplace(p, uint32_t(ids.size())).first->second;
    }
    // Maps a directed edge to the face that has it. The key packs the start point's id in the high
    // 32 bits and the end point's id in the low 32, so (a, b) and (b, a) differ.
    std::unordered_map<uint64_t, uint32_t> edges;
    size_t faces = mesh.FaceCount();
    edges.reserve(faces * 3);
    auto edgeKey = [&](uint32_t a, uint32_t b) { return (uint64_t(point[a]) << 32) | point[b]; };
    for (size_t f = 0; f < faces; ++f) {
        for (int k = 0; k < 3; ++k) {
            // When several faces have the same directed edge, the first one stays, because emplace
            // does not overwrite.
            edges.emplace(edgeKey(mesh.indices[3 * f + k], mesh.indices[3 * f + (k + 1) % 3]),
                          uint32_t(f));
        }
    }
    std::vector<DWORD> adjacency(faces * 3, 0xFFFFFFFFu);
    for (size_t f = 0; f < faces; ++f) {
        for (int k = 0; k < 3; ++k) {
            // Looks up the edge with its ends swapped. For faces (0, 1, 2) and (2, 1, 3), edge 1
            // of face 0 runs 1 to 2 and edge 0 of face 1 runs 2 to 1, so adjacency[1] = 1 and
            // adjacency[3] = 0.
            auto it =
                edges.find(edgeKey(mesh.indices[3 * f + (k + 1) % 3], mesh.indices[3 * f + k]));
            // A face with two corners at one position can contain its own reverse edge; it must
            // not become its own neighbour, so that slot stays 0xFFFFFFFF.
            if (it != edges.end() && it->second != f)
                adjacency[3 * f + k] = it->second;
        }
    }
    return adjacency;
}

D3DXMATERIAL DefaultMaterial() {
    D3DXMATERIAL material;
    // Zeroing leaves the texture name null and the other colours black; only an opaque mid-grey
    // diffuse is set afterwards.
    std::memset(&material, 0, sizeof material);
    material.MatD3D.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    return material;
}

} // namespace

HRESULT D3DXLoadMeshFromXInMemory(LPCVOID memory, DWORD sizeOfMemory, DWORD options,
                                  LPDIRECT3DDEVICE9 device, LPD3DXBUFFER* adjacency,
                                  LPD3DXBUFFER* materials, LPD3DXBUFFER* effectInstances,
                                  DWORD* numMaterials, LPD3DXMESH* mesh) {
    if (adjacency)
        *adjacency = nullptr;
    if (materials)
        *materials = nullptr;
    if (effectInstances)
        *effectInstances = nullptr;
    if (numMaterials)
        *numMaterials = 0;
    if (!mesh)
        return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    if (!memory || !device)
        return D3DERR_INVALIDCALL;

    XMesh file;
    std::string error;
    bool read = false;
    if (!TakePrefetchedMesh(memory, sizeOfMemory, &file, &error, &read))
        read = ReadXFile(memory, sizeOfMemory, &file, &error);
    if (!read)
        return D3DXERR_INVALIDDATA;
    size_t vertices = file.VertexCount();
    bool hasNormals = file.normals.size() == vertices * 3;
    bool hasTexCoords = file.texCoords.size() == vertices * 2;
    if (vertices == 0 || file.FaceCount() == 0)
        return D3DXERR_INVALIDDATA;
    if (vertices > 0x10000)
        options |= D3DXMESH_32BIT; // 16-bit indices cannot reach them

    DWORD fvf = D3DFVF_XYZ | (hasNormals ? D3DFVF_NORMAL : 0) | (hasTexCoords ? D3DFVF_TEX1 : 0);
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    D3DXDeclaratorFromFVF(fvf, declaration);
    ID3DXMesh* m = nullptr;
    HRESULT hr = ID3DXMesh::Create(DWORD(file.FaceCount()), DWORD(vertices), options, declaration,
                                   device, &m);
    if (FAILED(hr))
        return hr;

    void* data = nullptr;
    hr = m->LockVertexBuffer(0, &data);
    if (SUCCEEDED(hr)) {
        float* out = static_cast<float*>(data);
        for (size_t i = 0; i < vertices; ++i) {
            std::memcpy(out, &file.positions[3 * i], 12);
            out += 3;
            if (hasNormals) {
                std::memcpy(out, &file.normals[3 * i], 12);
                out += 3;
            }
            if (hasTexCoords) {
                std::memcpy(out, &file.texCoords[2 * i], 8);
                out += 2;
            }
        }
        m->UnlockVertexBuffer();
        hr = m->LockIndexBuffer(0, &data);
    }
    if (SUCCEEDED(hr)) {
        if (m->GetOptions() & D3DXMESH_32BIT) {
            std::memcpy(data, file.indices.data(), file.indices.size() * 4);
        } else {
            uint16_t* out = static_cast<uint16_t*>(data);
            for (size_t i = 0; i < file.indices.size(); ++i)
                out[i] = uint16_t(file.indices[i]);
        }
        m->UnlockIndexBuffer();
    }
    if (FAILED(hr)) {
        m->Release();
        return hr;
    }

    if (adjacency) {
        std::vector<DWORD> faces = ComputeAdjacency(file);
        *adjacency = ID3DXBuffer::Create(faces.size() * sizeof(DWORD), faces.data());
    }
    if (materials) {
        D3DXMATERIAL material = DefaultMaterial();
        *materials = ID3DXBuffer::Create(sizeof material, &material);
    }
    if (effectInstances)
        *effectInstances = ID3DXBuffer::Create(sizeof(D3DXEFFECTINSTANCE));
    if ((adjacency && !*adjacency) || (materials && !*materials) ||
        (effectInstances && !*effectInstances)) {
        for (LPD3DXBUFFER* b : {adjacency, materials, effectInstances}) {
            if (b && *b)
                (*b)->Release(), *b = nullptr;
        }
        m->Release();
        return E_OUTOFMEMORY;
    }
    if (numMaterials)
        *numMaterials = 1;
    *mesh = m;
    return D3D_OK;
}

HRESULT D3DXLoadMeshFromXResource(HMODULE module, LPCSTR name, LPCSTR type, DWORD options,
                                  LPDIRECT3DDEVICE9 device, LPD3DXBUFFER* adjacency,
                                  LPD3DXBUFFER* materials, LPD3DXBUFFER* effectInstances,
                                  DWORD* numMaterials, LPD3DXMESH* mesh) {
    HRSRC found = name && type ? FindResourceA(module, name, type) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) {
        if (adjacency)
            *adjacency = nullptr;
        if (materials)
            *materials = nullptr;
        if (effectInstances)
            *effectInstances = nullptr;
        if (numMaterials)
            *numMaterials = 0;
        if (mesh)
            *mesh = nullptr;
        return D3DXERR_INVALIDDATA;
    }
    // The module's other large resources start being read now, while loading goes on.
    StartResourcePrefetch(module, data);
    return D3DXLoadMeshFromXInMemory(data, SizeofResource(module, found), options, device,
                                     adjacency, materials, effectInstances, numMaterials, mesh);
}
