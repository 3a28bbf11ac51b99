// D3DXComputeTangent over a mesh's vertex and index buffers.
#include "d3dx/tangents.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "d3dx/tangent_frame.h"

namespace {

// Reads one float element of every vertex into a tight array.
void Gather(const unsigned char* vertices, DWORD stride, size_t count,
            const D3DVERTEXELEMENT9& element, int floats, std::vector<float>* out) {
    // The output holds the element and nothing between: count times floats values, so 100 normals
    // take 300 floats.
    out->resize(count * size_t(floats));
    for (size_t i = 0; i < count; ++i) {
        // The source advances by the whole vertex and the destination by the element alone. With a
        // stride of 32 and an Offset of 12, the normal of vertex 2 is read from byte 76 and lands
        // at float 6.
        std::memcpy(out->data() + i * size_t(floats), vertices + i * stride + element.Offset,
                    size_t(floats) * 4);
    }
}

// Writes a float3 (or float4 with w = 1) element of every vertex.
void Scatter(unsigned char* vertices, DWORD stride, size_t count, const D3DVERTEXELEMENT9& element,
             const std::vector<float>& values) {
    for (size_t i = 0; i < count; ++i) {
        float v[4] = {values[3 * i], values[3 * i + 1], values[3 * i + 2], 1.0f};
        // The size follows the declared type, so a float3 element gets 12 bytes and whatever lies
        // after it in the vertex keeps its value.
        std::memcpy(vertices + i * stride + element.Offset, v,
                    element.Type == D3DDECLTYPE_FLOAT4 ? 16 : 12);
    }
}

// A null element counts as no vector, which lets the caller reject a missing tangent and a wrongly
// typed one with a single test.
bool IsVector(const D3DVERTEXELEMENT9* e) {
    return e && (e->Type == D3DDECLTYPE_FLOAT3 || e->Type == D3DDECLTYPE_FLOAT4);
}

} // namespace

HRESULT D3DXComputeTangent(LPD3DXMESH mesh, DWORD texStage, DWORD tangentIndex, DWORD binormIndex,
                           DWORD wrap, const DWORD*) {
    // These limits also make the BYTE casts below lossless; an index of 256 would otherwise be
    // looked up as 0.
    if (!mesh || texStage > 7 || tangentIndex > 15 || binormIndex > 15)
        return D3DERR_INVALIDCALL;
    D3DVERTEXELEMENT9 layout[MAX_FVF_DECL_SIZE];
    mesh->GetDeclaration(layout);
    const D3DVERTEXELEMENT9* position = FindElement(layout, D3DDECLUSAGE_POSITION, 0);
    const D3DVERTEXELEMENT9* normal = FindElement(layout, D3DDECLUSAGE_NORMAL, 0);
    const D3DVERTEXELEMENT9* texCoord = FindElement(layout, D3DDECLUSAGE_TEXCOORD, BYTE(texStage));
    const D3DVERTEXELEMENT9* tangent =
        FindElement(layout, D3DDECLUSAGE_TANGENT, BYTE(tangentIndex));
    const D3DVERTEXELEMENT9* binormal =
        FindElement(layout, D3DDECLUSAGE_BINORMAL, BYTE(binormIndex));
    // The tangent is required, while a missing binormal passes and only a binormal of another type
    // is refused.
    if (!position || position->Type != D3DDECLTYPE_FLOAT3 || !normal ||
        normal->Type != D3DDECLTYPE_FLOAT3 || !texCoord || texCoord->Type != D3DDECLTYPE_FLOAT2 ||
        !IsVector(tangent) || (binormal && !IsVector(binormal))) {
        return D3DERR_INVALIDCALL;
    }

    size_t vertices = mesh->GetNumVertices(), faces = mesh->GetNumFaces();
    DWORD stride = mesh->GetNumBytesPerVertex();
    // Indices are widened to 32 bits whatever the mesh stores, because the computation takes one
    // index type.
    std::vector<uint32_t> indices(faces * 3);
    void* data = nullptr;
    HRESULT hr = mesh->LockIndexBuffer(D3DLOCK_READONLY, &data);
    if (FAILED(hr))
        return hr;
    if (mesh->GetOptions() & D3DXMESH_32BIT) {
        std::memcpy(indices.data(), data, indices.size() * 4);
    } else {
        const uint16_t* in = static_cast<const uint16_t*>(data);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = in[i];
    }
    mesh->UnlockIndexBuffer();

    // The index buffer is already unlocked here, so the early return leaves no lock behind. The
    // flags are 0 because this buffer is both read and written.
    hr = mesh->LockVertexBuffer(0, &data);
    if (FAILED(hr))
        return hr;
    unsigned char* bytes = static_cast<unsigned char*>(data);
    std::vector<float> positions, normals, texCoords, tangents, binormals;
    Gather(bytes, stride, vertices, *position, 3, &positions);
    Gather(bytes, stride, vertices, *normal, 3, &normals);
    Gather(bytes, stride, vertices, *texCoord, 2, &texCoords);
    TangentFrameInput input;
    input.positions = positions.data();
    input.normals = normals.data();
    input.texCoords = texCoords.data();
    input.vertexCount = vertices;
    input.indices = indices.data();
    input.triangleCount = faces;
    input.wrap = wrap != 0;
    bool ok = ComputeTangentFrame(input, &tangents, &binormals);
    // On failure the result arrays are empty and must not be scattered; the vertices stay as they
    // were, and the unlock below runs either way.
    if (ok) {
        Scatter(bytes, stride, vertices, *tangent, tangents);
        if (binormal)
            Scatter(bytes, stride, vertices, *binormal, binormals);
    }
    mesh->UnlockVertexBuffer();
    return ok ? D3D_OK : D3DERR_INVALIDCALL;
}
