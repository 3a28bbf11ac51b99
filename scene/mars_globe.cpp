// The planet and its atmosphere shell.
#include "scene/mars_globe.h"

#include <cmath>
#include <cstring>

#include "d3dx/d3dx.h"
#include "device/direct3d.h"
#include "flight/camera.h"
#include "scene/scene_globals.h"
#include "scene/scene_message.h"
#include "scene/texture_size.h"

namespace {

// Builds the planet's mesh, shader programs and maps in numbered steps, then draws the mesh twice
// with them. The steps leave their results in members that Draw reads and Release clears, and a
// step with work judges success by whether those members are filled, not by Direct3D result codes.
// Draw also reads theCamera and sunAngle, sets its states straight on the device, and hands the
// device back to fixed-function drawing at the end.
constexpr int kColourMapResource = 410;
constexpr int kNormalMapResource = 412;
constexpr int kShaderSourceResource = 420;
constexpr int kPlanetMeshResource = 501;

// Mip biases that keep the maps crisp at the globe's grazing angles.
constexpr DWORD kLodBiasColour = 0xBF4CC63F; // -0.7999
constexpr DWORD kLodBiasNormal = 0xBF332CA5; // -0.6999

constexpr float kShellRadius = 1.01f;

// The offsets are running sums of the field sizes, 12 + 12 + 8 + 12 = 44 bytes, and must stay in
// step with TangentVertex. The tangent entry gives D3DXComputeTangent a place to write its result.
const D3DVERTEXELEMENT9 kTangentVertexElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    D3DDECL_END(),
};

// SetSamplerState takes a DWORD but reads a mip bias as float bits, so a numeric conversion would
// pass the wrong value. For example, -0.4f becomes 0xBECCCCCD.
DWORD FloatBits(float value) {
    DWORD bits;
    static_assert(sizeof(bits) == sizeof(value), "32-bit float");
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

template <typename T>
void ReleaseAndClear(T*& object) {
    // The pointer is taken by reference, so the caller's own variable becomes null and a second
    // release does nothing.
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Compiles one entry point of the shader source. The compiler's messages are
// shown when `showErrors` says so; the error buffer is always released.
ID3DXBuffer* CompileEntry(HMODULE module, const char* entry, const char* profile, bool showErrors) {
    // Stays null when the entry does not compile. That null is the failure signal for the callers,
    // who own and must release a buffer they do get.
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    D3DXCompileShaderFromResourceA(module, MAKEINTRESOURCEA(kShaderSourceResource), nullptr,
                                   nullptr, entry, profile, 0, &code, &errors, nullptr);
    // The compiler can return warnings here along with good code, so a message does not by itself
    // mean failure.
    if (errors) {
        if (showErrors)
            sceneMessageBox(nullptr, static_cast<const char*>(errors->GetBufferPointer()), nullptr,
                            MB_OK);
        errors->Release();
    }
    return code;
}

IDirect3DVertexShader9* CreateVertexShaderFrom(HMODULE module, const char* entry, bool showErrors) {
    IDirect3DVertexShader9* shader = nullptr;
    // Null comes back both when compilation fails and when the device refuses the code. The byte
    // code is needed only for the creation call and is released right after it.
    if (ID3DXBuffer* code = CompileEntry(module, entry, "vs.1.1", showErrors)) {
        theDevice->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
        code->Release();
    }
    return shader;
}

IDirect3DPixelShader9* CreatePixelShaderFrom(HMODULE module, const char* entry, bool showErrors) {
    IDirect3DPixelShader9* shader = nullptr;
    if (ID3DXBuffer* code = CompileEntry(module, entry, "ps.2.0", showErrors)) {
        theDevice->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
        code->Release();
    }
    return shader;
}

} // namespace

// Two straight lines that meet at d = 4.25, where both give 60, so the glare does not jump. The
// first rises about 18 per unit of distance (d = 2.875 gives 35), the second about 51 (d = 7 gives
// 200). Nothing is clamped: below d = 0.95 the result is negative.
float GlareExponent(float d) {
    if (d <= 4.25f)
        return (d - 1.5f) / 2.75f * 50.0f + 10.0f;
    return (d - 4.25f) / 2.75f * 140.0f + 60.0f;
}

// Steps count down, and step 1 also touches the normal map made in step 3. A number outside 1 to 5
// counts as failure.
bool CMarsGlobe::Create(int step, HMODULE module) {
    switch (step) {
    case 5:
        return CreateMesh(module);
    case 4:
        return CreateShaders(module);
    case 3:
        return CreateNormalMap(module);
    case 2:
        return true; // a step without work, kept for the loading bar's rhythm
    case 1:
        return CreateColourMap(module);
    default:
        return false;
    }
}

bool CMarsGlobe::CreateMesh(HMODULE module) {
    ID3DXMesh* loaded = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD materialCount = 0;
    // The result code is not read; a failed load shows as a null mesh, which skips the cloning
    // below and ends in false.
    D3DXLoadMeshFromXResource(module, MAKEINTRESOURCEA(kPlanetMeshResource), RT_RCDATA,
                              D3DXMESH_SYSTEMMEM, theDevice, &adjacency, &materials, nullptr,
                              &materialCount, &loaded);

    ID3DXMesh* withTangents = nullptr;
    if (loaded &&
        SUCCEEDED(loaded->CloneMesh(D3DXMESH_MANAGED, kTangentVertexElements, theDevice,
                                    &withTangents)) &&
        withTangents) {
        // The first clone only adds room for tangents, which are computed here from the texture
        // coordinates. The second clone becomes the mesh that is kept, so the loaded mesh and the
        // first clone can both be released.
        D3DXComputeTangent(withTangents, 0, 0, 0, TRUE, nullptr);
        withTangents->CloneMesh(D3DXMESH_MANAGED, kTangentVertexElements, theDevice, &mesh);
    }
    ReleaseAndClear(loaded);
    ReleaseAndClear(withTangents);
    ReleaseAndClear(adjacency);
    ReleaseAndClear(materials);

    if (!mesh)
        return false;
    // The declaration is read back from the finished mesh, so it describes the vertices that will
    // really be drawn. If creating it fails, the mesh stays in its member until Release.
    D3DVERTEXELEMENT9 elements[MAX_FVF_DECL_SIZE];
    if (SUCCEEDED(mesh->GetDeclaration(elements)))
        theDevice->CreateVertexDeclaration(elements, &declaration);
    return declaration != nullptr;
}

bool CMarsGlobe::CreateShaders(HMODULE module) {
    // The surface pixel program's messages are not shown: a failure of it is
    // still reported, as a scene failure.
    surfaceVertexShader = CreateVertexShaderFrom(module, "VS_Main_Ultra", true);
    // All four programs are attempted even after one fails, so one run can show the messages of
    // several.
    surfacePixelShader = CreatePixelShaderFrom(module, "PS2_Main_Ultra", false);
    atmosphereVertexShader = CreateVertexShaderFrom(module, "VS_Atmosphere", true);
    atmospherePixelShader = CreatePixelShaderFrom(module, "PS2_Atmosphere", true);
    return surfaceVertexShader && surfacePixelShader && atmosphereVertexShader &&
           atmospherePixelShader;
}

bool CMarsGlobe::CreateNormalMap(HMODULE module) {
    TextureSize size = PlanetTextureSize(theDevice);
    // Zero mip levels asks for the full chain. At four bytes per texel the top level takes 32 MiB
    // at 4096 x 2048 and 16 MiB at the reduced 2048 x 2048.
    D3DXCreateTextureFromResourceExA(theDevice, module, MAKEINTRESOURCEA(kNormalMapResource),
                                     size.width, size.height, 0, 0, D3DFMT_A8R8G8B8,
                                     D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                     nullptr, &normalMap);
    return normalMap != nullptr;
}

bool CMarsGlobe::CreateColourMap(HMODULE module) {
    // The size is asked for again after the normal map was made. Free texture memory may have
    // dropped below the limit by then, so this map can get width 2048 while the normal map has
    // 4096.
    TextureSize size = PlanetTextureSize(theDevice);
    D3DXCreateTextureFromResourceExA(theDevice, module, MAKEINTRESOURCEA(kColourMapResource),
                                     size.width, size.height, 0, 0, D3DFMT_DXT5, D3DPOOL_MANAGED,
                                     D3DX_FILTER_TRIANGLE, D3DX_FILTER_TRIANGLE, 0, nullptr,
                                     nullptr, &colourMap);
    // Accepts a null texture, and changes only one whose top level reports automatic mip
    // generation.
    SetAutoGenFilter(normalMap, D3DTEXF_ANISOTROPIC);
    SetAutoGenFilter(colourMap, D3DTEXF_ANISOTROPIC);
    return colourMap != nullptr;
}

void CMarsGlobe::DrawSurface(float d) {
    theDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, kLodBiasColour);
    theDevice->SetSamplerState(1, D3DSAMP_MIPMAPLODBIAS, kLodBiasNormal);
    theDevice->SetTexture(0, colourMap);
    theDevice->SetTexture(1, normalMap);
    for (DWORD sampler = 0; sampler < 3; ++sampler) {
        theDevice->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        theDevice->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    theDevice->SetSamplerState(3, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    theDevice->SetSamplerState(3, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    theDevice->SetVertexDeclaration(declaration);

    const D3DXVECTOR3& eye = theCamera->eye;
    const D3DXVECTOR3& lookAt = theCamera->lookAt;
    float eyePosition[4] = {eye.x, eye.y, eye.z, 1.0f};
    float viewVector[4] = {lookAt.x, lookAt.y, lookAt.z, GlareExponent(d)};
    D3DXVECTOR4 sun(std::cos(sunAngle), std::sin(sunAngle), 0.0f, 0.0f);
    D3DXVec4Normalize(&sun, &sun);
    theDevice->SetVertexShaderConstantF(0, eyePosition, 1);
    theDevice->SetVertexShaderConstantF(2, viewVector, 1);
    theDevice->SetVertexShaderConstantF(1, &sun.x, 1);
    theDevice->SetVertexShaderConstantF(4, &theCamera->viewProjection._11, 4);

    // A pass whose mesh or programs are missing is skipped; the scene build
    // reports such a globe, so this only guards a partly built one.
    bool surfaceReady = mesh && declaration && surfaceVertexShader && surfacePixelShader;
    theDevice->SetVertexShader(surfaceVertexShader);
    theDevice->SetPixelShader(surfacePixelShader);
    if (surfaceReady)
        mesh->DrawSubset(0);
    // The frame draws the sky with the fixed-function stages before the shell.
    theDevice->SetVertexShader(nullptr);
    theDevice->SetPixelShader(nullptr);
}

void CMarsGlobe::DrawShell() {
    theDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, FloatBits(-0.4f));
    float shell[4] = {std::cos(sunAngle), std::sin(sunAngle), kShellRadius, 0.0f};
    theDevice->SetVertexShaderConstantF(1, shell, 1);
    theDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    theDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    bool shellReady = mesh && declaration && atmosphereVertexShader && atmospherePixelShader;
    theDevice->SetVertexShader(atmosphereVertexShader);
    theDevice->SetPixelShader(atmospherePixelShader);
    theDevice->SetTexture(0, nullptr);
    if (shellReady)
        mesh->DrawSubset(0);

    theDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    theDevice->SetVertexShader(nullptr);
    theDevice->SetPixelShader(nullptr);
    for (DWORD sampler = 0; sampler < 4; ++sampler) {
        theDevice->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        theDevice->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    }
    theDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0);
}

void CMarsGlobe::Release() {
    ReleaseAndClear(colourMap);
    ReleaseAndClear(normalMap);
    ReleaseAndClear(mesh);
    ReleaseAndClear(declaration);
    ReleaseAndClear(surfaceVertexShader);
    ReleaseAndClear(surfacePixelShader);
    ReleaseAndClear(atmospherePixelShader);
    ReleaseAndClear(atmosphereVertexShader);
}
