// The scene's smaller rules: texture sizes from the device's limits, the glare
// exponent, the two projections, the sky's and the planet's draw calls.
#include "tests/scene/scene_test_fixture.h"

#include <cmath>

#include "scene/mars_globe.h"
#include "scene/projection.h"
#include "scene/sky_sphere.h"
#include "scene/texture_size.h"

namespace {

using ScenePartsTest = SceneTest;

// Only a texture that makes its own mip levels gets the automatic mip filter;
// the runtime rejects the call for the others.
TEST_F(ScenePartsTest, AutoGenFilterOnlyWhereTheTextureMakesItsLevels) {
    // The dynamic case shows that a nonzero usage is not enough: the flag for automatic levels
    // itself must be set.
    struct Case {
        DWORD usage;
        int calls;
    } cases[] = {{0, 0}, {D3DUSAGE_AUTOGENMIPMAP, 1}, {D3DUSAGE_DYNAMIC, 0}};
    for (const Case& c : cases) {
        IDirect3DTexture9* texture = nullptr;
        device.CreateTexture(64, 64, 0, c.usage, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                             nullptr);
        ASSERT_NE(texture, nullptr);
        device.log.Clear();
        SetAutoGenFilter(texture, D3DTEXF_ANISOTROPIC);
        EXPECT_EQ(device.log.CountPrefix("SetAutoGenFilterType("), c.calls) << c.usage;
        texture->Release();
    }
    SetAutoGenFilter(nullptr, D3DTEXF_ANISOTROPIC); // a missing texture is left alone
}

TEST_F(ScenePartsTest, TextureSizesFollowTheDevicesLimits) {
    const UINT MiB = 1u << 20;
    // Both maps are 4096 wide unless the device's limit is too small, as at 2048. The planet alone
    // also needs 100 MiB free: at 99 MiB its width drops to 2048 while the sky keeps 4096, and
    // exactly 100 MiB is enough. If the limits can't be read, the planet skips the memory check
    // too, so even 1 MiB gives 4096.
    struct Case {
        UINT maxWidth;
        UINT freeMemory;
        HRESULT capsResult;
        UINT skyWidth, planetWidth;
    } cases[] = {
        {4096, 512 * MiB, D3D_OK, 4096, 4096},
        {2048, 512 * MiB, D3D_OK, 2048, 2048},
        {8192, 99 * MiB, D3D_OK, 4096, 2048},
        {4096, 100 * MiB, D3D_OK, 4096, 4096},
        {1024, 1 * MiB, D3DERR_INVALIDCALL, 4096, 4096}, // unreadable limits: both checks skipped
    };
    for (const Case& c : cases) {
        device.caps.MaxTextureWidth = c.maxWidth;
        device.availableTextureMem = c.freeMemory;
        // Written in every pass, D3D_OK included, so one case's result can't carry over into the
        // next.
        device.results["GetDeviceCaps"] = c.capsResult;
        TextureSize sky = SkyTextureSize(&device);
        TextureSize planet = PlanetTextureSize(&device);
        EXPECT_EQ(sky.width, c.skyWidth) << c.maxWidth << " " << c.freeMemory;
        EXPECT_EQ(planet.width, c.planetWidth) << c.maxWidth << " " << c.freeMemory;
        // Only the width is reduced, which makes the smaller map a square of 2048 by 2048.
        EXPECT_EQ(sky.height, 2048u);
        EXPECT_EQ(planet.height, 2048u);
    }
}

TEST_F(ScenePartsTest, PlanetMapsAskForFreeMemoryEachTime) {
    // The first map may use up the memory the second would have needed.
    device.availableTextureMem = 100u << 20;
    EXPECT_EQ(PlanetTextureSize(&device).width, 4096u);
    // 100 - 32 leaves 68 MiB, below the planet's limit of 100.
    device.availableTextureMem -= 32u << 20;
    EXPECT_EQ(PlanetTextureSize(&device).width, 2048u);
    // Two sizes, two queries: an answer kept from the first map would have given the second 4096
    // as well.
    EXPECT_EQ(device.log.Count("GetAvailableTextureMem()"), 2);
}

TEST_F(ScenePartsTest, GlareExponent) {
    // The exponent bends at 4.25. Above it the line climbs from 60 to 200 over 2.75 units, so 5.0
    // gives 60 + 0.75 / 2.75 * 140 = 98.18.
    struct Case {
        float d, g;
    } cases[] = {{1.5f, 10.0f}, {4.25f, 60.0f}, {7.0f, 200.0f}, {5.0f, 98.181816f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GlareExponent(c.d), c.g) << c.d;
    // One ten-thousandth past the joint adds about 0.005, which the tolerance of 0.01 covers.
    EXPECT_NEAR(GlareExponent(4.2501f), 60.0f, 0.01f); // no jump at the joint
}

TEST_F(ScenePartsTest, SkyAspectPerMonitorType) {
    // Types 0 to 3 are 4:3, 5:4, 16:9 and 16:10. Unknown types, negative ones included, fall back
    // to 5:4.
    const float aspects[] = {1.3333334f, 1.25f, 1.7777778f, 1.6f, 1.25f, 1.25f};
    const int types[] = {0, 1, 2, 3, 7, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(SkyAspect(types[i]), aspects[i]) << types[i];
}

TEST_F(ScenePartsTest, MainProjectionWithZeroHeight) {
    PrepareLikeTheBuild();
    // Cleared first, so that the flag found set below must come from SetMainProjection.
    theCamera->changed = false;
    saver.SetMainProjection(1024, 0);
    EXPECT_EQ(saver.projWidth, 1024);
    // A height of 0 counts as 1, which keeps the aspect finite: 1024 / 1 = 1024.
    EXPECT_EQ(saver.projHeight, 1);
    EXPECT_EQ(theCamera->aspect, 1024.0f);
    EXPECT_TRUE(theCamera->changed);
    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovLH(&expected, 3.14159265f / 4, 1024.0f, 0.01f, 300.0f);
    EXPECT_EQ(D3DXMATRIX(device.transforms[D3DTS_PROJECTION]), expected);

    theDevice = nullptr; // without a device nothing happens
    saver.SetMainProjection(640, 480);
    // The old width shows that the call returns before it stores the new size.
    EXPECT_EQ(saver.projWidth, 1024);
    theDevice = &device;
}

TEST_F(ScenePartsTest, SkyDrawRestoresItsSamplerStates) {
    CSkySphere sky;
    device.CreateTexture(8, 8, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &sky.texture, nullptr);
    device.log.Clear();
    sky.Draw();
    // States 1, 2 and 8 are changed for the sky and put back at the end, while 5, 6 and 7 keep the
    // value 2. The sky has only a texture here, so the log holds no draw call.
    EXPECT_EQ(device.log.lines,
              (std::vector<std::string>{"SetSamplerState(0, 8, 3212835186)", "SetTexture(0, tex1)",
                                        "SetSamplerState(0, 5, 2)", "SetSamplerState(0, 6, 2)",
                                        "SetSamplerState(0, 7, 2)", "SetSamplerState(0, 1, 3)",
                                        "SetSamplerState(0, 2, 3)", "SetSamplerState(0, 1, 1)",
                                        "SetSamplerState(0, 2, 1)", "SetSamplerState(0, 8, 0)"}));
    sky.Release();
    EXPECT_EQ(sky.texture, nullptr);
}

TEST_F(ScenePartsTest, PlanetConstantsAndPasses) {
    PrepareLikeTheBuild();
    theCamera->eye = D3DXVECTOR3(0.5f, 1.0f, -2.0f);
    theCamera->lookAt = D3DXVECTOR3(0.1f, 0.2f, 0.0f);
    theCamera->aspect = 1.5f;
    theCamera->changed = true;
    theCamera->Update();
    sunAngle = 0.7f;

    CMarsGlobe mars;
    device.CreateTexture(8, 8, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &mars.colourMap, nullptr);
    device.CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &mars.normalMap, nullptr);
    const DWORD tokens[] = {0xFFFE0101, 0x0000FFFF};
    device.CreateVertexShader(tokens, &mars.surfaceVertexShader);
    device.CreatePixelShader(tokens, &mars.surfacePixelShader);
    device.CreateVertexShader(tokens, &mars.atmosphereVertexShader);
    device.CreatePixelShader(tokens, &mars.atmospherePixelShader);
    device.log.Clear();
    mars.DrawSurface(1.5f);
    mars.DrawShell();

    const auto& c = device.vertexConstantHistory;
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0], (std::pair<UINT, std::vector<float>>{0, {0.5f, 1.0f, -2.0f, 1.0f}}));
    EXPECT_EQ(c[1], (std::pair<UINT, std::vector<float>>{2, {0.1f, 0.2f, 0.0f, 10.0f}}));
    EXPECT_EQ(c[2].first, 1u);
    EXPECT_FLOAT_EQ(c[2].second[0], std::cos(0.7f));
    EXPECT_FLOAT_EQ(c[2].second[1], std::sin(0.7f));
    EXPECT_EQ(c[2].second[2], 0.0f);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(c[3 + row].first, UINT(4 + row));
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(c[3 + row].second[col], theCamera->viewProjection.m[row][col]);
    }
    EXPECT_EQ(c[7].first, 1u);
    EXPECT_EQ(c[7].second[2], 1.01f);

    EXPECT_TRUE(device.log.InOrder({"SetSamplerState(0, 8, 3209479743)",
                                    "SetSamplerState(1, 8, 3207802021)",
                                    "SetTexture(0, tex1)",
                                    "SetTexture(1, tex2)",
                                    "SetSamplerState(2, 2, 3)",
                                    "SetSamplerState(3, 1, 1)",
                                    "SetVertexDeclaration(null)",
                                    "SetVertexShader(vs1)",
                                    "SetPixelShader(ps1)",
                                    "SetVertexShader(null)",
                                    "SetPixelShader(null)",
                                    "SetSamplerState(0, 8, 3201092813)",
                                    "SetRenderState(14, 0)",
                                    "SetRenderState(23, 4)",
                                    "SetVertexShader(vs2)",
                                    "SetPixelShader(ps2)",
                                    "SetTexture(0, null)",
                                    "SetRenderState(14, 1)",
                                    "SetVertexShader(null)",
                                    "SetPixelShader(null)",
                                    "SetSamplerState(3, 2, 1)",
                                    "SetSamplerState(0, 8, 0)"}))
        << device.log.Dump();
    // The bias of the normal map's sampler stays; texture 1 stays bound.
    EXPECT_EQ(device.log.Count("SetSamplerState(1, 8, 0)"), 0);
    EXPECT_EQ(device.log.Count("SetTexture(1, null)"), 0);

    device.log.Clear();
    mars.Release();
    EXPECT_EQ(device.log.lines,
              (std::vector<std::string>{"Release(tex1)", "Release(tex2)", "Release(vs1)",
                                        "Release(ps1)", "Release(ps2)", "Release(vs2)"}));
}

} // namespace
