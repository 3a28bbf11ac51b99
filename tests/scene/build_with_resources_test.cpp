// The whole scene build on the recording fake device with the program's own
// resources linked in: the seven loading-screen frames, the texture sizes the
// sky and the planet ask for, and the failures of the objects' resources.
#include "tests/scene/scene_test_fixture.h"

#include "scene/mars_globe.h"
#include "scene/sky_sphere.h"

namespace {

class BuildWithResourcesTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        saver.instance = GetModuleHandleA(nullptr);
    }
    // The CreateTexture lines asking for width x height.
    int TexturesOfSize(int width, int height) {
        return device.log.CountPrefix("CreateTexture(" + std::to_string(width) + ", " +
                                      std::to_string(height) + ",");
    }
};

TEST_F(BuildWithResourcesTest, SevenLoadingFramesWhileTheSceneLoads) {
    ASSERT_TRUE(saver.BuildScene()) << (shownMessages.empty() ? "" : shownMessages[0].text);
    EXPECT_TRUE(shownMessages.empty());
    EXPECT_EQ(device.log.Count("Present()"), 7);

    // Each frame's third quad is the cover: its width falls a sixth at a time.
    ASSERT_EQ(device.draws.size(), 21u);
    for (int frame = 0; frame < 7; ++frame) {
        std::vector<QuadVertex> cover = Vertices(device.draws[frame * 3 + 2]);
        int step = 6 - frame;
        EXPECT_NEAR(cover[0].x - cover[1].x, step / 6.0f * 0.1056f, 1e-6f) << "step " << step;
    }

    // Full-size maps on a device that allows 4096 and has the memory.
    EXPECT_GE(TexturesOfSize(4096, 2048), 3) << device.log.Dump();
    EXPECT_EQ(TexturesOfSize(2048, 2048), 0);
    EXPECT_GE(TexturesOfSize(512, 512), 1);
    EXPECT_GE(TexturesOfSize(256, 16), 1);
    EXPECT_EQ(device.log.CountPrefix("CreateVertexShader("), 2);
    EXPECT_EQ(device.log.CountPrefix("CreatePixelShader("), 2);
    // The maps are loaded with all their levels, so none has an automatic mip
    // filter to set.
    EXPECT_EQ(device.log.CountPrefix("SetAutoGenFilterType("), 0);
    ASSERT_NE(saver.sky, nullptr);
    ASSERT_NE(saver.mars, nullptr);
    EXPECT_NE(saver.mars->mesh, nullptr);
    EXPECT_NE(saver.mars->declaration, nullptr);
    EXPECT_FLOAT_EQ(theCamera->aspect, 800.0f / 600.0f);
    EXPECT_NE(saver.lastFrameTick, 0u);

    // The planet's mesh carries the tangent layout.
    D3DVERTEXELEMENT9 elements[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(saver.mars->mesh->GetDeclaration(elements), D3D_OK);
    EXPECT_EQ(saver.mars->mesh->GetNumBytesPerVertex(), 44u);
    EXPECT_EQ(elements[3].Usage, D3DDECLUSAGE_TANGENT);
    EXPECT_EQ(elements[3].Offset, 32);
}

TEST_F(BuildWithResourcesTest, SmallDevicesGetSquareReducedMaps) {
    device.caps.MaxTextureWidth = 2048;
    ASSERT_TRUE(saver.BuildScene());
    EXPECT_EQ(TexturesOfSize(4096, 2048), 0);
    EXPECT_GE(TexturesOfSize(2048, 2048), 3);
}

TEST_F(BuildWithResourcesTest, AMissingPieceStopsTheBuildWithItsObjectsMessage) {
    struct Case {
        const char* what;
        void (*breakIt)(FakeDevice&);
        const char* text;
        int loadingFrames; // presented before the failure
    } cases[] = {
        {"star map", [](FakeDevice& d) { d.failingTextureFormats = {D3DFMT_DXT5}; },
         "Unable to create sky", 1},
        {"mesh declaration",
         [](FakeDevice& d) { d.results["CreateVertexDeclaration"] = D3DERR_OUTOFVIDEOMEMORY; },
         "Unable to create mars", 2},
        {"shader program",
         [](FakeDevice& d) { d.results["CreatePixelShader"] = D3DERR_INVALIDCALL; },
         "Unable to create mars", 3},
    };
    for (const Case& c : cases) {
        FakeDevice fresh;
        fresh.caps = device.caps;
        theDevice = &fresh;
        c.breakIt(fresh);
        shownMessages.clear();
        EXPECT_FALSE(saver.BuildScene()) << c.what;
        ASSERT_FALSE(shownMessages.empty()) << c.what;
        EXPECT_EQ(shownMessages.back().text, c.text) << c.what;
        EXPECT_EQ(shownMessages.back().caption, "Halvane Error");
        EXPECT_EQ(fresh.log.Count("Present()"), c.loadingFrames) << c.what;
        saver.ReleaseScene();
        EXPECT_EQ(fresh.liveObjects, 0) << c.what << " leaves objects behind";
        saver.rendering = true;
        theDevice = &device;
    }
}

TEST_F(BuildWithResourcesTest, AMissingSunPictureStopsTheBuild) {
    // A complete build shows how many textures come before the sun's.
    ASSERT_TRUE(saver.BuildScene());
    int beforeSun = 0;
    int presents = 0;
    for (const std::string& line : device.log.lines) {
        if (line == "Present()" && ++presents == 7)
            break;
        beforeSun += line.rfind("CreateTexture(", 0) == 0;
    }
    saver.ReleaseScene();
    saver.rendering = true;

    FakeDevice fresh;
    theDevice = &fresh;
    fresh.failTexturesFrom = beforeSun + 2; // the sun's second picture
    shownMessages.clear();
    EXPECT_FALSE(saver.BuildScene());
    ASSERT_EQ(shownMessages.size(), 1u);
    EXPECT_EQ(shownMessages[0].text, "Unable to create sun");
    EXPECT_EQ(fresh.log.Count("Present()"), 7);
    saver.ReleaseScene();
    EXPECT_EQ(fresh.liveObjects, 0);
    theDevice = &device;
}

} // namespace
