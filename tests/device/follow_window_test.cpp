// The back buffer of a run in a host's window following the window's size:
// the reset at the start of a frame, what goes and comes back around it, and
// the sizes the device refuses.
#include "tests/device/device_test_fixture.h"

#include <cmath>
#include <string>

#include "device/frame_check.h"
#include "scene/default_pool.h"
#include "scene/quad_vertex.h"

namespace {

class FollowWindowTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        endSaverReleasesDevice = false;
        saver.followsWindow = true;
        saver.presentParameters.BackBufferWidth = 800;
        saver.presentParameters.BackBufferHeight = 600;
        saver.presentParameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        saver.presentParameters.BackBufferCount = 1;
        saver.presentParameters.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
        saver.presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        saver.presentParameters.EnableAutoDepthStencil = TRUE;
        saver.presentParameters.AutoDepthStencilFormat = D3DFMT_D16;
        saver.presentParameters.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        // What the scene holds in the device's own pool once it is built.
        ASSERT_EQ(CreateQuadBuffer(6, &theTempVertexBuffer), D3D_OK);
        ASSERT_EQ(CreateQuadBuffer(4, &theTempVertexBuffer2), D3D_OK);
        ASSERT_EQ(device().CreateTexture(512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         &saver.logoTexture, nullptr),
                  D3D_OK);
        ASSERT_EQ(device().CreateTexture(256, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         &saver.barTexture, nullptr),
                  D3D_OK);
        device().log.Clear();
    }
    void TearDown() override {
        saver.ReleaseDefaultPool();
        DeviceTest::TearDown();
    }

    void Report(DWORD w, DWORD h) {
        saver.windowWidth = w;
        saver.windowHeight = h;
    }
    // Width over height of the projection last set (x scale = y scale / aspect).
    float ProjectionAspect() {
        const D3DMATRIX& p = device().transforms[D3DTS_PROJECTION];
        return p._22 / p._11;
    }
};

TEST_F(FollowWindowTest, ResetsToTheReportedSizeAndKeepsTheRest) {
    Report(480, 300);
    EXPECT_TRUE(FollowWindowSize(saver));
    EXPECT_EQ(device().log.CountPrefix("Reset("), 1) << device().log.Dump();
    EXPECT_EQ(device().log.CountPrefix("Reset refused"), 0) << device().log.Dump();
    const D3DPRESENT_PARAMETERS& p = device().lastReset;
    EXPECT_EQ(p.BackBufferWidth, 480u);
    EXPECT_EQ(p.BackBufferHeight, 300u);
    // Everything else as the device was created: antialiasing stays.
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(saver.width, 480u);
    EXPECT_EQ(saver.height, 300u);
    EXPECT_EQ(saver.projWidth, 480);
    EXPECT_EQ(saver.projHeight, 300);
    EXPECT_NEAR(ProjectionAspect(), 1.6f, 1e-5f);

    // The quad buffers are made again after the reset, the loading screen's
    // textures are gone for good.
    EXPECT_TRUE(device().log.InOrder(
        {"Release(vb1)", "Release(vb2)", "Release(tex1)", "Release(tex2)", "Reset(480, 300, 22, 0)",
         "CreateVertexBuffer(192, 520, 578, 0)", "CreateVertexBuffer(128, 520, 578, 0)"}))
        << device().log.Dump();
    EXPECT_NE(theTempVertexBuffer, nullptr);
    EXPECT_NE(theTempVertexBuffer2, nullptr);
    EXPECT_EQ(saver.logoTexture, nullptr);
    EXPECT_EQ(saver.barTexture, nullptr);
    EXPECT_EQ(endSaverCalls, 0);
}

TEST_F(FollowWindowTest, StatesComeBackAfterTheReset) {
    saver.SetRenderStateCached(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    saver.SetSamplerStateCached(2, D3DSAMP_MAXANISOTROPY, 16);
    saver.SetTextureStageStateCached(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // Set straight on the device, past the caches, as the sun does.
    theDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    D3DMATRIX view = {};
    view._11 = view._22 = view._33 = view._44 = 1.0f;
    view._43 = 5.0f;
    theDevice->SetTransform(D3DTS_VIEW, &view);
    const auto renderBefore = device().renderStates;
    const auto samplersBefore = device().samplerStates;
    const auto stagesBefore = device().stageStates;
    DWORD cacheBefore = saver.samplerStateCache[2][D3DSAMP_MAXANISOTROPY];

    Report(640, 360);
    ASSERT_TRUE(FollowWindowSize(saver));
    EXPECT_EQ(device().renderStates, renderBefore);
    EXPECT_EQ(device().samplerStates, samplersBefore);
    EXPECT_EQ(device().stageStates, stagesBefore);
    EXPECT_EQ(device().transforms[D3DTS_VIEW]._43, 5.0f);
    // The caches still describe the device, so nothing needs sending twice.
    EXPECT_EQ(saver.samplerStateCache[2][D3DSAMP_MAXANISOTROPY], cacheBefore);
    device().log.Clear();
    saver.SetRenderStateCached(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    EXPECT_TRUE(device().log.lines.empty()) << device().log.Dump();
}

TEST_F(FollowWindowTest, NoResetWithoutANewSize) {
    struct Case {
        const char* what;
        bool follows;
        DWORD w, h;
    } cases[] = {
        {"the saver's own full screen", false, 480, 300},
        {"no size reported yet", true, 0, 0},
        {"the back buffer's own size", true, 800, 600},
    };
    for (const Case& c : cases) {
        saver.followsWindow = c.follows;
        Report(c.w, c.h);
        EXPECT_TRUE(FollowWindowSize(saver)) << c.what;
        EXPECT_TRUE(device().log.lines.empty()) << c.what << ":\n" << device().log.Dump();
        EXPECT_EQ(saver.width, 800u) << c.what;
    }
}

TEST_F(FollowWindowTest, OnlyTheLastOfManySizesCounts) {
    // A window dragged between two frames reports many sizes; the next frame
    // takes the last, and the frame after has nothing left to do.
    for (DWORD w : {300u, 320u, 350u, 410u})
        Report(w, w / 2);
    EXPECT_TRUE(FollowWindowSize(saver));
    EXPECT_TRUE(FollowWindowSize(saver));
    EXPECT_EQ(device().log.WithPrefix("Reset("),
              (std::vector<std::string>{"Reset(410, 205, 22, 0)"}));
}

TEST_F(FollowWindowTest, ATinyWindowGetsATinyBackBuffer) {
    // A preview widget starts at 1 x 1 before it is laid out.
    Report(1, 1);
    EXPECT_TRUE(FollowWindowSize(saver));
    EXPECT_EQ(device().log.Count("Reset(1, 1, 22, 0)"), 1) << device().log.Dump();
    EXPECT_NEAR(ProjectionAspect(), 1.0f, 1e-5f);
    Report(480, 300);
    EXPECT_TRUE(FollowWindowSize(saver));
    EXPECT_EQ(device().log.Count("Reset(480, 300, 22, 0)"), 1) << device().log.Dump();
}

TEST_F(FollowWindowTest, ASizeTheDeviceRefusesKeepsTheOldOne) {
    device().results["Reset#1"] = D3DERR_INVALIDCALL;
    Report(20000, 20000);
    EXPECT_TRUE(FollowWindowSize(saver));
    EXPECT_EQ(device().log.WithPrefix("Reset("),
              (std::vector<std::string>{"Reset(20000, 20000, 22, 0)", "Reset(800, 600, 22, 0)"}));
    EXPECT_EQ(saver.width, 800u);
    EXPECT_EQ(saver.height, 600u);
    EXPECT_NE(theTempVertexBuffer, nullptr);
    EXPECT_EQ(endSaverCalls, 0);
    // Not tried again every frame: only another size from the window does.
    device().log.Clear();
    EXPECT_TRUE(FollowWindowSize(saver));
    EXPECT_EQ(device().log.CountPrefix("Reset("), 0) << device().log.Dump();
}

TEST_F(FollowWindowTest, ADeviceThatTakesNoSizeEndsTheRun) {
    device().results["Reset"] = D3DERR_INVALIDCALL;
    Report(480, 300);
    EXPECT_FALSE(FollowWindowSize(saver));
    EXPECT_EQ(endSaverCalls, 1);
    EXPECT_EQ(device().log.CountPrefix("Reset("), 2) << device().log.Dump();
}

} // namespace
