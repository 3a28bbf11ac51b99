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

TEST_F(SunAngleTest, KeepsItsStepOverDaysOfRunning) {
    // Four days at 30 ms a frame. Without the wrap the angle would stand near
    // -12700, where a float's step is 0.001 and 0.0011 is subtracted as 0.00098.
    firstFrame = false;
    sunAngle = 0.5f;
    ScriptedRandom none({});
    const D3DXVECTOR3 forward(1, 0, 0);
    for (int frame = 0; frame < 4 * 24 * 120000; ++frame) {
        AdvanceSunAngle(forward);
    }
    EXPECT_GE(sunAngle, -kSunAngleWrap);
    const float before = sunAngle;
    AdvanceSunAngle(forward);
    const float step = before - sunAngle;
    EXPECT_NEAR(step, 0.0011f, 0.0011f * 0.01f);
}

TEST_F(SunAngleTest, WrapTurnsTheSunAndEverySpriteSpinWholeTurns) {
    // Sprite spins are 8 x angle times these factors; each must change by a
    // whole number of turns when the angle wraps.
    const double factors[] = {1.0, -1.2, 1.1, -0.9, 0.3, -0.7, 1.35, 1.8};
    const double turn = 2.0 * 3.14159265358979;
    for (double factor : factors) {
        const double turns = 8.0 * double(kSunAngleWrap) * factor / turn;
        EXPECT_NEAR(turns, std::round(turns), 1e-4) << factor;
    }
    firstFrame = false;
    sunAngle = -kSunAngleWrap + 0.0005f;
    ScriptedRandom none({});
    AdvanceSunAngle(D3DXVECTOR3(1, 0, 0));
    EXPECT_NEAR(std::cos(sunAngle), std::cos(-kSunAngleWrap - 0.0006f), 1e-5f);
    EXPECT_NEAR(std::sin(sunAngle), std::sin(-kSunAngleWrap - 0.0006f), 1e-5f);
    EXPECT_GT(sunAngle, -kSunAngleWrap);
}
