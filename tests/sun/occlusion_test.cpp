// The sun's clearance, the three ramps, the corona weight and the flare's strength.
#include <gtest/gtest.h>

#include <cmath>

#include "sun/sun_occlusion.h"
#include "tests/sun/sun_test_fixture.h"

namespace {

TEST(SunOcclusion, ClearanceIsTheLinesDistanceFromTheCentre) {
    const float floor = std::sqrt(kMinClearanceSquared);
    struct Case {
        const char* what;
        D3DXVECTOR3 eye, sun;
        float clearance;
    } cases[] = {
        {"passing beside the planet", {0, 0, -2}, {50, 0, 0}, float(100.0 / std::sqrt(2504.0))},
        {"through the centre", {-3, 0, 0}, {50, 0, 0}, floor},
        // The sun is ahead and the planet behind the eye: still counted as hidden.
        {"planet behind the eye", {3, 0, 0}, {50, 0, 0}, floor},
        {"grazing the limb", EyeWithClearance(1.0f), {50, 0, 0}, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SunClearance(c.eye, c.sun), c.clearance, 2e-5f) << c.what;
}

TEST(SunOcclusion, RampsAtTheirStatedPoints) {
    struct Case {
        float clearance, glowScale, flareFade, sunVisibility, coronaWeight;
    } cases[] = {
        {std::sqrt(kMinClearanceSquared), 0, 0, 0, 1},
        {0.7699f, 0, 0, 0, 1},
        {0.86f, 0.5f, 0.2958f, 0, 1},
        {0.889f, 0.6611f, 0.5f, 0, 1},
        {0.95f, 1, 0.9296f, 0, 1},
        {1.0f, 1, 1, 0, 1},
        {1.018f, 1, 1, 0.5f, 0.8f},
        {1.04f, 1, 1, 1, 0.3f},
        {5.0f, 1, 1, 1, 0.3f},
    };
    for (const Case& c : cases) {
        const SunFactors f = SunFactorsFor(c.clearance);
        EXPECT_NEAR(f.glowScale, c.glowScale, 1e-4f) << c.clearance;
        EXPECT_NEAR(f.flareFade, c.flareFade, 1e-4f) << c.clearance;
        EXPECT_NEAR(f.sunVisibility, c.sunVisibility, 1e-4f) << c.clearance;
        EXPECT_NEAR(f.coronaWeight, c.coronaWeight, 1e-4f) << c.clearance;
    }
    // The visibility ramp starts at exactly 0, and a fully visible sun leaves
    // the corona at 1.3 - 1 in single precision, not at 0.3.
    EXPECT_EQ(SunFactorsFor(1.003f).sunVisibility, 0.0f);
    EXPECT_GT(SunFactorsFor(1.0031f).sunVisibility, 0.0f);
    EXPECT_EQ(SunFactorsFor(2.0f).coronaWeight, 0.29999995f);
}

TEST(SunOcclusion, FlareStrength) {
    struct Case {
        float cosSun, flareFade, strength;
    } cases[] = {
        {1.0f, 1, 37},        // 70, capped
        {0.95f, 1, 34.1372f}, // 0.95^14 x 70 in single precision
        {1.0f, 0.5f, 35},     // 70 x 0.5
        {0.705f, 1, 0.5240f}, // just above the threshold
        {0.7f, 1, 0},         // 0.47: no flare
        {-1.0f, 1, 0},        // behind the eye counts as 0, not as (-1)^14
        {1.0f, 0, 0},         // hidden
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FlareStrength(c.cosSun, c.flareFade), c.strength, 1e-3f)
            << c.cosSun << " " << c.flareFade;
}

} // namespace
