// The small pictures: sun and flare sprites fade to nothing inside their
// border, the loading bar keeps its caps in the ends the program always
// shows, and the views of the planet have their sizes, caption and alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "tools/assetgen/paint/painters.h"

namespace {

struct SpriteCase {
    std::string name;
    std::function<Image()> paint;
    int size;
    bool alpha; // alpha carries the light (else the picture is opaque)
    bool grey;
};

std::vector<SpriteCase> AllSprites() {
    std::vector<SpriteCase> cases = {
        {"halo 360", PaintSunHalo, 256, true, false},
        {"long rays 361", PaintLongRays, 512, false, false},
        {"broad rays 362", PaintBroadRays, 256, false, false},
        {"soft disc 363", PaintSoftDisc, 128, false, false},
        {"rimmed disc 371", PaintRimmedDisc, 128, true, false},
    };
    for (int i = 0; i < 10; ++i)
        cases.push_back({"sparkle " + std::to_string(380 + i), [i] { return PaintSparkle(i); }, 128,
                         false, true});
    for (int i = 0; i < 6; ++i)
        cases.push_back({"flare " + std::to_string(390 + i), [i] { return PaintFlareShape(i); },
                         128, false, true});
    return cases;
}

// What an additive quad adds at a texel: colour weighted by alpha.
int Light(const Image& image, int x, int y, bool alpha) {
    const uint8_t* p = image.At(x, y);
    int m = std::max({p[0], p[1], p[2]});
    return alpha ? p[3] * m / 255 : m;
}

const PlanetMaps& Planet() {
    static const PlanetMaps maps = PaintMars(3, 512, 256);
    return maps;
}
const Image& Sky() {
    static const Image sky = PaintStarSky(3, 1024, 512);
    return sky;
}

} // namespace

TEST(PaintSpritesTest, EverySpriteIsBrightInsideAndBlackAtItsBorder) {
    for (const SpriteCase& c : AllSprites()) {
        Image image = c.paint();
        ASSERT_EQ(image.width, c.size) << c.name;
        ASSERT_EQ(image.height, c.size) << c.name;
        int brightest = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                double dx = (x + 0.5) / c.size * 2 - 1, dy = (y + 0.5) / c.size * 2 - 1;
                int light = Light(image, x, y, c.alpha);
                brightest = std::max(brightest, light);
                if (std::sqrt(dx * dx + dy * dy) > 0.94) {
                    ASSERT_EQ(light, 0) << c.name << " at " << x << ", " << y;
                }
                const uint8_t* p = image.At(x, y);
                if (c.grey) {
                    ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[3] == 255) << c.name;
                }
                if (!c.alpha) {
                    ASSERT_EQ(p[3], 255) << c.name;
                }
            }
        EXPECT_GT(brightest, 200) << c.name;
    }
}

TEST(PaintSpritesTest, SparklesAndFlareShapesDifferFromEachOther) {
    std::vector<std::vector<uint8_t>> seen;
    for (int i = 0; i < 10; ++i)
        seen.push_back(PaintSparkle(i).rgba);
    for (int i = 0; i < 6; ++i)
        seen.push_back(PaintFlareShape(i).rgba);
    for (size_t a = 0; a < seen.size(); ++a)
        for (size_t b = a + 1; b < seen.size(); ++b)
            EXPECT_NE(seen[a], seen[b]) << a << " and " << b;
}

TEST(PaintSpritesTest, FlareShapesHaveTheirProfiles) {
    auto along = [](const Image& im, double r) { // brightness at radius r on the x axis
        int x = std::min(127, int((r + 1) / 2 * 128));
        return int(im.At(x, 64)[0]);
    };
    Image ring = PaintFlareShape(3), rimmed = PaintFlareShape(4), thick = PaintFlareShape(5);
    EXPECT_LT(along(ring, 0.0), 10);
    EXPECT_GT(along(ring, 0.7), 200);
    EXPECT_LT(along(rimmed, 0.0), along(rimmed, 0.72) / 3);
    EXPECT_GT(along(thick, 0.58), 200);
    EXPECT_LT(along(thick, 0.0), 60);
    Image halo = PaintSunHalo();
    const uint8_t* core = halo.At(128, 128);
    EXPECT_GT(std::min({core[0], core[1], core[2], core[3]}), 240); // white core
    const uint8_t* glow = halo.At(128 + 40, 128);
    EXPECT_GT(glow[2], glow[0]); // blue glow
    const uint8_t* rim = halo.At(128 + 84, 128);
    EXPECT_GT(rim[0], rim[2]); // reddish rim
}

// The program covers the bar's interior from u = 0.066 to 0.937 and always
// shows the ends outside it, so each cap must lie in its end and the segments
// between them.
TEST(PaintSpritesTest, LoadingBarKeepsItsCapsInTheEndsThatAlwaysShow) {
    Image bar = PaintLoadingBar();
    ASSERT_EQ(bar.width, 256);
    ASSERT_EQ(bar.height, 16);
    auto lit = [&](int x, int y) { return bar.At(x, y)[0] > 100; };
    auto columnLit = [&](int x) {
        for (int y = 0; y < 16; ++y)
            if (lit(x, y))
                return true;
        return false;
    };
    int leftCap = 0, rightCap = 0;
    for (int x = 0; x < 16; ++x)
        leftCap += columnLit(x);
    for (int x = 241; x < 256; ++x)
        rightCap += columnLit(x);
    EXPECT_GE(leftCap, 6);
    EXPECT_GE(rightCap, 6);
    // Dark gaps between the caps and the first and last segments.
    EXPECT_FALSE(columnLit(16) && columnLit(17));
    EXPECT_FALSE(columnLit(239) && columnLit(240));
    int transitions = 0;
    for (int x = 18; x < 238; ++x)
        transitions += lit(x, 8) != lit(x + 1, 8);
    EXPECT_GT(transitions, 40);
    for (int x = 0; x < 256; ++x) {
        const uint8_t* p = bar.At(x, 8);
        if (p[0] > 100) {
            ASSERT_TRUE(p[0] > p[1] && p[1] > p[2]) << "orange at " << x;
        }
    }
}

TEST(PaintSpritesTest, PlanetPicturesHaveTheirSizesAndTheLoadingCaption) {
    struct Case {
        const char* name;
        Image image;
        int width, height;
    };
    const Case cases[] = {
        {"loading 235", PaintLoadingPicture(Planet(), Sky()), 512, 512},
        {"dialog 110", PaintDialogPicture(Planet(), Sky()), 240, 190},
        {"preview 246/247", PaintPreviewPicture(Planet(), Sky()), 152, 112},
        {"view", RenderPlanetView(Planet(), Sky(), 64, 48), 64, 48},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.image.width, c.width) << c.name;
        EXPECT_EQ(c.image.height, c.height) << c.name;
        // The planet's lit ochre disc fills a good part of the picture.
        int ochre = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* p = c.image.At(x, y);
                ochre += p[0] > 60 && p[0] > p[1] + 15 && p[1] > p[2];
            }
        EXPECT_GT(ochre, c.width * c.height / 8) << c.name;
    }
    // Orange letters across the foot of the loading picture.
    const Image& loading = cases[0].image;
    int letters = 0;
    for (int y = 420; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const uint8_t* p = loading.At(x, y);
            letters += p[0] > 220 && p[1] > 90 && p[1] < 200 && p[2] < 90;
        }
    EXPECT_GT(letters, 800);
}

TEST(PaintSpritesTest, IconsAreADiscOnTransparency) {
    for (int size : {16, 32, 48}) {
        Image icon = PaintIcon(Planet(), size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        EXPECT_EQ(icon.At(0, 0)[3], 0) << size;
        EXPECT_EQ(icon.At(size - 1, size - 1)[3], 0) << size;
        EXPECT_EQ(icon.At(size / 2, size / 2)[3], 255) << size;
    }
    EXPECT_EQ(PaintIcon(16).width, 16);
}
