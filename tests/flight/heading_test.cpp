// HeadingDegrees and the frame's sun-angle step.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/heading.h"
#include "scene/scene_globals.h"
#include "scripted_random.h"

TEST(HeadingDegrees, CountsFromPlusXTowardPlusZ) {
    struct Case {
        float x, z, want;
    };
    // The constant 3.14159 puts these a few hundred-thousandths of a degree off.
    const Case cases[] = {
        {1.5f, 0.0f, 0.0f},
        {1.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 90.0f},
        {-1.0f, 0.0f, 180.0f},
        {-1.5f, 0.0f, 180.0f},
        {0.0f, -1.0f, 270.0f},
        {0.7071068f, 0.7071068f, 45.0f},
        {0.7071068f, -0.7071068f, 315.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(HeadingDegrees(c.x, c.z), c.want, 0.002f) << c.x << ", " << c.z;
    }
}

class SunAngleTest : public ::testing::Test {
protected:
    void SetUp() override {
        sunAngle = 0.0f;
        firstFrame = true;
    }
    void TearDown() override {
        sunAngle = 0.0f;
        firstFrame = true;
    }
};

TEST_F(SunAngleTest, FirstFrameChoosesWithin120DegreesOfTheBackDirection) {
    // Looking along +z, the back direction (0, 0, -1) has heading 270.
    const D3DXVECTOR3 forward(0.0f, 0.3f, 0.954f);
    const float h = HeadingDegrees(0.0f, -1.0f);
    struct Case {
        int r;
        float degrees;
    };
    const Case cases[] = {{0, h - 120.0f}, {32767, h + 120.0f}, {16383, h - 0.0037f}};
    for (const Case& c : cases) {
        sunAngle = 5.0f;
        firstFrame = true;
        ScriptedRandom script({c.r});
        AdvanceSunAngle(forward);
        EXPECT_EQ(script.Left(), 0u);
        EXPECT_FALSE(firstFrame);
        EXPECT_NEAR(sunAngle * 180.0f / 3.14159f, c.degrees, 1e-3f) << c.r;
    }
}

TEST_F(SunAngleTest, LaterFramesFallBy0Point0011AndDrawNothing) {
    firstFrame = false;
    sunAngle = 1.0f;
    ScriptedRandom none({});
    AdvanceSunAngle(D3DXVECTOR3(1, 0, 0));
    EXPECT_EQ(sunAngle, 1.0f - 0.0011f);
    AdvanceSunAngle(D3DXVECTOR3(1, 0, 0));
    EXPECT_EQ(sunAngle, (1.0f - 0.0011f) - 0.0011f);
}
