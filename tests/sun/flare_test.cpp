// The lens flare: the table, the strength from the angle off the sun, each
// element's texture, colour bytes, size and place on the flare axis, a failed
// lock of the flare's buffer.
#include "tests/sun/sun_test_fixture.h"

#include <cmath>

#include "sun/flare_table.h"

namespace {

constexpr float kAngle = 0.3f;
constexpr size_t kSunQuads = 22;

class FlareTest : public SunTest {
protected:
    void SetUp() override {
        SunTest::SetUp();
        GiveSunFakeResources();
    }
    // A fully visible sun, looking `degreesOff` away from it.
    void ViewSun(float degreesOff) {
        const D3DXVECTOR3 eye = EyeWithClearance(1.5f, kAngle);
        PlaceEye(eye, LookAwayFrom(eye, SunAt(kAngle), degreesOff));
    }
    std::vector<DrawnQuad> FlareQuads() const {
        std::vector<DrawnQuad> quads = Quads();
        if (quads.size() <= kSunQuads)
            return {};
        return std::vector<DrawnQuad>(quads.begin() + kSunQuads, quads.end());
    }
};

TEST(FlareTable, RowsAsBuilt) {
    BuildFlareTable();
    BuildFlareTable(); // building again changes nothing
    EXPECT_EQ(flareElementCount, 52);
    struct Case {
        int row;
        unsigned slot;
        float position, size, intensity;
    } cases[] = {
        {0, 1, 0.889f, 0.03f, 0.7f},     {7, 2, 0.149f, 0.01f, 0.7f},
        {24, 1, -2.249f, 0.013f, 0.7f},  {25, 4, 0.191f, 0.13f, 0.8f},
        {48, 4, -0.8388f, 0.936f, 1.2f}, {51, 5, 1.4f, 0.1248f, 1},
        {52, 4, 1.5f, 0.0805f, 1}, // filled, but beyond the drawn count
    };
    for (const Case& c : cases) {
        const FlareElement& e = flareElements[c.row];
        EXPECT_EQ(e.slot, c.slot) << c.row;
        EXPECT_EQ(e.position, c.position) << c.row;
        EXPECT_EQ(e.size, c.size) << c.row;
        EXPECT_NEAR(e.alpha, 32 * c.intensity / 255, 1e-6f) << c.row;
    }
}

TEST(FlareTable, GreenRaisedNearTheSunAndTheCentre) {
    struct Case {
        float position, factor;
    } cases[] = {{0, 1.65f}, {0.191f, 1.52585f}, {-0.5f, 1.325f}, {1, 1}, {1.32f, 1}, {-2, 1}};
    for (const Case& c : cases) {
        const FlareElement plain = MakeFlareElement(4, c.position, 0.1f, 18, 39.1f, 53, 32, 0.8f);
        const FlareElement tinted =
            MakeTintedFlareElement(4, c.position, 0.1f, 18, 39.1f, 53, 32, 0.8f);
        EXPECT_NEAR(tinted.green / plain.green, c.factor, 1e-5f) << c.position;
        EXPECT_EQ(tinted.red, plain.red);
        EXPECT_EQ(tinted.blue, plain.blue);
        EXPECT_EQ(tinted.alpha, plain.alpha);
        EXPECT_NEAR(plain.green, 39.1f * 0.8f / 255, 1e-7f);
    }
}

TEST_F(FlareTest, StrengthFromTheAngleOffTheSun) {
    struct Case {
        float degreesOff;
        size_t elements;
        DWORD alphaByte;
    } cases[] = {
        {0, 52, 37},       // k = 70, capped
        {18.195f, 52, 34}, // cosSun 0.95: about 34.1
        {43.7f, 52, 0},    // k about 0.75: drawn, but adds nothing
        {45.5f, 0, 0},     // below cosSun 0.7026
        {180, 0, 0},       // behind the eye
    };
    for (const Case& c : cases) {
        device.log.Clear();
        device.draws.clear();
        ViewSun(c.degreesOff);
        DrawSun(kAngle);
        const std::vector<DrawnQuad> flare = FlareQuads();
        ASSERT_EQ(flare.size(), c.elements) << c.degreesOff;
        for (const DrawnQuad& quad : flare) {
            EXPECT_EQ(quad.colour >> 24, c.alphaByte) << c.degreesOff;
            EXPECT_EQ(quad.renderStates.at(kZEnable), 0u); // no depth test
            EXPECT_EQ(quad.renderStates.at(kDestBlend), DWORD(D3DBLEND_ONE));
        }
    }
}

TEST_F(FlareTest, HiddenSunHasNoFlareEvenAtTheCentre) {
    const D3DXVECTOR3 eye = SunAt(kAngle) * (-2.0f / 50.0f);
    PlaceEye(eye, SunAt(kAngle));
    DrawSun(kAngle);
    EXPECT_EQ(Quads().size(), 14u);
    EXPECT_EQ(device.log.Find("SetTexture(0, tex1)"), -1);
}

TEST_F(FlareTest, ElementsTheirShapesColoursAndSizes) {
    ViewSun(0);
    DrawSun(kAngle);
    const std::vector<DrawnQuad> flare = FlareQuads();
    ASSERT_EQ(flare.size(), 52u);
    // Shapes 0..5 are tex16..tex21; the base texture (tex1) is bound first.
    EXPECT_TRUE(device.log.InOrder({"SetTexture(0, tex1)", "SetTexture(0, tex17)"}));
    for (int i = 0; i < 52; ++i) {
        EXPECT_EQ(flare[i].texture, "tex" + std::to_string(16 + flareElements[i].slot)) << i;
        EXPECT_NEAR(flare[i].halfSize, 0.4f * flareElements[i].size, 1e-6f) << i;
    }
    // The colour bytes are the table's arguments times the intensity, truncated.
    struct Case {
        int row;
        DWORD rgb;
    } cases[] = {
        {0, 0x949422},  // 148, 148, 34 (212, 212, 50 x 0.7)
        {25, 0x0E2F2A}, // 14, 47, 42 (green 39.1 x 1.52585)
        {26, 0x091C1C}, // 9, 28, 28: whole products stay whole
        {31, 0x050F12}, // 5, 15, 18
        {48, 0x15333F}, // 21, 51, 63 at intensity 1.2
    };
    for (const Case& c : cases)
        EXPECT_EQ(flare[c.row].colour, 37u << 24 | c.rgb)
            << c.row << std::hex << " " << flare[c.row].colour;
    // The largest and the smallest elements.
    EXPECT_NEAR(flare[48].halfSize, 0.3744f, 1e-6f);
    EXPECT_NEAR(flare[7].halfSize, 0.004f, 1e-6f);
    // Row 52 (position 1.5) is not drawn: the last quad is row 51.
    EXPECT_NEAR(flare[51].halfSize, 0.4f * 0.1248f, 1e-6f);
    EXPECT_EQ(flare[51].texture, "tex21");
}

TEST_F(FlareTest, ElementsLieOnTheLineThroughTheSunsImageAndTheScreenCentre) {
    ViewSun(12); // sun up and to the side of the centre
    DrawSun(kAngle);
    const std::vector<DrawnQuad> flare = FlareQuads();
    ASSERT_EQ(flare.size(), 52u);

    D3DXMATRIX view, projection, viewProjection;
    const D3DXVECTOR3 worldUp(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &saver.eyePosition, &saver.lookAtPoint, &worldUp);
    D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 4, 4.0f / 3.0f, 0.01f, 300);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    auto onScreen = [&](const D3DXVECTOR3& p) {
        D3DXVECTOR3 screen;
        D3DXVec3TransformCoord(&screen, &p, &viewProjection);
        return screen;
    };
    const D3DXVECTOR3 sunImage = onScreen(SunAt(kAngle));
    ASSERT_GT(std::fabs(sunImage.x), 0.3f);

    const D3DXVECTOR3 eye = saver.eyePosition;
    D3DXVECTOR3 toSun = SunAt(kAngle) - eye, forward = saver.lookAtPoint - eye;
    D3DXVec3Normalize(&toSun, &toSun);
    D3DXVec3Normalize(&forward, &forward);
    for (int i = 0; i < 52; ++i) {
        const float t = flareElements[i].position;
        const D3DXVECTOR3 centre(flare[i].world._41, flare[i].world._42, flare[i].world._43);
        // Q = eye + f + t (s - f): one unit ahead at t = 0, the sun's direction at t = 1.
        const D3DXVECTOR3 expected = eye + forward + (toSun - forward) * t;
        EXPECT_NEAR(centre.x, expected.x, 1e-4f) << i;
        EXPECT_NEAR(centre.y, expected.y, 1e-4f) << i;
        EXPECT_NEAR(centre.z, expected.z, 1e-4f) << i;
        // On screen: on the line from the centre to the sun's image, on the
        // sun's side for positive positions and beyond the centre for negative.
        const D3DXVECTOR3 q = onScreen(centre);
        const float cross = q.x * sunImage.y - q.y * sunImage.x;
        EXPECT_NEAR(cross, 0.0f, 1e-4f) << i;
        const float along = (q.x * sunImage.x + q.y * sunImage.y) /
                            (sunImage.x * sunImage.x + sunImage.y * sunImage.y);
        EXPECT_EQ(along > 0, t > 0) << i;
        // The world transform is a pure translation: flare quads do not spin.
        EXPECT_EQ(flare[i].world._11, 1.0f);
        EXPECT_EQ(flare[i].world._12, 0.0f);
    }
    // Row 24 lies more than twice as far from the centre as the sun, opposite.
    const D3DXVECTOR3 beyond =
        onScreen(D3DXVECTOR3(flare[24].world._41, flare[24].world._42, flare[24].world._43));
    EXPECT_LT((beyond.x * sunImage.x + beyond.y * sunImage.y) /
                  (sunImage.x * sunImage.x + sunImage.y * sunImage.y),
              -2.0f);
}

TEST_F(FlareTest, FailedLockOfTheFlareBufferSkipsOneElement) {
    ViewSun(0);
    // The sun's own fills are locks 1..15; the flare's start at 16.
    device.failingLocks = {16 + 3, 16 + 40};
    DrawSun(kAngle);
    const std::vector<DrawnQuad> flare = FlareQuads();
    ASSERT_EQ(flare.size(), 50u);
    EXPECT_NEAR(flare[2].halfSize, 0.4f * flareElements[2].size, 1e-6f);
    EXPECT_NEAR(flare[3].halfSize, 0.4f * flareElements[4].size, 1e-6f); // element 3 skipped
    EXPECT_EQ(device.log.CountPrefix("Lock(vb2, 0, 128, 8192)"), 52);
    // The draw still ends with the blend reset.
    EXPECT_EQ(device.log.lines.back(), "SetRenderState(20, 6)");
}

} // namespace
