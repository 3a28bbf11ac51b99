// The planet and sky maps: sizes, no seam at u = 0/1, uniform pole rows,
// determinism, the normal map's tangent frame against the mesh's own
// geometry, and round stars at high latitude.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tools/assetgen/paint/normal_map.h"
#include "tools/assetgen/paint/painters.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Mean absolute difference between two columns over all rows and channels.
double ColumnDifference(const Image& image, int a, int b) {
    double sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(image.At(a, y)[c]) - int(image.At(b, y)[c]));
    return sum / (image.height * 3);
}

// Across u = 0/1 the map must change no more than between neighbouring
// columns anywhere else.
void ExpectNoSeam(const Image& image) {
    double typical = 0;
    int samples = 0;
    for (int x = 1; x + 1 < image.width; x += image.width / 16, ++samples)
        typical += ColumnDifference(image, x, x + 1);
    typical /= samples;
    EXPECT_LE(ColumnDifference(image, image.width - 1, 0), typical * 1.5 + 0.5);
}

void ExpectUniformPoleRows(const Image& image) {
    for (int y : {0, image.height - 1})
        for (int x = 1; x < image.width; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(image.At(x, y)[c], image.At(0, y)[c]) << "row " << y << " x " << x;
}

const PlanetMaps& SmallMars() {
    static const PlanetMaps maps = PaintMars(7, 512, 256);
    return maps;
}

const Image& SmallSky() {
    static const Image sky = PaintStarSky(7, 1024, 512);
    return sky;
}

// The planet mesh's point for texture coordinates (u, v).
struct P3 {
    double x, y, z;
};
P3 MeshPoint(double u, double v, double r) {
    double phi = 2 * kPi * u, theta = kPi * v;
    return {-r * std::sin(theta) * std::sin(phi), r * std::cos(theta),
            r * std::sin(theta) * std::cos(phi)};
}
P3 Sub(P3 a, P3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
P3 CrossP(P3 a, P3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double DotP(P3 a, P3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
P3 Unit(P3 a) {
    double l = std::sqrt(DotP(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

} // namespace

TEST(PaintMapsTest, MarsMapsHaveTheRequestedSizeAndOpaqueAlpha) {
    const PlanetMaps& maps = SmallMars();
    for (const Image* image : {&maps.colour, &maps.normal}) {
        EXPECT_EQ(image->width, 512);
        EXPECT_EQ(image->height, 256);
        ASSERT_EQ(image->rgba.size(), size_t(512) * 256 * 4);
        for (size_t i = 3; i < image->rgba.size(); i += 4)
            ASSERT_EQ(image->rgba[i], 255);
    }
}

TEST(PaintMapsTest, NoSeamAtTheDateLineAndUniformPoleRows) {
    const PlanetMaps& maps = SmallMars();
    for (const Image* image : {&maps.colour, &maps.normal, &SmallSky()}) {
        ExpectNoSeam(*image);
        ExpectUniformPoleRows(*image);
    }
    // Round a pole the tangent frame turns all the way, so only flat is right there.
    for (int y : {0, maps.normal.height - 1}) {
        EXPECT_EQ(maps.normal.At(0, y)[0], 128);
        EXPECT_EQ(maps.normal.At(0, y)[1], 128);
        EXPECT_EQ(maps.normal.At(0, y)[2], 255);
    }
}

TEST(PaintMapsTest, SameSeedSamePicturesOtherSeedOtherPictures) {
    PlanetMaps again = PaintMars(7, 512, 256);
    EXPECT_EQ(again.colour.rgba, SmallMars().colour.rgba);
    EXPECT_EQ(again.normal.rgba, SmallMars().normal.rgba);
    EXPECT_NE(PaintMars(8, 512, 256).colour.rgba, SmallMars().colour.rgba);
    EXPECT_EQ(PaintStarSky(7, 1024, 512).rgba, SmallSky().rgba);
    EXPECT_NE(PaintStarSky(8, 1024, 512).rgba, SmallSky().rgba);
}

TEST(PaintMapsTest, MarsHasBrightCapsDarkProvincesAndRelief) {
    const PlanetMaps& maps = SmallMars();
    auto luma = [&](int x, int y) {
        const uint8_t* p = maps.colour.At(x, y);
        return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
    };
    // Near both poles: ice, white with a touch of blue.
    for (int y : {3, maps.colour.height - 4}) {
        const uint8_t* p = maps.colour.At(100, y);
        EXPECT_GT(luma(100, y), 200) << "row " << y;
        EXPECT_GE(p[2] + 3, p[0]) << "row " << y;
    }
    // Elsewhere: red-dominated ground with both dark and bright regions.
    double darkest = 255, brightest = 0;
    for (int y = 64; y < 192; y += 4)
        for (int x = 0; x < 512; x += 4) {
            const uint8_t* p = maps.colour.At(x, y);
            ASSERT_GT(p[0], p[2]);
            darkest = std::min(darkest, luma(x, y));
            brightest = std::max(brightest, luma(x, y));
        }
    EXPECT_GT(brightest - darkest, 60);
    int tilted = 0;
    for (size_t i = 0; i < maps.normal.rgba.size(); i += 4)
        tilted += maps.normal.rgba[i + 2] < 250;
    EXPECT_GT(tilted, 512 * 256 / 200);
}

// A slope seen in the mesh's own frame: the tangent from the mesh positions
// along increasing u, the binormal cross(tangent, normal) as the surface
// program forms it. The decoded normal must match the true normal of the
// displaced sphere, worked out from positions alone.
TEST(PaintMapsTest, NormalMapMatchesTheDisplacedSphereInTheMeshFrame) {
    const int w = 256, h = 128;
    const double exaggeration = 3;
    HeightField field(w, h);
    // A tilted plane of heights through the sphere, so slopes point every way.
    auto heightAt = [](double u, double v) {
        P3 p = MeshPoint(u, v, 1);
        return 40 * p.x + 25 * p.y - 30 * p.z;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            field.At(x, y) = float(heightAt((x + 0.5) / w, (y + 0.5) / h));
    Image normals = NormalMapFromHeight(field, exaggeration);
    double worst = 0;
    for (int y = 8; y < h - 8; y += 5)
        for (int x = 0; x < w; x += 7) {
            double u = (x + 0.5) / w, v = (y + 0.5) / h, du = 0.5 / w, dv = 0.5 / h;
            P3 n = MeshPoint(u, v, 1);
            P3 tangent = Unit(Sub(MeshPoint(u + du, v, 1), MeshPoint(u - du, v, 1)));
            P3 binormal = CrossP(tangent, n);
            const uint8_t* px = normals.At(x, y);
            double nx = px[0] / 255.0 * 2 - 1, ny = px[1] / 255.0 * 2 - 1,
                   nz = px[2] / 255.0 * 2 - 1;
            P3 decoded = Unit({nx * tangent.x + ny * binormal.x + nz * n.x,
                               nx * tangent.y + ny * binormal.y + nz * n.y,
                               nx * tangent.z + ny * binormal.z + nz * n.z});
            auto surface = [&](double uu, double vv) {
                double r = kPlanetRadiusKm + exaggeration * heightAt(uu, vv);
                return MeshPoint(uu, vv, r);
            };
            P3 alongU = Sub(surface(u + du, v), surface(u - du, v));
            P3 alongV = Sub(surface(u, v + dv), surface(u, v - dv));
            P3 truth = Unit(CrossP(alongU, alongV));
            if (DotP(truth, n) < 0)
                truth = {-truth.x, -truth.y, -truth.z};
            double angle = std::acos(std::min(1.0, DotP(decoded, truth))) * 180 / kPi;
            worst = std::max(worst, angle);
        }
    EXPECT_LT(worst, 1.5);
}

TEST(PaintMapsTest, SlopesTiltTheNormalAwayFromUphill) {
    struct Case {
        const char* what;
        double east, north; // km of rise per texel step (texels of about 330 km)
        int red, green;     // -1 below 128, 0 at 128, 1 above
    };
    const Case cases[] = {
        {"rising east", 100, 0, -1, 0},
        {"rising west", -100, 0, 1, 0},
        {"rising north", 0, 100, 0, -1},
        {"rising south", 0, -100, 0, 1},
    };
    for (const Case& c : cases) {
        HeightField field(64, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                // Only the rows round the equator matter; keep the ramp local
                // so the columns still wrap smoothly.
                double ex = std::sin(2 * kPi * x / 64) * 64 / (2 * kPi);
                field.At(x, y) = float(c.east * ex - c.north * y);
            }
        Image n = NormalMapFromHeight(field, 1);
        const uint8_t* px = n.At(0, 16); // u = 0: the east ramp is steepest here
        auto sign = [](int v) { return v < 127 ? -1 : (v > 129 ? 1 : 0); };
        EXPECT_EQ(sign(px[0]), c.red) << c.what;
        EXPECT_EQ(sign(px[1]), c.green) << c.what;
        EXPECT_LT(px[2], 255) << c.what;
    }
}

TEST(PaintMapsTest, ImageryIsResampledAndItsHeightGivesTheNormals) {
    Image colour(100, 50), height(300, 150);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            uint8_t* p = colour.At(x, y);
            p[0] = 180, p[1] = 90, p[2] = 40, p[3] = 255;
        }
    // A ridge along the meridian of u = 0.5, low everywhere else (so no seam).
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 300; ++x) {
            uint8_t g = uint8_t(20 + 220 * std::exp(-std::pow((x + 0.5 - 150) / 8, 2)));
            uint8_t* p = height.At(x, y);
            p[0] = p[1] = p[2] = g, p[3] = 255;
        }
    PlanetMaps maps = PlanetFromImagery(colour, height, 256, 128);
    ASSERT_EQ(maps.colour.width, 256);
    ASSERT_EQ(maps.normal.height, 128);
    EXPECT_EQ(maps.colour.At(37, 60)[0], 180);
    EXPECT_EQ(maps.colour.At(37, 60)[2], 40);
    // West of the ridge the ground rises eastward, east of it it falls.
    EXPECT_LT(maps.normal.At(122, 64)[0], 118);
    EXPECT_GT(maps.normal.At(133, 64)[0], 138);
    EXPECT_EQ(maps.normal.At(10, 64)[0], 128);
    ExpectNoSeam(maps.normal);
    ExpectUniformPoleRows(maps.colour);
    ExpectUniformPoleRows(maps.normal);
}

// A star spans 1 / cos(latitude) more texels in x than in y, so that it is
// round on the sphere; near the equator it is as wide as tall.
TEST(PaintMapsTest, StarsAreRoundOnTheSphere) {
    const Image& sky = SmallSky();
    auto grey = [&](int x, int y) {
        const uint8_t* p = sky.At((x + sky.width) % sky.width, y);
        return (p[0] + p[1] + p[2]) / 3.0;
    };
    auto spread = [&](double latitude) {
        double across = 0, down = 0;
        int stars = 0;
        int yc = int((90 - latitude) / 180 * sky.height);
        int reach = int(std::lround(3 / std::cos(latitude * kPi / 180)));
        for (int y = yc - 12; y <= yc + 12; ++y)
            for (int x = 0; x < sky.width; ++x) {
                double v = grey(x, y);
                if (v < 150 || v < grey(x - 1, y) || v < grey(x + 1, y) || v < grey(x, y - 1) ||
                    v < grey(x, y + 1))
                    continue;
                // Second moments of the spot's core, above a fifth of its peak.
                double sx = 0, sy = 0, sum = 0;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx) {
                        double l = std::max(0.0, grey(x + dx, y + dy) - v * 0.2);
                        sx += l * dx * dx, sy += l * dy * dy, sum += l;
                    }
                across += std::sqrt(sx / sum), down += std::sqrt(sy / sum);
                ++stars;
            }
        EXPECT_GT(stars, 3) << "latitude " << latitude;
        return across / down;
    };
    EXPECT_NEAR(spread(0), 1.0, 0.2);
    EXPECT_NEAR(spread(60), 2.0, 0.45);
}

TEST(PaintMapsTest, ManyFaintStarsFewBrightOnesOnABlackSky) {
    const Image& sky = SmallSky();
    auto grey = [&](int x, int y) {
        const uint8_t* p = sky.At((x + sky.width) % sky.width, y);
        return (p[0] + p[1] + p[2]) / 3;
    };
    int faint = 0, bright = 0;
    std::vector<int> levels;
    for (int y = 1; y + 1 < sky.height; ++y)
        for (int x = 0; x < sky.width; ++x) {
            int v = grey(x, y);
            levels.push_back(v);
            if (v > grey(x - 1, y) && v >= grey(x + 1, y) && v > grey(x, y - 1) &&
                v >= grey(x, y + 1)) {
                faint += v > 40;
                bright += v > 200;
            }
        }
    EXPECT_GT(bright, 10);
    EXPECT_GT(faint, bright * 8);
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    EXPECT_LT(levels[levels.size() / 2], 16); // the sky between the stars is black
}
