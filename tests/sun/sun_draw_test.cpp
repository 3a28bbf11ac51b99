// The sun's frame on the recording fake device: the passes and their states,
// every sprite's texture, colour, size and spin, the failure of a lock, the
// states left behind and a vertical view.
#include "tests/sun/sun_test_fixture.h"

#include <cmath>

namespace {

constexpr float kAngle = 0.1f; // spin0 = 0.8
constexpr float kSpin0 = kAngle * 8.0f;

class SunDrawTest : public SunTest {
protected:
    void SetUp() override {
        SunTest::SetUp();
        GiveSunFakeResources();
    }
    // An eye whose line of sight toward the sun passes the planet at
    // `clearance`, looking `degreesOff` away from the sun.
    void ViewSun(float clearance, float degreesOff) {
        const D3DXVECTOR3 eye = EyeWithClearance(clearance, kAngle);
        PlaceEye(eye, LookAwayFrom(eye, SunAt(kAngle), degreesOff));
    }
    // The world matrix of a sprite spun by `spin` about the view axis.
    D3DXMATRIX SpriteWorld(float spin) const {
        const D3DXVECTOR3 axis = saver.lookAtPoint - saver.eyePosition;
        const D3DXVECTOR3 sunPosition = SunAt(kAngle);
        D3DXMATRIX rotation, translation, world;
        D3DXMatrixRotationAxis(&rotation, &axis, spin);
        D3DXMatrixTranslation(&translation, sunPosition.x, sunPosition.y, sunPosition.z);
        D3DXMatrixMultiply(&world, &rotation, &translation);
        return world;
    }
};

void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 2e-4f) << what << " [" << r << c << "]";
}

// One expected sun sprite. Textures by the fixture's names: tex2 halo,
// tex3 disc, tex4 broad rays, tex5 long rays, tex6 star 0, tex9 star 3, tex14 star 8.
struct Row {
    const char* name;
    const char* texture;
    DWORD colour;
    float halfSize; // at sprite scale 0.5
    float spin;
    bool depthTest;
    DWORD depthFunc;
};

void ExpectSprites(const std::vector<DrawnQuad>& quads, const std::vector<Row>& rows,
                   const std::function<D3DXMATRIX(float)>& world) {
    ASSERT_GE(quads.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const DrawnQuad& quad = quads[i];
        EXPECT_EQ(quad.texture, row.texture) << row.name;
        EXPECT_EQ(quad.colour, row.colour) << row.name << std::hex << " " << quad.colour;
        EXPECT_NEAR(quad.halfSize, row.halfSize, 1e-3f) << row.name;
        ExpectMatrixNear(quad.world, world(row.spin), row.name);
        std::map<DWORD, DWORD> states = quad.renderStates;
        EXPECT_EQ(states[kZEnable], row.depthTest ? 1u : 0u) << row.name;
        if (row.depthTest) {
            EXPECT_EQ(states[kZFunc], row.depthFunc) << row.name;
        }
        // Additive over everything, never writing depth.
        EXPECT_EQ(states[kBlend], 1u) << row.name;
        EXPECT_EQ(states[kSrcBlend], DWORD(D3DBLEND_SRCALPHA)) << row.name;
        EXPECT_EQ(states[kDestBlend], DWORD(D3DBLEND_ONE)) << row.name;
        EXPECT_EQ(states[kZWrite], 0u) << row.name;
    }
}

constexpr DWORD kRays = 0xCCB8AE, kBroad = 0x4C2E27, kWhite = 0xFFFFFF, kWarm = 0xFFF3A6;
constexpr DWORD kLess = D3DCMP_LESSEQUAL, kGreater = D3DCMP_GREATER;

std::vector<Row> CoronaAndStars(DWORD longAlpha, DWORD broadAlpha, DWORD haloAlpha, float glow) {
    return {
        {"B1", "tex5", longAlpha << 24 | kRays, 10 * glow, kSpin0 * -1.2f, true, kLess},
        {"B2", "tex5", longAlpha << 24 | kRays, 7.5f * glow, kSpin0 * 1.1f, true, kLess},
        {"B3", "tex4", broadAlpha << 24 | kBroad, 20 * glow, kSpin0 * -0.9f, true, kLess},
        {"B4", "tex4", broadAlpha << 24 | kBroad, 15 * glow, kSpin0 * 0.3f, true, kLess},
        {"B5", "tex2", haloAlpha << 24 | kWhite, 15 * glow, kSpin0, true, kLess},
        {"B6", "tex2", haloAlpha << 24 | kWhite, 15 * glow, kSpin0 * -0.7f, true, kLess},
        {"B7", "tex6", 32u << 24 | kWarm, 5.5f * glow, kSpin0, true, kLess},
        {"B8", "tex6", 32u << 24 | kWarm, 5.5f * glow, kSpin0, true, kLess},
        {"B9", "tex9", 32u << 24 | kWarm, 4.5f, kSpin0 * 1.35f, true, kLess},
        {"B10", "tex9", 32u << 24 | kWarm, 4.5f, kSpin0 * 1.35f, true, kLess},
        {"B11", "tex14", 32u << 24 | kWarm, 4.5f, kSpin0 * 1.8f, true, kLess},
        {"B12", "tex14", 32u << 24 | kWarm, 4.5f, kSpin0 * 1.8f, true, kLess},
        {"B13", "tex3", 255u << 24 | kWarm, 8, kSpin0, true, kLess},
        {"B14", "tex3", 255u << 24 | kWarm, 8, kSpin0, true, kLess},
    };
}

TEST_F(SunDrawTest, VisibleSunDrawsGlowLimbDiscCoronaAndStarsInOrder) {
    ViewSun(1.5f, 60.0f); // fully visible, too far off the centre for a flare (60 degrees)
    DrawSun(kAngle);
    const std::vector<DrawnQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 22u) << device.log.Dump();
    std::vector<Row> rows = {
        {"A1", "tex5", 72u << 24 | kRays, 10, kSpin0 * -1.2f, false, 0},
        {"A2", "tex5", 72u << 24 | kRays, 7.5f, kSpin0 * 1.1f, false, 0},
        {"A3", "tex4", 64u << 24 | kBroad, 20, kSpin0 * -0.9f, false, 0},
        {"A4", "tex4", 64u << 24 | kBroad, 15, kSpin0 * 0.3f, false, 0},
        {"A5", "tex2", 150u << 24 | kWhite, 15, kSpin0, false, 0},
        {"A6", "tex2", 150u << 24 | kWhite, 15, kSpin0 * -0.7f, false, 0},
        // Only where the planet lies in front.
        {"A7", "tex3", 240u << 24 | kWarm, 9, kSpin0, true, kGreater},
        {"A8", "tex3", 240u << 24 | kWarm, 9, kSpin0 + 3.1415f, true, kGreater},
    };
    // The corona at 1.3 - 1 = 0.29999995: 21.6, 19.2 and 44.99999 truncated.
    for (const Row& row : CoronaAndStars(21, 19, 44, 1.0f))
        rows.push_back(row);
    ExpectSprites(quads, rows, [&](float spin) { return SpriteWorld(spin); });
    // 15 fills for 22 quads: A5/A6, A7/A8 and the doubled rows share theirs.
    EXPECT_EQ(device.log.Count("Lock(vb1, 0, 128, 8192)"), 15);
    EXPECT_EQ(device.log.CountPrefix("Lock("), 15);
}

TEST_F(SunDrawTest, HiddenSunDrawsOnlyTheCoronaAtFullWeight) {
    // The line of sight runs through the planet's centre: every ramp is 0.
    const D3DXVECTOR3 eye = SunAt(kAngle) * (-3.0f / 50.0f);
    PlaceEye(eye, SunAt(kAngle));
    DrawSun(kAngle);
    const std::vector<DrawnQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 14u) << device.log.Dump();
    ExpectSprites(quads, CoronaAndStars(72, 64, 150, 0.0f),
                  [&](float spin) { return SpriteWorld(spin); });
    // Depth testing as the frame left it; no flare.
    EXPECT_EQ(device.log.CountPrefix("SetRenderState(23,"), 0);
    EXPECT_EQ(device.log.Find("SetTexture(0, tex1)"), -1);
}

TEST_F(SunDrawTest, PartlyVisibleSunWeighsGlowAgainstCorona) {
    // Clearance 1.0165: visibility 0.45, corona 0.85.
    ViewSun(1.0165f, 60.0f);
    DrawSun(kAngle);
    const std::vector<DrawnQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 22u);
    const DWORD expectedAlphas[14] = {32, 32, 28, 28, 67, 67, 240, 240, 61, 61, 54, 54, 127, 127};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(quads[i].colour >> 24, expectedAlphas[i]) << "quad " << i;
    // The limb disc shrinks with the visibility.
    EXPECT_NEAR(quads[6].halfSize, 18 * 0.5f * 0.45f, 0.01f);
}

TEST_F(SunDrawTest, PassOfTheUnoccludedSunNeedsAnyVisibility) {
    struct Case {
        float clearance;
        size_t quads;
    } cases[] = {{1.0f, 14}, {1.003f, 14}, {1.0035f, 22}};
    for (const Case& c : cases) {
        device.log.Clear();
        device.draws.clear();
        ViewSun(c.clearance, 60.0f);
        DrawSun(kAngle);
        EXPECT_EQ(Quads().size(), c.quads) << c.clearance;
        EXPECT_EQ(device.log.Count("SetRenderState(23, 5)"), c.quads == 22 ? 1 : 0) << c.clearance;
    }
}

TEST_F(SunDrawTest, SpriteCornersAndCoordinates) {
    ViewSun(1.5f, 60.0f);
    DrawSun(kAngle);
    const DrawnQuad quad = Quads().at(0); // A1, half-size 10
    const D3DXVECTOR3 forward = -saver.backVector;
    const D3DXVECTOR3 up = saver.upVector;
    const D3DXVECTOR3 side(-forward.z, 0, forward.x); // forward x up for a level view
    const D3DXVECTOR3 expected[4] = {up * 10, side * -10, side * 10, up * -10};
    const float uv[4][2] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quad.corner[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(quad.corner[i].y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(quad.corner[i].z, expected[i].z, 1e-4f) << i;
        EXPECT_EQ(quad.uv[i][0], uv[i][0]) << i;
        EXPECT_EQ(quad.uv[i][1], uv[i][1]) << i;
        EXPECT_EQ(quad.uv1[i][0], 0.0f) << i;
        EXPECT_EQ(quad.uv1[i][1], 0.0f) << i;
    }
    EXPECT_TRUE(device.log.InOrder(
        {"Lock(vb1, 0, 128, 8192)", "Unlock(vb1)", "SetStreamSource(0, vb1, 0, 32)", "SetFVF(578)",
         "SetTexture(0, tex5)", "SetTransform(256)", "DrawPrimitive(5, 0, 2)"}));
}

TEST_F(SunDrawTest, StatesLeftBehindAndCommonStatesFirst) {
    ViewSun(1.5f, 0.0f); // with the flare
    DrawSun(kAngle);
    EXPECT_EQ(device.renderStates[kZEnable], 0u);
    EXPECT_EQ(device.renderStates[kZWrite], 0u);
    EXPECT_EQ(device.renderStates[kBlend], 1u);
    EXPECT_EQ(device.renderStates[kSrcBlend], DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(device.renderStates[kDestBlend], DWORD(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(device.renderStates[kZFunc], DWORD(D3DCMP_LESSEQUAL));
    const int firstDraw = device.log.Find("DrawPrimitive(5, 0, 2)");
    const std::vector<std::string> firstStates(device.log.lines.begin(),
                                               device.log.lines.begin() + firstDraw);
    EXPECT_EQ(firstStates[0], "SetRenderState(7, 1)");
    CallLog before;
    before.lines = firstStates;
    EXPECT_TRUE(before.InOrder({"SetFVF(578)", "SetRenderState(27, 1)", "SetRenderState(19, 5)",
                                "SetRenderState(20, 2)", "SetTextureStageState(0, 1, 4)",
                                "SetTextureStageState(0, 4, 4)", "SetTextureStageState(0, 2, 2)",
                                "SetTextureStageState(0, 3, 0)", "SetTextureStageState(0, 5, 2)",
                                "SetTextureStageState(0, 6, 0)", "SetRenderState(14, 0)",
                                "SetRenderState(7, 0)"}))
        << before.Dump();
    // The blend reset closes the draw.
    const size_t n = device.log.lines.size();
    EXPECT_EQ(device.log.lines[n - 2], "SetRenderState(19, 5)");
    EXPECT_EQ(device.log.lines[n - 1], "SetRenderState(20, 6)");
}

TEST_F(SunDrawTest, FailedLockEndsTheSunsDraw) {
    struct Case {
        int failingLock;
        size_t quadsDrawn;
        int frameCounter; // after the draw
    } cases[] = {
        {1, 0, 0},   // A1
        {3, 2, 0},   // A3
        {6, 6, 0},   // the limb disc
        {11, 12, 0}, // B5/B6: before the counter moves
        {12, 14, 1}, // B7/B8
        {15, 20, 1}, // B13/B14
    };
    for (const Case& c : cases) {
        device.log.Clear();
        device.draws.clear();
        device.locksMade = 0;
        device.failingLocks = {c.failingLock};
        sun.frameCounter = 0;
        ViewSun(1.5f, 0.0f);
        DrawSun(kAngle);
        EXPECT_EQ(Quads().size(), c.quadsDrawn) << c.failingLock;
        EXPECT_EQ(sun.frameCounter, c.frameCounter) << c.failingLock;
        // Nothing after the failed lock: no flare, no blend reset.
        EXPECT_EQ(device.log.lines.back(), "Lock(vb1, 0, 128, 8192)") << c.failingLock;
    }
}

TEST_F(SunDrawTest, FrameCounterWrapsAfter79) {
    const D3DXVECTOR3 eye = SunAt(kAngle) * (-3.0f / 50.0f);
    PlaceEye(eye, SunAt(kAngle));
    for (int frame = 1; frame <= 81; ++frame) {
        DrawSun(kAngle);
        EXPECT_EQ(sun.frameCounter, frame <= 79 ? frame : frame - 80) << frame;
    }
}

TEST_F(SunDrawTest, VerticalViewCollapsesEveryQuad) {
    // Looking straight up at the sun from below: up vector and side axis are zero.
    PlaceEye(D3DXVECTOR3(50 * std::cos(kAngle), -3, 50 * std::sin(kAngle)),
             D3DXVECTOR3(50 * std::cos(kAngle), 10, 50 * std::sin(kAngle)));
    ASSERT_EQ(saver.upVector, D3DXVECTOR3(0, 0, 0));
    DrawSun(kAngle);
    const std::vector<DrawnQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 22u + 52u); // visible, flare at full strength
    for (size_t i = 0; i < quads.size(); ++i)
        for (const D3DXVECTOR3& corner : quads[i].corner)
            EXPECT_EQ(corner, D3DXVECTOR3(0, 0, 0)) << "quad " << i;
}

} // namespace
