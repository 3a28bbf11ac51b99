// The loading screen: its three quads, the cover's width per step, and a
// failed lock.
#include "tests/scene/scene_test_fixture.h"

#include "scene/loading_quads.h"

namespace {

class LoadingScreenTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        PrepareLikeTheBuild();
        // The logo is created first and so is tex1, the bar tex2; the expected calls tell the
        // quads apart by these names.
        device.CreateTexture(512, 512, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &saver.logoTexture,
                             nullptr);
        device.CreateTexture(256, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &saver.barTexture,
                             nullptr);
        // Drops the set-up's calls, so that the first logged line is the frame's own Clear.
        device.log.Clear();
    }
};

TEST_F(LoadingScreenTest, DrawsPictureBarAndCoverInOneFrame) {
    saver.DrawLoadingScreen(6);
    const CallLog& log = device.log;
    EXPECT_EQ(log.lines.front(), "Clear(0, 3, 0, 1, 0)");
    EXPECT_EQ(log.lines.back(), "Present()");
    // One buffer serves all three quads and is refilled before each draw.
    EXPECT_EQ(log.Count("Lock(vb1, 0, 192, 8192)"), 3); // D3DLOCK_DISCARD each time
    EXPECT_TRUE(
        log.InOrder({"BeginScene()", "SetRenderState(22, 1)", "SetRenderState(7, 0)",
                     "SetRenderState(14, 0)", "SetSamplerState(0, 1, 3)",
                     "SetSamplerState(0, 2, 3)", "SetFVF(578)", "SetTextureStageState(0, 1, 4)",
                     "SetTextureStageState(0, 2, 2)", "SetTextureStageState(0, 3, 0)",
                     "SetTextureStageState(0, 4, 4)", "SetTextureStageState(0, 5, 2)",
                     "SetTextureStageState(0, 6, 0)", "SetTexture(0, tex1)", "SetTexture(0, tex2)",
                     "SetTexture(0, null)", "SetRenderState(22, 2)", "EndScene()", "Present()"}))
        << log.Dump();

    ASSERT_EQ(device.draws.size(), 3u);
    const char* textures[3] = {"tex1", "tex2", "null"};
    // The cover's shift of 0.0536 is its fixed right edge: its own vertices end at x = 0, so it
    // grows to the left.
    const float translations[3][3] = {{0, 0, 0.5f}, {0, -0.12f, 0.5f}, {0.0536f, -0.12f, 0.5f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(device.draws[i].texture0, textures[i]);
        EXPECT_EQ(device.draws[i].world.m[3][0], translations[i][0]);
        EXPECT_EQ(device.draws[i].world.m[3][1], translations[i][1]);
        EXPECT_EQ(device.draws[i].world.m[3][2], translations[i][2]);
    }
    std::vector<QuadVertex> picture = Vertices(device.draws[0]);
    // (right, bottom), (left, bottom), (left, top), (right, bottom), (left, top), (right, top)
    const float xs[6] = {0.11f, -0.11f, -0.11f, 0.11f, -0.11f, 0.11f};
    const float ys[6] = {-0.11f, -0.11f, 0.11f, -0.11f, 0.11f, 0.11f};
    // Vertices 0 and 3 are the same corner, as are 2 and 4: two triangles share that diagonal. v
    // runs against y, so the top edge at y = 0.11 takes v = 0.01.
    const float us[6] = {0.99f, 0, 0, 0.99f, 0, 0.99f};
    const float vs[6] = {0.99f, 0.99f, 0.01f, 0.99f, 0.01f, 0.01f};
    for (int v = 0; v < 6; ++v) {
        EXPECT_EQ(picture[v].x, xs[v]) << v;
        EXPECT_EQ(picture[v].y, ys[v]) << v;
        EXPECT_EQ(picture[v].z, 0.0f);
        EXPECT_EQ(picture[v].u0, us[v]) << v;
        EXPECT_EQ(picture[v].v0, vs[v]) << v;
        EXPECT_EQ(picture[v].colour, 0xFFFFFFFFu);
    }
    // The cover is drawn last, untextured and opaque black, so it paints over the part of the bar
    // that must stay hidden.
    std::vector<QuadVertex> cover = Vertices(device.draws[2]);
    for (const QuadVertex& v : cover)
        EXPECT_EQ(v.colour, 0xFF000000u);
}

TEST_F(LoadingScreenTest, CoverHidesWhatIsNotLoadedYet) {
    // The left edge is 0.0536 - step / 6 * 0.1056: step 3 gives 0.0536 - 0.0528 = 0.0008. At step
    // 0 the width is zero, yet the quad is still drawn, so each case expects three draws.
    struct Case {
        int step;
        float hiddenFrom; // screen-space x of the cover's left edge
    } cases[] = {{6, -0.052f}, {3, 0.0008f}, {0, 0.0536f}};
    for (const Case& c : cases) {
        // The fake keeps adding draws across calls; without this, index 2 would stay the first
        // case's cover.
        device.draws.clear();
        saver.DrawLoadingScreen(c.step);
        ASSERT_EQ(device.draws.size(), 3u);
        std::vector<QuadVertex> cover = Vertices(device.draws[2]);
        float offset = device.draws[2].world.m[3][0];
        EXPECT_NEAR(cover[1].x + offset, c.hiddenFrom, 1e-6f) << "step " << c.step;
        EXPECT_EQ(cover[0].x + offset, 0.0536f) << "step " << c.step;
        EXPECT_EQ(cover[2].y, 0.00375f);
        EXPECT_EQ(cover[0].y, -0.00375f);
    }
    // The width grows by a sixth of 0.1056 a step.
    for (int step = 0; step <= 6; ++step) {
        LoadingQuad cover = LoadingCoverQuad(step);
        EXPECT_NEAR(cover.right - cover.left, step / 6.0f * 0.1056f, 1e-7f) << step;
    }
}

TEST_F(LoadingScreenTest, FailedLockEndsTheFrameBeforePresent) {
    // Locks count from 1 and each quad takes one, so the picture is already drawn when this one
    // fails.
    device.failingLocks = {2}; // the bar's
    saver.DrawLoadingScreen(4);
    EXPECT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.log.Count("EndScene()"), 0);
    EXPECT_EQ(device.log.Count("Present()"), 0);
    // The next call starts a new frame normally.
    saver.DrawLoadingScreen(3);
    // The count covers both calls, so the single Present belongs to the second. Lock 2 is used up
    // and does not fail again.
    EXPECT_EQ(device.log.Count("Present()"), 1);
}

TEST_F(LoadingScreenTest, StageZeroColourStatesAreForcedEachTime) {
    saver.DrawLoadingScreen(6);
    saver.DrawLoadingScreen(5);
    EXPECT_EQ(device.log.Count("SetTextureStageState(0, 1, 4)"), 2);
    EXPECT_EQ(device.log.Count("SetTextureStageState(0, 2, 2)"), 2);
    EXPECT_EQ(device.log.Count("SetTextureStageState(0, 3, 0)"), 2);
    // This state goes through the cache, which drops a repeated value: two screens, one call.
    EXPECT_EQ(device.log.Count("SetTextureStageState(0, 4, 4)"), 1);
}

} // namespace
