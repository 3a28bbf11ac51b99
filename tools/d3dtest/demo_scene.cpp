// The demonstration scene: the same device calls as the screensaver's frame,
// in a fixed camera path.
#include "tools/d3dtest/demo_scene.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// Loads a planet scene from a module's resources and draws it with Direct3D 9. Create must succeed
// before Draw, which derives the camera from the frame number and runs sky, planet and sprites in
// that order, so that the later passes blend over the earlier ones. The passes share the device's
// state, and some settings deliberately carry over from one to the next. DrawPlanetView is a
// separate entry that draws only the surface, from a camera given by the caller. Release gives up
// what Create obtained.
struct QuadVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v, u2, v2;
};
// Has to describe QuadVertex exactly, in the order Direct3D fixes for such formats: position,
// diffuse colour, then two pairs of texture coordinates, 32 bytes in total.
constexpr DWORD kQuadFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// Position, normal and texture coordinates take 12 + 12 + 8 bytes, which puts the tangent at
// offset 32 and makes a vertex 44 bytes long.
const D3DVERTEXELEMENT9 kTangentVertex[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    D3DDECL_END(),
};

// Sampler states take a DWORD, so a float has to be passed by its bits; a cast would convert the
// value instead.
DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// Clearing the pointer through the reference means that a second call does not release the object
// again.
template <class T>
void ReleaseAndClear(T*& object) {
    if (object)
        object->Release();
    object = nullptr;
}

// The programs share one source resource and differ by entry point and profile. On failure the
// result is null and a message names the entry; Create detects it in its final check.
template <class Shader>
Shader* CompileEntry(IDirect3DDevice9* device, HMODULE module, const char* entry,
                     const char* profile) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    D3DXCompileShaderFromResourceA(module, MAKEINTRESOURCEA(420), nullptr, nullptr, entry, profile,
                                   0, &code, &errors, nullptr);
    // Warnings also arrive in this buffer, so text here does not mean that compiling failed; only
    // a missing code buffer does.
    if (errors) {
        std::fprintf(stderr, "halvane-d3dtest: %s\n",
                     static_cast<const char*>(errors->GetBufferPointer()));
        errors->Release();
    }
    Shader* shader = nullptr;
    if (code) {
        const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
        // Decided at compile time because each creation method accepts only its own shader type,
        // and the other branch would not compile.
        if constexpr (std::is_same<Shader, IDirect3DVertexShader9>::value)
            device->CreateVertexShader(tokens, &shader);
        else
            device->CreatePixelShader(tokens, &shader);
        code->Release();
    }
    if (!shader)
        std::fprintf(stderr, "halvane-d3dtest: program %s is missing\n", entry);
    return shader;
}

} // namespace

// Loading goes on after a failure, so one run reports as many missing pieces as it can. When the
// result is false, whatever did load stays held until Release. The device is stored without adding
// a reference and must therefore outlive the scene.
bool DemoScene::Create(IDirect3DDevice9* d, HMODULE module, UINT w, UINT h) {
    device = d;
    width = w;
    height = h;
    D3DCAPS9 caps = {};
    device->GetDeviceCaps(&caps);
    // The maps are scaled to this width on loading, so a device limited to smaller textures still
    // gets them, at half the horizontal resolution.
    const UINT mapWidth = caps.MaxTextureWidth >= 4096 ? 4096 : 2048;

    // The star map gets a single level, whereas the 0 in the same position gives the two planet
    // maps a full mip chain.
    D3DXCreateTextureFromResourceExA(device, module, MAKEINTRESOURCEA(400), mapWidth, 2048, 1, 0,
                                     D3DFMT_DXT5, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                     D3DX_FILTER_TRIANGLE, 0, nullptr, nullptr, &starMap);
    // Stored uncompressed, unlike the colour map, as block compression would disturb the
    // directions held in the texels.
    D3DXCreateTextureFromResourceExA(device, module, MAKEINTRESOURCEA(412), mapWidth, 2048, 0, 0,
                                     D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                     0, nullptr, nullptr, &normalMap);
    D3DXCreateTextureFromResourceExA(device, module, MAKEINTRESOURCEA(410), mapWidth, 2048, 0, 0,
                                     D3DFMT_DXT5, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                     D3DX_FILTER_TRIANGLE, 0, nullptr, nullptr, &colourMap);
    // Here mips is the filter used to build the smaller levels, not their number; D3DX_DEFAULT
    // asks for a full chain.
    auto sprite = [&](int id, UINT mips) {
        IDirect3DTexture9* t = nullptr;
        D3DXCreateTextureFromResourceExA(
            device, module, MAKEINTRESOURCEA(id), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
            D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, mips, 0, nullptr, nullptr, &t);
        if (!t)
            std::fprintf(stderr, "halvane-d3dtest: texture %d does not load\n", id);
        return t;
    };
    halo = sprite(360, D3DX_FILTER_POINT);
    disc = sprite(363, D3DX_FILTER_POINT);
    rays = sprite(361, D3DX_FILTER_POINT);
    flareDot = sprite(391, D3DX_FILTER_TRIANGLE);
    flareRing = sprite(395, D3DX_FILTER_TRIANGLE);

    ID3DXBuffer* adjacency = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD materialCount = 0;
    D3DXLoadMeshFromXResource(module, MAKEINTRESOURCEA(500), RT_RCDATA, D3DXMESH_MANAGED, device,
                              &adjacency, &materials, nullptr, &materialCount, &skyMesh);
    // The loader hands over both buffers with a reference. Nothing here uses them, so they are
    // released at once.
    ReleaseAndClear(adjacency);
    ReleaseAndClear(materials);
    ID3DXMesh* loaded = nullptr;
    // This copy only serves as the source of the clone, so it stays in system memory and is
    // released whether or not cloning works.
    D3DXLoadMeshFromXResource(module, MAKEINTRESOURCEA(501), RT_RCDATA, D3DXMESH_SYSTEMMEM, device,
                              nullptr, nullptr, nullptr, nullptr, &loaded);
    if (loaded) {
        ID3DXMesh* clone = nullptr;
        // Cloning into kTangentVertex makes room for tangents, which the call below computes from
        // the geometry and texture coordinates.
        loaded->CloneMesh(D3DXMESH_MANAGED, kTangentVertex, device, &clone);
        if (clone) {
            D3DXComputeTangent(clone, 0, 0, 0, TRUE, nullptr);
            planetMesh = clone;
        }
        loaded->Release();
    }
    if (planetMesh) {
        // Taken from the mesh itself, so that the declaration matches the vertices that DrawSubset
        // will feed.
        D3DVERTEXELEMENT9 elements[MAX_FVF_DECL_SIZE];
        planetMesh->GetDeclaration(elements);
        device->CreateVertexDeclaration(elements, &planetDeclaration);
    }
    surfaceVertex = CompileEntry<IDirect3DVertexShader9>(device, module, "VS_Main_Ultra", "vs.1.1");
    surfacePixel = CompileEntry<IDirect3DPixelShader9>(device, module, "PS2_Main_Ultra", "ps.2.0");
    shellVertex = CompileEntry<IDirect3DVertexShader9>(device, module, "VS_Atmosphere", "vs.1.1");
    shellPixel = CompileEntry<IDirect3DPixelShader9>(device, module, "PS2_Atmosphere", "ps.2.0");
    // Room for one quad, which DrawSprite rewrites for every sprite.
    device->CreateVertexBuffer(4 * sizeof(QuadVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                               kQuadFvf, D3DPOOL_SYSTEMMEM, &quadBuffer, nullptr);

    const bool complete = starMap && colourMap && normalMap && halo && disc && rays && flareDot &&
                          flareRing && skyMesh && planetMesh && planetDeclaration &&
                          surfaceVertex && surfacePixel && shellVertex && shellPixel && quadBuffer;
    if (!complete)
        std::fprintf(stderr, "halvane-d3dtest: the scene is incomplete\n");
    return complete;
}

// Null pointers are passed over, so this also cleans up after a Create that failed halfway. The
// device is left alone because no reference to it was taken.
void DemoScene::Release() {
    ReleaseAndClear(quadBuffer);
    ReleaseAndClear(shellPixel);
    ReleaseAndClear(shellVertex);
    ReleaseAndClear(surfacePixel);
    ReleaseAndClear(surfaceVertex);
    ReleaseAndClear(planetDeclaration);
    ReleaseAndClear(planetMesh);
    ReleaseAndClear(skyMesh);
    ReleaseAndClear(flareRing);
    ReleaseAndClear(flareDot);
    ReleaseAndClear(rays);
    ReleaseAndClear(disc);
    ReleaseAndClear(halo);
    ReleaseAndClear(normalMap);
    ReleaseAndClear(colourMap);
    ReleaseAndClear(starMap);
}

void DemoScene::Draw(int frame) {
    // The camera circles slowly at distance 2.6, a little above the equator.
    const float heading = 0.004f * float(frame);
    // Frame 0 puts the eye at (0, 0.7, -2.6) and the target at (0.25, 0, 0); a full circle takes
    // 2π / 0.004, about 1571 frames. The target lies at right angles to the eye's heading, which
    // keeps the planet's centre away from the middle of the screen.
    const D3DXVECTOR3 eye(2.6f * std::sin(heading), 0.7f, -2.6f * std::cos(heading));
    const D3DXVECTOR3 target(0.25f * std::cos(heading), 0.0f, 0.25f * std::sin(heading));
    D3DXVECTOR3 forward = target - eye;
    D3DXVec3Normalize(&forward, &forward);
    const D3DXVECTOR3 worldUp(0, 1, 0);
    // Subtracting the part along forward leaves an up vector square to the view. It is shorter
    // than one whenever the camera tilts, so DrawSprites normalises its own copy.
    D3DXVECTOR3 up = worldUp - forward * D3DXVec3Dot(&forward, &worldUp);

    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    D3DCAPS9 caps = {};
    device->GetDeviceCaps(&caps);
    // A common starting point for the passes. DrawSky then changes stage 0 to linear filtering and
    // leaves it so, which means the planet's colour map is sampled linearly too.
    for (DWORD s = 0; s < 4; ++s) {
        device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
        device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
        device->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        // The capability may be reported as 0, while the state needs at least 1.
        device->SetSamplerState(s, D3DSAMP_MAXANISOTROPY,
                                caps.MaxAnisotropy ? caps.MaxAnisotropy : 1);
    }

    DrawSky(forward, up);

    D3DXMATRIX view, projection, viewProjection;
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 4, float(width) / float(height), 0.1f,
                               100.0f);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    DrawPlanet(eye, viewProjection);

    // The field of view stays the same, so sprites line up with the planet, but the depth range is
    // wider. Depths still sort correctly: a planet point 2.6 ahead was stored as about 0.96, and
    // the sun 50 ahead comes to about 0.9998, so the planet hides it.
    D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 4, float(width) / float(height), 0.01f,
                               300.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    DrawSprites(eye, forward, up);
    device->EndScene();
}

// Draws a complete frame of its own, including the clear and the scene brackets, so it must not be
// called between another BeginScene and EndScene. It reads three floats from eye, two from sun and
// sixteen from matrix.
void DemoScene::DrawPlanetView(const float* eye, const float* sun, const float* matrix,
                               bool linearOnly) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    D3DCAPS9 caps = {};
    device->GetDeviceCaps(&caps);
    const DWORD filter = linearOnly ? D3DTEXF_LINEAR : D3DTEXF_ANISOTROPIC;
    for (DWORD s = 0; s < 2; ++s) {
        // Stage 0 stays linear whatever linearOnly says, which agrees with Draw; the flag affects
        // only the normal map.
        device->SetSamplerState(s, D3DSAMP_MAGFILTER, s == 0 ? DWORD(D3DTEXF_LINEAR) : filter);
        device->SetSamplerState(s, D3DSAMP_MINFILTER, s == 0 ? DWORD(D3DTEXF_LINEAR) : filter);
        device->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(s, D3DSAMP_MAXANISOTROPY,
                                caps.MaxAnisotropy ? caps.MaxAnisotropy : 1);
        // Clamping keeps filtering at a map's border from mixing in texels of the opposite border.
        device->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    SetSurfacePassStates();
    device->SetVertexDeclaration(planetDeclaration);
    const float eyeConstant[4] = {eye[0], eye[1], eye[2], 1};
    const float sunConstant[4] = {sun[0], sun[1], 0, 0};
    device->SetVertexShaderConstantF(0, eyeConstant, 1);
    device->SetVertexShaderConstantF(1, sunConstant, 1);
    device->SetVertexShaderConstantF(4, matrix, 4);
    device->SetVertexShader(surfaceVertex);
    device->SetPixelShader(surfacePixel);
    if (planetMesh && surfaceVertex && surfacePixel)
        planetMesh->DrawSubset(0);
    // Without this, later fixed-function drawing would still run through the planet's programs.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->EndScene();
}

// The surface pass's depth, culling, blending, level biases and maps, as the
// saver sets them.
void DemoScene::SetSurfacePassStates() {
    // DrawPlanet and DrawPlanetView both come through here, so a change affects both pictures.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // This state expects the bits of a float, so the two words are not integers.
    device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0xBF4CC63F);
    device->SetSamplerState(1, D3DSAMP_MIPMAPLODBIAS, 0xBF332CA5);
    device->SetTexture(0, colourMap);
    device->SetTexture(1, normalMap);
}

void DemoScene::DrawSky(const D3DXVECTOR3& forward, const D3DXVECTOR3& up) {
    // The opposite of the planet's culling, so that the inner side of the sphere is shown.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // With depth neither tested nor written, the buffer keeps its cleared value and whatever is
    // drawn later appears in front of the sky.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    D3DXMATRIX view, projection;
    // Only the camera's direction is used. Looking along +Z puts this eye at (0, 0, -99), wherever
    // the real camera is, so the stars turn with the view but never shift as the camera moves.
    const D3DXVECTOR3 eye = forward * -99.0f, origin(0, 0, 0);
    D3DXMatrixLookAtLH(&view, &eye, &origin, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.2566371f, float(width) / float(height), 0.01f,
                               300.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0xBF7FF972);
    device->SetTexture(0, starMap);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    if (skyMesh)
        skyMesh->DrawSubset(0);
    // Addressing and level bias go back to their defaults for the next user of stage 0; the linear
    // filters set above remain.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0);
}

void DemoScene::DrawPlanet(const D3DXVECTOR3& eye, const D3DXMATRIX& viewProjection) {
    // Returns before touching any state, so the sprites can still be drawn over the sky.
    if (!planetMesh || !surfaceVertex || !surfacePixel)
        return;
    SetSurfacePassStates();
    for (DWORD s = 0; s < 3; ++s) {
        device->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    device->SetVertexDeclaration(planetDeclaration);
    const float eyeConstant[4] = {eye.x, eye.y, eye.z, 1};
    // The sun stays in the plane y = 0, so these two numbers are the x and z of its direction.
    // DrawSprites places the visible sun by the same angle, and the two must agree.
    const float sun[4] = {std::cos(sunAngle), std::sin(sunAngle), 0, 0};
    const float glare[4] = {0, 0, 0, 30.0f};
    device->SetVertexShaderConstantF(0, eyeConstant, 1);
    device->SetVertexShaderConstantF(1, sun, 1);
    device->SetVertexShaderConstantF(2, glare, 1);
    // Sent row by row without transposing, the same layout that DrawPlanetView expects of its
    // matrix.
    device->SetVertexShaderConstantF(4, &viewProjection.m[0][0], 4);
    device->SetVertexShader(surfaceVertex);
    device->SetPixelShader(surfacePixel);
    planetMesh->DrawSubset(0);

    device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, FloatBits(-0.4f));
    // Replaces register 1 for the second pass over the same mesh. The eye and the matrix remain in
    // their registers from the surface pass.
    const float shell[4] = {std::cos(sunAngle), std::sin(sunAngle), 1.01f, 0};
    device->SetVertexShaderConstantF(1, shell, 1);
    // The shell is still tested against the surface but leaves no depth, so it cannot hide the
    // sprites drawn afterwards.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetVertexShader(shellVertex);
    device->SetPixelShader(shellPixel);
    device->SetTexture(0, nullptr);
    if (shellVertex && shellPixel)
        planetMesh->DrawSubset(0);

    // Returns the device to fixed-function drawing for the sprites. Unbinding the normal map
    // matters because stage 1 is set to multiply its texture into the result.
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(1, nullptr);
    for (DWORD s = 0; s < 4; ++s) {
        device->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    }
    device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0);
}

void DemoScene::DrawSprite(IDirect3DTexture9* texture, const D3DXVECTOR3& centre,
                           const D3DXVECTOR3& up, const D3DXVECTOR3& side, float halfSize,
                           D3DCOLOR colour) {
    void* data = nullptr;
    // Discarding lets the one buffer be refilled while an earlier sprite's draw may still be
    // pending. If the lock fails, this sprite is skipped.
    if (!quadBuffer || FAILED(quadBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)))
        return;
    // The corners lie at the tips of up and side, so the quad stands on one corner and halfSize is
    // half its diagonal: 5 gives edges of about 7.07. The strip order up, -side, side, -up makes
    // two triangles that share the sideways diagonal.
    const D3DXVECTOR3 a = up * halfSize, b = side * halfSize;
    const QuadVertex quad[4] = {{a.x, a.y, a.z, colour, 1, 0, 0, 0},
                                {-b.x, -b.y, -b.z, colour, 1, 1, 0, 0},
                                {b.x, b.y, b.z, colour, 0, 0, 0, 0},
                                {-a.x, -a.y, -a.z, colour, 0, 1, 0, 0}};
    std::memcpy(data, quad, sizeof quad);
    quadBuffer->Unlock();
    D3DXMATRIX world;
    // Corners are relative to the centre, and the world matrix moves them into place. It stays set
    // afterwards; DrawSprites restores the identity at its end.
    D3DXMatrixTranslation(&world, centre.x, centre.y, centre.z);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTexture(0, texture);
    device->SetStreamSource(0, quadBuffer, 0, sizeof(QuadVertex));
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void DemoScene::DrawSprites(const D3DXVECTOR3& eye, const D3DXVECTOR3& forward,
                            const D3DXVECTOR3& up) {
    // Also replaces the vertex declaration left by the planet, which does not fit these vertices.
    device->SetFVF(kQuadFvf);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    // Sprites add light in proportion to their alpha: with vertex alpha 72 the rays contribute at
    // most 72 / 255, about 28 percent. No depth is written, so overlapping sprites at the same
    // place do not block one another.
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    D3DXVECTOR3 side;
    // Points to the viewer's left: forward +Z and up +Y give -X.
    D3DXVec3Cross(&side, &forward, &up);
    D3DXVECTOR3 unitUp = up;
    D3DXVec3Normalize(&unitUp, &unitUp);
    D3DXVec3Normalize(&side, &side);
    const D3DXVECTOR3 sun(std::cos(sunAngle) * 50.0f, 0.0f, std::sin(sunAngle) * 50.0f);
    DrawSprite(rays, sun, unitUp, side, 9.0f, D3DCOLOR_ARGB(72, 204, 184, 174));
    DrawSprite(halo, sun, unitUp, side, 5.0f, D3DCOLOR_ARGB(150, 255, 255, 255));
    DrawSprite(disc, sun, unitUp, side, 1.6f, D3DCOLOR_ARGB(255, 255, 243, 166));
    // Three flare elements on the line from the sun's image through the screen centre.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    D3DXVECTOR3 toSun = sun - eye;
    D3DXVec3Normalize(&toSun, &toSun);
    // start lies one unit ahead, at the screen centre, and start + axis equals eye + toSun, in
    // line with the sun. A position of 0.6 therefore falls between centre and sun, while -0.3 and
    // -0.8 fall on the opposite side.
    const D3DXVECTOR3 axis = toSun - forward, start = eye + forward;
    const float positions[3] = {0.6f, -0.3f, -0.8f};
    for (int i = 0; i < 3; ++i) {
        // The middle element is the ring; the half sizes grow as 0.02, 0.04 and 0.06.
        DrawSprite(i == 1 ? flareRing : flareDot, start + axis * positions[i], unitUp, side,
                   0.02f + 0.02f * float(i), D3DCOLOR_ARGB(37, 160, 200, 255));
    }
    // Undoes the last sprite's translation and the additive blending, so that neither carries over
    // into later drawing.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}
