// The star sky.
#include "scene/sky_sphere.h"

#include "d3dx/d3dx.h"
#include "device/direct3d.h"
#include "scene/texture_size.h"

namespace {

// Loads the star texture and the sphere mesh, and draws the mesh with that texture on stage 0.
// Draw sets only sampler states and the texture; culling, depth, projection and view must already
// be set by the caller, as RenderFrame does.
constexpr int kStarMapResource = 400;
constexpr int kSkyMeshResource = 500;
constexpr DWORD kLodBiasSky = 0xBF7FF972; // -0.9999: keeps the stars sharp

} // namespace

bool CSkySphere::Create(HMODULE module) {
    TextureSize size = SkyTextureSize(theDevice);
    // One mip level only, unlike the planet's maps. DXT5 takes a byte per texel, so 4096 x 2048
    // needs 8 MiB.
    D3DXCreateTextureFromResourceExA(theDevice, module, MAKEINTRESOURCEA(kStarMapResource),
                                     size.width, size.height, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED,
                                     D3DX_FILTER_TRIANGLE, D3DX_FILTER_TRIANGLE, 0, nullptr,
                                     nullptr, &texture);
    SetAutoGenFilter(texture, D3DTEXF_ANISOTROPIC);

    ID3DXBuffer* adjacency = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD materialCount = 0;
    // Runs even if the texture failed. Whatever did load stays in its member until Release.
    D3DXLoadMeshFromXResource(module, MAKEINTRESOURCEA(kSkyMeshResource), RT_RCDATA,
                              D3DXMESH_MANAGED, theDevice, &adjacency, &materials, nullptr,
                              &materialCount, &mesh);
    // Adjacency and materials are by-products of the load that nothing here uses, but the caller
    // owns them.
    if (adjacency)
        adjacency->Release();
    if (materials)
        materials->Release();
    return texture && mesh;
}

void CSkySphere::Draw() {
    theDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, kLodBiasSky);
    theDevice->SetTexture(0, texture);
    theDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    theDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    theDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    theDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    theDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    if (mesh)
        mesh->DrawSubset(0);
    // Sampler 0 is shared with later passes, so wrapping and a zero bias are put back.
    theDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    theDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    theDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0);
}

// Clearing the pointers makes a repeated call harmless and leaves Draw without a mesh to draw.
void CSkySphere::Release() {
    if (texture) {
        texture->Release();
        texture = nullptr;
    }
    if (mesh) {
        mesh->Release();
        mesh = nullptr;
    }
}
