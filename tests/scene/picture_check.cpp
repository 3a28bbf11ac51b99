// Checks the pictures a real run of the saver wrote through the preview aid
// (tests/support/run_saver_pictures.sh makes them): the loading screen's bar at steps 6, 3 and 0,
// the black first frame, the fade of frame 8, and Mars in front of the stars
// at frame 200. With a second folder of pictures from the other platform, the
// two runs are compared with each other.
//
// HALVANE_PICTURES names the folder; without it the checks are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/support/picture_folder_test.h"

namespace {

using PictureCheck = PictureFolderTest;

// Pixel of a view-space point on the plane z = 0.5 of the main projection
// (vertical field of view pi/4): one unit there is 2.41421 x 2 screen heights.
int ScreenX(const RgbPicture& p, float x) {
    return int(p.width / 2.0f + x * 4.82843f * p.height / 2);
}
int ScreenY(const RgbPicture& p, float y) {
    return int(p.height / 2.0f - y * 4.82843f * p.height / 2);
}

// Share of the bar's row (at y = -0.12) between view-space x0 and x1 that is lit.
double LitShareOfBar(const RgbPicture& p, float x0, float x1) {
    int y = ScreenY(p, -0.12f);
    int lit = 0, all = 0;
    for (int x = ScreenX(p, x0); x <= ScreenX(p, x1); ++x, ++all)
        lit += Brightest(p.At(x, y)) > 24;
    return all ? double(lit) / all : 0.0;
}

// Lit pixels in the box of view-space x0..x1 over the bar's height.
int LitInBarBox(const RgbPicture& p, float x0, float x1) {
    int lit = 0;
    for (int y = ScreenY(p, -0.12f + 0.00375f); y <= ScreenY(p, -0.12f - 0.00375f); ++y)
        for (int x = ScreenX(p, x0); x <= ScreenX(p, x1); ++x)
            lit += Brightest(p.At(x, y)) > 24;
    return lit;
}

TEST_F(PictureCheck, LoadingScreenRevealsTheBarFromTheLeft) {
    struct Case {
        const char* name;
        double leftHalf, rightHalf; // expected lit share of the interior's halves
    } cases[] = {{"loading-6", 0.0, 0.0}, {"loading-3", 1.0, 0.0}, {"loading-0", 1.0, 1.0}};
    for (const Case& c : cases) {
        RgbPicture p = Load(c.name);
        if (p.rgb.empty())
            continue;
        EXPECT_NEAR(LitShareOfBar(p, -0.045f, -0.006f), c.leftHalf, 0.1) << c.name;
        EXPECT_NEAR(LitShareOfBar(p, 0.006f, 0.045f), c.rightHalf, 0.1) << c.name;
        // The bar's two ends always show.
        EXPECT_GT(LitInBarBox(p, -0.06f, -0.053f), 4) << c.name;
        EXPECT_GT(LitInBarBox(p, 0.054f, 0.06f), 4) << c.name;
        // The picture sits in the middle of a black screen.
        EXPECT_GT(Brightest(p.At(p.width / 2, p.height / 2 - p.height / 10)), 24) << c.name;
        EXPECT_EQ(Brightest(p.At(2, 2)), 0) << c.name;
        EXPECT_EQ(Brightest(p.At(p.width - 3, p.height - 3)), 0) << c.name;
    }
}

TEST_F(PictureCheck, FirstFrameIsBlackAndFrameEightHalfFaded) {
    RgbPicture first = Load("frame-1");
    int brightest = 0;
    for (size_t i = 0; i < first.rgb.size(); ++i)
        brightest = std::max<int>(brightest, first.rgb[i]);
    EXPECT_EQ(brightest, 0);

    // Frame 8 lies under the overlay's alpha 121: at most (255 - 121) of full light.
    RgbPicture eighth = Load("frame-8");
    brightest = 0;
    for (size_t i = 0; i < eighth.rgb.size(); ++i)
        brightest = std::max<int>(brightest, eighth.rgb[i]);
    EXPECT_LE(brightest, 136);
    EXPECT_GT(brightest, 20); // but the scene shows through
}

TEST_F(PictureCheck, MarsInFrontOfTheStars) {
    RgbPicture p = Load("frame-200");
    if (p.rgb.empty())
        return;
    long mars = 0, stars = 0, bright = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.At(x, y);
            if (c[0] > 50 && c[0] > c[2] + 25)
                ++mars; // the red planet and its dust glow
            if (c[0] > 90 && std::abs(c[0] - c[2]) < 40 && c[1] > 70)
                ++stars;
            if (Brightest(c) > 140)
                ++bright; // more light than the fade allowed at frame 8
        }
    long pixels = long(p.width) * p.height;
    EXPECT_GT(mars, pixels / 50) << "the planet covers at least 2% of the screen";
    EXPECT_GT(stars, 10) << "stars show behind it";
    EXPECT_GT(bright, 0);
}

TEST_F(PictureCheck, SamePicturesAsTheOtherPlatform) {
    ExpectSameAsOtherPlatform(
        {"loading-6", "loading-3", "loading-0", "frame-1", "frame-8", "frame-200"});
}

} // namespace
