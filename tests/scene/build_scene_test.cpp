// The scene build's early steps and failures, and the release.
#include "tests/scene/scene_test_fixture.h"

#include "scene/mars_globe.h"
#include "scene/sky_sphere.h"

namespace {

using BuildSceneTest = SceneTest;

// With rendering off, BuildScene returns true without one device call, so true is no promise that
// the camera or the buffers exist.
TEST_F(BuildSceneTest, NothingToBuildWithoutAFullScreenScene) {
    saver.rendering = false;
    EXPECT_TRUE(saver.BuildScene());
    EXPECT_TRUE(device.log.lines.empty());
    EXPECT_EQ(theCamera, nullptr);
    EXPECT_EQ(theTempVertexBuffer, nullptr);
}

TEST_F(BuildSceneTest, FailuresShowTheirOwnMessage) {
    // The key picks the call to fail: a number after # names one call of several, so #2 lets the
    // first buffer succeed. The second text is split because a hex escape takes in each hex digit
    // that follows, and the 2 would otherwise join \xB9.
    struct Case {
        const char* failingCall;
        std::string text;
    } cases[] = {
        {"CreateVertexBuffer#1", "Unable to create temp vertex buffer"},
        // The numero sign in code page 1251.
        {"CreateVertexBuffer#2", "Unable to create temp vertex buffer \xB9"
                                 "2"},
        {"CreateTexture", "Unable to create texture - Mars Logo"},
    };
    for (const Case& c : cases) {
        // A new device for each case brings an empty log and its own call count, so #1 and #2
        // count from this build alone.
        FakeDevice fresh;
        theDevice = &fresh;
        fresh.results[c.failingCall] = D3DERR_OUTOFVIDEOMEMORY;
        shownMessages.clear();
        saver.mainWindow = reinterpret_cast<HWND>(0x1234);
        EXPECT_FALSE(saver.BuildScene()) << c.failingCall;
        ASSERT_EQ(shownMessages.size(), 1u) << c.failingCall;
        EXPECT_EQ(shownMessages[0].text, c.text);
        EXPECT_EQ(shownMessages[0].caption, "Halvane Error");
        EXPECT_EQ(shownMessages[0].owner, saver.mainWindow);
        // Nothing is drawn before the failure.
        EXPECT_EQ(fresh.log.Count("Present()"), 0);
        // This must run while theDevice still points at the case's own device. It also clears
        // rendering, which has to be set again or the next BuildScene would return true without
        // trying anything.
        saver.ReleaseScene();
        saver.rendering = true;
        theDevice = &device;
    }
}

TEST_F(BuildSceneTest, CameraBuffersAndFirstStates) {
    device.caps.MaxAnisotropy = 0;                             // counts as 1
    device.results["CreateTexture"] = D3DERR_OUTOFVIDEOMEMORY; // stop at the logo
    EXPECT_FALSE(saver.BuildScene());
    ASSERT_NE(theCamera, nullptr);
    EXPECT_EQ(theCamera->eye, D3DXVECTOR3(0, 5, 0));
    EXPECT_EQ(theCamera->lookAt, D3DXVECTOR3(0, 0, 5));
    EXPECT_EQ(theCamera->farPlane, 9600.0f);
    EXPECT_EQ(theCamera->nearPlane, 0.1f);
    EXPECT_TRUE(theCamera->changed);
    const CallLog& log = device.log;
    // InOrder allows other calls in between: it names three of the sixteen sampler calls. The
    // first buffer's 192 bytes are one quad of six vertices at 32 bytes each.
    EXPECT_TRUE(log.InOrder(
        {"CreateVertexBuffer(192, 520, 578, 0)", "CreateVertexBuffer(128, 520, 578, 0)",
         "SetRenderState(22, 2)", "SetRenderState(23, 4)", "SetRenderState(141, 1)",
         "GetDeviceCaps()", "SetSamplerState(0, 5, 3)", "SetSamplerState(0, 10, 1)",
         "SetSamplerState(3, 10, 1)", "SetRenderState(19, 5)", "SetTextureStageState(1, 2, 2)"}))
        << log.Dump();
    // Sixteen is four calls for each of stages 0 to 3.
    EXPECT_EQ(log.CountPrefix("SetSamplerState("), 16);
    EXPECT_EQ(log.Count("SetSamplerState(4, 5, 3)"), 0);
}

TEST_F(BuildSceneTest, ReleaseUndoesTheBuildInOrder) {
    PrepareLikeTheBuild();
    // The fake numbers textures in order of creation, so making sky, colour map, normal map, bar
    // and logo in this order lets tex1 to tex5 match the expected release order. Members left
    // null, such as the shaders, add no line.
    saver.sky = new CSkySphere();
    device.CreateTexture(8, 8, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &saver.sky->texture, nullptr);
    saver.mars = new CMarsGlobe();
    device.CreateTexture(8, 8, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &saver.mars->colourMap, nullptr);
    device.CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &saver.mars->normalMap,
                         nullptr);
    device.CreateTexture(256, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &saver.barTexture,
                         nullptr);
    device.CreateTexture(512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &saver.logoTexture,
                         nullptr);
    device.log.Clear();
    saver.ReleaseScene();
    EXPECT_EQ(device.log.lines,
              (std::vector<std::string>{"Release(tex1)", "Release(tex2)", "Release(tex3)",
                                        "Release(tex4)", "Release(tex5)", "Release(vb1)",
                                        "Release(vb2)"}));
    EXPECT_FALSE(saver.rendering);
    EXPECT_EQ(theCamera, nullptr);
    EXPECT_EQ(saver.sky, nullptr);
    EXPECT_EQ(saver.mars, nullptr);
    EXPECT_EQ(device.liveObjects, 0);
    saver.ReleaseScene(); // twice is harmless
}

} // namespace
