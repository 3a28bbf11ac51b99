// The frame: its exact call order, the fade-in, a failed lock, a lost device
// and the first frame's sun angle.
#include "tests/scene/scene_test_fixture.h"

#include <cmath>
#include <cstdint>

#include "scene/heading.h"

namespace {

using FrameTest = SceneTest;

TEST_F(FrameTest, FirstFrameInItsExactOrder) {
    PrepareLikeTheBuild();
    saver.RenderFrame();
    // No sky, planet or sun objects: only the frame's own calls remain.
    const std::vector<std::string> expected = {
        "TestCooperativeLevel()", "Clear(0, 3, 0, 1, 0)", "BeginScene()", "SetTransform(256)",
        // Planet set-up: the colour map keeps the sky's linear filters.
        "SetRenderState(14, 1)", "SetRenderState(7, 1)", "SetRenderState(22, 3)", "SetFVF(578)",
        "SetTextureStageState(0, 1, 4)", "SetTextureStageState(0, 2, 2)",
        "SetTextureStageState(0, 3, 0)", "SetTextureStageState(1, 1, 4)",
        "SetTextureStageState(1, 2, 2)", "SetTextureStageState(1, 3, 1)",
        "SetSamplerState(1, 1, 1)", "SetSamplerState(1, 2, 1)", "SetSamplerState(0, 5, 2)",
        "SetSamplerState(0, 6, 2)", "SetSamplerState(0, 7, 2)", "SetTransform(2)",
        // Planet surface, direct: opaque, so not blended.
        "SetRenderState(27, 0)", "SetRenderState(19, 5)", "SetRenderState(20, 6)",
        "SetTexture(1, null)",
        // Sky pass, cached, at the far plane behind the surface: the depth test
        // is already on.
        "SetRenderState(22, 2)", "SetRenderState(27, 0)", "SetRenderState(14, 0)",
        "SetRenderState(23, 4)", "SetViewport(0, 0, 64, 48, 1, 1)", "SetTransform(256)",
        "SetTransform(3)", "SetTransform(2)", "SetTransform(256)", "SetTransform(3)",
        "SetViewport(0, 0, 64, 48, 0, 1)", "SetFVF(578)",
        // Atmosphere shell.
        "SetRenderState(22, 3)", "SetRenderState(27, 1)",
        // Sun pass set-up.
        "SetRenderState(22, 1)", "SetRenderState(7, 1)", "SetRenderState(27, 0)",
        "SetRenderState(19, 5)", "SetRenderState(20, 6)", "SetTransform(2)",
        // Overlay set-up, cached: stage 0's colour operation is already set.
        "SetRenderState(27, 1)", "SetTextureStageState(0, 4, 4)", "SetSamplerState(0, 5, 2)",
        "SetSamplerState(0, 6, 2)", "SetRenderState(7, 0)", "SetRenderState(19, 5)",
        "SetRenderState(20, 6)", "SetTransform(256)", "SetTransform(2)", "SetTexture(1, null)",
        "SetFVF(578)",
        // Fade-in overlay.
        "SetTexture(0, null)", "Lock(vb1, 0, 192, 8192)", "Unlock(vb1)",
        "SetStreamSource(0, vb1, 0, 32)", "SetTransform(256)", "DrawPrimitive(4, 0, 2)",
        // End.
        "SetRenderState(22, 2)", "SetRenderState(7, 1)", "EndScene()", "Present()"};
    EXPECT_EQ(device.log.lines, expected) << device.log.Dump();
}

TEST_F(FrameTest, SkyAndOverlayTransforms) {
    PrepareLikeTheBuild();
    monitorType = 7; // any unknown type gives the sky 5:4
    saver.RenderFrame();
    const auto& history = device.transformHistory;
    ASSERT_GE(history.size(), 7u);
    // After the world and the camera's view, the sky's projection: 72
    // degrees, aspect 1.25, planes 0.01 and 300.
    D3DXMATRIX sky;
    D3DXMatrixPerspectiveFovLH(&sky, 1.2566371f, 1.25f, 0.01f, 300.0f);
    EXPECT_EQ(history[3].first, D3DTS_PROJECTION);
    EXPECT_EQ(D3DXMATRIX(history[3].second), sky);
    // Sky view from -99 F toward the centre: its third column is F, and the
    // eye sits 99 from the centre.
    const D3DMATRIX& view = history[4].second;
    D3DXVECTOR3 forward(view.m[0][2], view.m[1][2], view.m[2][2]);
    EXPECT_NEAR(D3DXVec3Length(&forward), 1.0f, 1e-5f);
    EXPECT_NEAR(view.m[3][2], 99.0f, 1e-3f);
    // The overlay quad is drawn one unit further in front of the eye.
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].world.m[3][2], 1.0f);
    EXPECT_EQ(device.draws[0].world.m[0][0], 1.0f);
}

TEST_F(FrameTest, FadeInAlphasThenNoOverlay) {
    PrepareLikeTheBuild();
    std::vector<int> alphas;
    for (int frame = 1; frame <= 16; ++frame) {
        size_t before = device.draws.size();
        saver.RenderFrame();
        if (device.draws.size() > before) {
            std::vector<QuadVertex> quad = Vertices(device.draws.back());
            for (const QuadVertex& v : quad)
                EXPECT_EQ(v.colour & 0x00FFFFFF, 0u);
            alphas.push_back(int(quad[0].colour >> 24));
            EXPECT_EQ(quad[5].x, 1.3f);
            EXPECT_EQ(quad[5].y, 1.0f);
            EXPECT_EQ(quad[1].x, -1.3f);
            EXPECT_EQ(quad[1].z, 0.5f);
        }
    }
    EXPECT_EQ(alphas,
              (std::vector<int>{255, 235, 216, 197, 178, 159, 140, 121, 102, 82, 63, 44, 25, 6}));
    EXPECT_EQ(device.log.Count("Present()"), 16);
}

TEST_F(FrameTest, FailedOverlayLockSkipsPresentAndKeepsTheFade) {
    PrepareLikeTheBuild();
    device.failingLocks = {1};
    saver.RenderFrame();
    EXPECT_EQ(device.log.Count("EndScene()"), 0);
    EXPECT_EQ(device.log.Count("Present()"), 0);
    EXPECT_EQ(saver.fade, 1.0f);
    EXPECT_TRUE(device.draws.empty());

    saver.RenderFrame();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(Vertices(device.draws[0])[0].colour, 0xFF000000u);
    EXPECT_EQ(device.log.Count("Present()"), 1);
}

TEST_F(FrameTest, LostDeviceDrawsNothing) {
    PrepareLikeTheBuild();
    device.cooperativeLevels = {D3DERR_DEVICELOST};
    saver.RenderFrame();
    EXPECT_EQ(device.log.lines,
              (std::vector<std::string>{"TestCooperativeLevel()", "Release(device)"}));
    EXPECT_EQ(endSaverCalls, 1);
    EXPECT_TRUE(firstFrame); // nothing of the frame ran
    theDevice = &device;     // for the teardown
}

// A stand-in generator with the program's formula that can force one draw.
struct ForcingSource {
    uint32_t state = 12345;
    int calls = 0;
    int forcedCall = -1; // 1-based; -1 for none
    int forcedValue = 0;
    int last = 0;
    int operator()() {
        state = state * 214013u + 2531011u;
        last = ++calls == forcedCall ? forcedValue : int((state >> 16) & 0x7FFF);
        return last;
    }
};

TEST_F(FrameTest, FirstSunAngleWithin120DegreesOfTheBackDirection) {
    // The sun's draw is the frame's last; find it, then force it to both ends
    // of its range.
    int callsInFirstFrame = 0;
    for (int forced : {-1, 0, 32767}) {
        firstFrame = true;
        sunAngle = 0.0f;
        PrepareLikeTheBuild();
        ForcingSource source;
        if (forced >= 0) {
            source.forcedCall = callsInFirstFrame;
            source.forcedValue = forced;
        }
        ForcingSource* live = &source;
        halvane::SetRandomSourceForTesting([live] { return (*live)(); });
        saver.RenderFrame();
        halvane::SetRandomSourceForTesting({});
        if (forced < 0)
            callsInFirstFrame = source.calls;
        ASSERT_GT(callsInFirstFrame, 0);
        EXPECT_FALSE(firstFrame);

        const D3DMATRIX& view = device.transformHistory[4].second; // the sky's
        D3DXVECTOR3 back(-view.m[0][2], 0.0f, -view.m[2][2]);
        D3DXVec3Normalize(&back, &back);
        float h = HeadingDegrees(back.x, back.z);
        float expected = ((h - 120.0f) + source.last * 240.0f / 32767.0f) * 3.14159f / 180.0f;
        EXPECT_FLOAT_EQ(sunAngle, expected) << "forced " << forced;
        float degrees = sunAngle * 180.0f / 3.14159f;
        EXPECT_GE(degrees, h - 120.0f - 1e-3f);
        EXPECT_LE(degrees, h + 120.0f + 1e-3f);

        // Later frames only step it.
        float first = sunAngle;
        saver.RenderFrame();
        EXPECT_EQ(sunAngle, first - 0.0011f);
        saver.ReleaseScene();
        halvane::SeedAndDiscard(1);
        saver.InitFlight();
    }
}

TEST_F(FrameTest, StageZeroColourStatesAreSentEveryFrame) {
    // The sun sets them directly, so the cache must not be trusted for them.
    PrepareLikeTheBuild();
    saver.RenderFrame();
    saver.RenderFrame();
    EXPECT_EQ(device.log.Count("SetTextureStageState(0, 1, 4)"), 2);
    EXPECT_EQ(device.log.Count("SetTextureStageState(0, 3, 0)"), 2);
    // Other cached states are sent only once.
    EXPECT_EQ(device.log.Count("SetTextureStageState(1, 3, 1)"), 1);
}

} // namespace
