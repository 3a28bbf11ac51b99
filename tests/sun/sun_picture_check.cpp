// Checks the sun in pictures of a real run (tests/support/run_saver_pictures.sh makes them):
// at seed 49 the sun drifts from the view's upper right behind the planet's
// limb near the centre. Where its image lies in each frame comes from the
// flight (halvane-trace --seed 49) projected with the main projection at
// 800 x 600. With a second folder from the other platform, the two are
// compared with each other.
//
// HALVANE_PICTURES names the folder; without it the checks are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/picture_folder_test.h"

namespace {

struct SunImage {
    const char* frame;
    int x, y;        // the sun's image, in pixels
    float clearance; // of the line of sight past the planet
};

// In view (clearance 1.40), half behind the limb (1.02), hidden with the
// corona showing past the limb (0.89), and deep behind the planet (0.61).
const SunImage kInView = {"frame-280", 512, 204, 1.40f};
const SunImage kAtTheLimb = {"frame-326", 428, 258, 1.02f};
const SunImage kCorona = {"frame-344", 401, 274, 0.89f};
const SunImage kDeepBehind = {"frame-400", 348, 307, 0.61f};

using SunPictureCheck = PictureFolderTest;

// Pixels within `radius` (a square) of the sun's image whose every channel
// is above `level` (white at 240, a pale glow at 150).
int WhiteAround(const RgbPicture& p, const SunImage& sun, int radius, int level = 240) {
    int white = 0;
    for (int y = sun.y - radius; y <= sun.y + radius; ++y)
        for (int x = sun.x - radius; x <= sun.x + radius; ++x)
            white += Darkest(p.At(x, y)) > level;
    return white;
}

int BrightestAround(const RgbPicture& p, const SunImage& sun, int radius) {
    int brightest = 0;
    for (int y = sun.y - radius; y <= sun.y + radius; ++y)
        for (int x = sun.x - radius; x <= sun.x + radius; ++x)
            brightest = std::max(brightest, Brightest(p.At(x, y)));
    return brightest;
}

TEST_F(SunPictureCheck, SunInViewIsAWhiteDisc) {
    RgbPicture p = Load(kInView.frame);
    if (p.rgb.empty())
        return;
    EXPECT_EQ(WhiteAround(p, kInView, 10), 21 * 21) << "the disc covers its image";
}

TEST_F(SunPictureCheck, PlanetHidesPartOfTheSunAtTheLimb) {
    RgbPicture inView = Load(kInView.frame), atLimb = Load(kAtTheLimb.frame);
    if (inView.rgb.empty() || atLimb.rgb.empty())
        return;
    EXPECT_GT(Darkest(atLimb.At(kAtTheLimb.x, kAtTheLimb.y)), 240) << "the centre still shows";
    const int whole = WhiteAround(inView, kInView, 40);
    const int part = WhiteAround(atLimb, kAtTheLimb, 40);
    EXPECT_LT(part, whole * 9 / 10) << "the planet covers some of the glow";
    EXPECT_GT(part, whole / 4);
}

TEST_F(SunPictureCheck, HiddenSunShowsOnlyItsCoronaPastTheLimb) {
    RgbPicture p = Load(kCorona.frame);
    if (p.rgb.empty())
        return;
    EXPECT_LT(BrightestAround(p, kCorona, 5), 80) << "the planet covers the sun's image";
    EXPECT_GT(WhiteAround(p, kCorona, 40, 150), 20) << "the corona shows past the limb";
}

TEST_F(SunPictureCheck, DeepBehindThePlanetNothingShows) {
    RgbPicture p = Load(kDeepBehind.frame);
    if (p.rgb.empty())
        return;
    EXPECT_LT(BrightestAround(p, kDeepBehind, 40), 40);
}

TEST_F(SunPictureCheck, SamePicturesAsTheOtherPlatform) {
    ExpectSameAsOtherPlatform({kInView.frame, kAtTheLimb.frame, kCorona.frame, kDeepBehind.frame});
}

} // namespace
