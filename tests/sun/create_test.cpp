// CSun::Create with the program's real resources on the recording fake
// device: what is loaded, in which order and how; a missing texture or
// buffer fails the creation; the release order.
#include "tests/sun/sun_test_fixture.h"

#include "sun/flare_table.h"

namespace {

using SunCreateTest = SunTest;

TEST_F(SunCreateTest, LoadsEveryTextureInOrderThenTheBuffer) {
    flareElementCount = 0;
    ASSERT_TRUE(sun.Create()) << device.log.Dump();
    EXPECT_EQ(flareElementCount, 52); // the table is built too

    std::vector<std::string> textures = device.log.WithPrefix("CreateTexture(");
    ASSERT_EQ(textures.size(), 21u);
    for (const std::string& line : textures)
        EXPECT_NE(line.find(", 0, 21, 1)"), std::string::npos) << line; // A8R8G8B8, managed
    IDirect3DTexture9* inOrder[21] = {sun.flareBaseTexture, sun.haloTexture, sun.discTexture,
                                      sun.broadRaysTexture, sun.longRaysTexture};
    for (int i = 0; i < 10; ++i)
        inOrder[5 + i] = sun.starTextures[i];
    for (int i = 0; i < 6; ++i)
        inOrder[15 + i] = sun.flareShapes[i];
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(NameOf(inOrder[i]), "tex" + std::to_string(i + 1)) << i;
    // The point-filtered sprites keep every level; the star bursts and
    // shapes are loaded with a full chain too.
    EXPECT_GT(sun.haloTexture->GetLevelCount(), 1u);
    EXPECT_GT(sun.flareShapes[2]->GetLevelCount(), 1u);

    EXPECT_EQ(device.log.lines.back(), "CreateVertexBuffer(128, 520, 578, 0)");
    EXPECT_EQ(NameOf(reinterpret_cast<IDirect3DTexture9*>(sun.quadBuffer)), "vb2");
}

TEST_F(SunCreateTest, FailsWhenATextureOrTheBufferIsMissing) {
    const char* failing[] = {"CreateTexture", "CreateVertexBuffer"};
    for (const char* call : failing) {
        device.results.clear();
        device.results[call] = D3DERR_OUTOFVIDEOMEMORY;
        CSun partial;
        EXPECT_FALSE(partial.Create()) << call;
        partial.Release();
    }
    // Whatever was made is released again.
    EXPECT_EQ(device.liveObjects, 1); // the fixture's quad buffer
}

TEST_F(SunCreateTest, ReleaseOrderAndTwice) {
    ASSERT_TRUE(sun.Create());
    device.log.Clear();
    sun.Release();
    std::vector<std::string> expected = {"Release(vb2)"};
    for (int i = 1; i <= 21; ++i)
        expected.push_back("Release(tex" + std::to_string(i) + ")");
    EXPECT_EQ(device.log.lines, expected);
    EXPECT_EQ(sun.haloTexture, nullptr);
    EXPECT_EQ(sun.quadBuffer, nullptr);
    sun.Release(); // nothing left to release
    EXPECT_EQ(device.log.lines.size(), expected.size());
}

} // namespace
