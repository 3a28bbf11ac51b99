// ID3DXMesh: an indexed triangle list in a device vertex buffer and index
// buffer, with one attribute subset (0) covering every face; loading from .X
// resources and cloning into other vertex layouts.
//
// Options are the D3DXMESH flags: they choose the pools and usages of the two
// buffers and 16- or 32-bit indices. Faces are drawn with
// DrawIndexedPrimitive after setting the mesh's own vertex format (its FVF, or
// a vertex declaration when the layout has no FVF).
#pragma once

#include <d3d9.h>

#include <vector>

#include "d3dx/buffer.h"
#include "d3dx/vertex_format.h"

// D3DXMESH option flags.
enum D3DXMESH {
    D3DXMESH_32BIT = 0x001,
    D3DXMESH_DONOTCLIP = 0x002,
    D3DXMESH_POINTS = 0x004,
    D3DXMESH_RTPATCHES = 0x008,
    D3DXMESH_NPATCHES = 0x4000,
    D3DXMESH_VB_SYSTEMMEM = 0x010,
    D3DXMESH_VB_MANAGED = 0x020,
    D3DXMESH_VB_WRITEONLY = 0x040,
    D3DXMESH_VB_DYNAMIC = 0x080,
    D3DXMESH_VB_SOFTWAREPROCESSING = 0x8000,
    D3DXMESH_IB_SYSTEMMEM = 0x100,
    D3DXMESH_IB_MANAGED = 0x200,
    D3DXMESH_IB_WRITEONLY = 0x400,
    D3DXMESH_IB_DYNAMIC = 0x800,
    D3DXMESH_IB_SOFTWAREPROCESSING = 0x10000,
    D3DXMESH_VB_SHARE = 0x1000,
    D3DXMESH_USEHWONLY = 0x2000,
    D3DXMESH_SYSTEMMEM = 0x110,
    D3DXMESH_MANAGED = 0x220,
    D3DXMESH_WRITEONLY = 0x440,
    D3DXMESH_DYNAMIC = 0x880,
    D3DXMESH_SOFTWAREPROCESSING = 0x18000,
};

// A material as a mesh file names it.
struct D3DXMATERIAL {
    D3DMATERIAL9 MatD3D;
    LPSTR pTextureFilename;
};

// An effect a mesh file names for a material; our loader gives empty ones.
struct D3DXEFFECTINSTANCE {
    LPSTR pEffectFilename;
    DWORD NumDefaults;
    void* pDefaults;
};

class ID3DXMesh {
public:
    // Draws the faces of subset attribId (subset 0 is every face; others are empty).
    HRESULT DrawSubset(DWORD attribId);
    DWORD GetNumFaces();
    DWORD GetNumVertices();
    // The flexible vertex format of the layout, 0 when it has none.
    DWORD GetFVF();
    // Copies the layout, D3DDECL_END included.
    HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]);
    DWORD GetNumBytesPerVertex();
    DWORD GetOptions();
    // The device the mesh lives on (adds a reference).
    HRESULT GetDevice(LPDIRECT3DDEVICE9* device);
    // A copy with new options in another layout (see ConvertVertices).
    HRESULT CloneMesh(DWORD options, const D3DVERTEXELEMENT9* declaration, LPDIRECT3DDEVICE9 device,
                      ID3DXMesh** cloneMesh);
    // A copy with new options in a flexible vertex format.
    HRESULT CloneMeshFVF(DWORD options, DWORD fvf, LPDIRECT3DDEVICE9 device, ID3DXMesh** cloneMesh);
    // The buffers themselves (each adds a reference).
    HRESULT GetVertexBuffer(LPDIRECT3DVERTEXBUFFER9* vertexBuffer);
    HRESULT GetIndexBuffer(LPDIRECT3DINDEXBUFFER9* indexBuffer);
    // Maps the whole vertex or index buffer.
    HRESULT LockVertexBuffer(DWORD flags, LPVOID* data);
    HRESULT UnlockVertexBuffer();
    HRESULT LockIndexBuffer(DWORD flags, LPVOID* data);
    HRESULT UnlockIndexBuffer();
    ULONG AddRef();
    ULONG Release();

    // Creates an empty mesh: the buffers exist, their contents are undefined.
    static HRESULT Create(DWORD numFaces, DWORD numVertices, DWORD options,
                          const D3DVERTEXELEMENT9* declaration, LPDIRECT3DDEVICE9 device,
                          ID3DXMesh** mesh);

private:
    ID3DXMesh() = default;
    ~ID3DXMesh();
    ID3DXMesh(const ID3DXMesh&) = delete;
    ID3DXMesh& operator=(const ID3DXMesh&) = delete;

    LPDIRECT3DDEVICE9 device = nullptr;
    LPDIRECT3DVERTEXBUFFER9 vertexBuffer = nullptr;
    LPDIRECT3DINDEXBUFFER9 indexBuffer = nullptr;
    LPDIRECT3DVERTEXDECLARATION9 vertexDeclaration = nullptr; // made on first draw without FVF
    std::vector<D3DVERTEXELEMENT9> layout;                    // D3DDECL_END included
    DWORD fvf = 0;
    DWORD stride = 0;
    DWORD numFaces = 0;
    DWORD numVertices = 0;
    DWORD options = 0;
    ULONG references = 1;
};
typedef ID3DXMesh* LPD3DXMESH;

// Creates an empty mesh in a vertex declaration.
HRESULT D3DXCreateMesh(DWORD numFaces, DWORD numVertices, DWORD options,
                       const D3DVERTEXELEMENT9* declaration, LPDIRECT3DDEVICE9 device,
                       LPD3DXMESH* mesh);

// Loads the first mesh of a binary or compressed .X file held in memory. The
// vertex format is the file's: positions, then normals and one set of texture
// coordinates when the file has them. adjacency gets three face indices per
// face (0xFFFFFFFF on an open edge), edges matched by vertex position;
// materials gets one default material (the file's material lists are not
// read); effectInstances gets one empty instance a material. Each of the four
// outputs may be null.
HRESULT D3DXLoadMeshFromXInMemory(LPCVOID memory, DWORD sizeOfMemory, DWORD options,
                                  LPDIRECT3DDEVICE9 device, LPD3DXBUFFER* adjacency,
                                  LPD3DXBUFFER* materials, LPD3DXBUFFER* effectInstances,
                                  DWORD* numMaterials, LPD3DXMESH* mesh);

// The same from the resource `name` of type `type` in `module`.
HRESULT D3DXLoadMeshFromXResource(HMODULE module, LPCSTR name, LPCSTR type, DWORD options,
                                  LPDIRECT3DDEVICE9 device, LPD3DXBUFFER* adjacency,
                                  LPD3DXBUFFER* materials, LPD3DXBUFFER* effectInstances,
                                  DWORD* numMaterials, LPD3DXMESH* mesh);
