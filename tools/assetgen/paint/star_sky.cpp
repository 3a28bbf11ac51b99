// The star sky: stars on the unit sphere with a power-law brightness
// distribution and colours from blue-white to orange, and a Milky Way band
// with a bright bulge, clumps and dark dust lanes. Every star is drawn as a
// round spot in angle on the sphere, which widens it by 1 / cos(latitude) in x
// on the map, so it looks round on the sky sphere.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/paint/coarse_grid.h"
#include "tools/assetgen/paint/noise.h"
#include "tools/assetgen/paint/painters.h"
#include "tools/assetgen/paint/parallel.h"
#include "tools/assetgen/paint/random.h"
#include "tools/assetgen/paint/sphere_map.h"

namespace {

struct Star {
    Vec3 dir;
    double flux;  // peak brightness of the spot
    double sigma; // spot size, radians
    double r, g, b;
    double reach; // where the spot falls below a quarter of a grey level
};

// Colour of a star by temperature class: hot blue-white to cool orange.
void StarColour(double t, double& r, double& g, double& b) {
    struct Stop {
        double t, r, g, b;
    };
    static const Stop stops[] = {{0.0, 0.70, 0.80, 1.00},
                                 {0.25, 0.86, 0.91, 1.00},
                                 {0.55, 1.00, 0.98, 0.94},
                                 {0.8, 1.00, 0.88, 0.72},
                                 {1.0, 1.00, 0.74, 0.52}};
    for (int i = 0; i < 4; ++i)
        if (t <= stops[i + 1].t) {
            double f = (t - stops[i].t) / (stops[i + 1].t - stops[i].t);
            r = Lerp(stops[i].r, stops[i + 1].r, f);
            g = Lerp(stops[i].g, stops[i + 1].g, f);
            b = Lerp(stops[i].b, stops[i + 1].b, f);
            return;
        }
    r = stops[4].r, g = stops[4].g, b = stops[4].b;
}

class MilkyWay {
public:
    explicit MilkyWay(uint32_t seed)
        : clumps_(seed ^ 0xA1u), dust_(seed ^ 0xB2u), warp_(seed ^ 0xC3u) {
        pole_ = Normalize(Vec3{0.45, 0.62, -0.64});
        centre_ = Normalize(Cross(pole_, Vec3{0.3, -0.2, 0.93}));
    }

    // Diffuse light of the band at direction p (linear, about 0..0.3).
    void At(Vec3 p, double& r, double& g, double& b) const {
        double sinB = Dot(p, pole_);
        double lat = std::asin(std::clamp(sinB, -1.0, 1.0));
        r = g = b = 0;
        if (std::fabs(lat) > 0.7)
            return;
        double toCentre = AngleBetween(p, centre_);
        double bulge = std::exp(-std::pow(toCentre / 0.45, 2));
        double width = 0.11 + 0.05 * bulge + 0.03 * warp_.Fractal(p * 2, 3);
        double band = std::exp(-std::pow(lat / width, 2));
        double halo = std::exp(-std::pow(lat / (width * 3), 2)) * 0.25;
        // Structure in the band is drawn out along the plane: squeeze the
        // noise's input along the pole.
        Vec3 along = p + pole_ * (sinB * 2.5);
        double clumps = 0.55 + 0.45 * clumps_.Fractal(along * 8, 6);
        double light = (band * clumps + halo) * (0.45 + 0.55 * bulge + 0.4 * bulge * band);
        // Dust lanes: dark rifts along the plane.
        double lanes = SmoothStep(0.45, 0.85, dust_.Ridged(along * 5 + Vec3{1, 2, 3}, 5));
        double near = std::exp(-std::pow((lat - 0.015) / (width * 0.55), 2));
        light *= 1 - 0.85 * lanes * near;
        light *= 0.21;
        r = light * Lerp(0.82, 1.05, bulge);
        g = light * Lerp(0.86, 0.92, bulge);
        b = light * Lerp(1.00, 0.72, bulge);
    }
    // Relative density of faint stars at p, highest in the band.
    double StarDensity(Vec3 p) const {
        double lat = std::asin(std::clamp(Dot(p, pole_), -1.0, 1.0));
        double bulge = std::exp(-std::pow(AngleBetween(p, centre_) / 0.5, 2));
        return std::exp(-std::pow(lat / 0.16, 2)) * (0.6 + 0.4 * bulge);
    }

private:
    GradientNoise clumps_, dust_, warp_;
    Vec3 pole_, centre_;
};

uint8_t ToByte(double v) {
    // A gentle curve keeps faint stars visible without blowing out bright ones.
    v = v / (1 + 0.25 * v);
    double b = std::floor(std::pow(Clamp01(v), 1 / 1.15) * 255 + 0.5);
    return uint8_t(b);
}

} // namespace

Image PaintStarSky(uint32_t seed, int width, int height) {
    MilkyWay milkyWay(seed);
    Random rng(seed ^ 0x57A125ull);
    std::vector<Star> stars;
    auto addStar = [&](Vec3 dir, double flux) {
        Star s{};
        s.dir = dir;
        s.flux = std::min(flux, 6.0);
        // Bright stars swell a little, as they do on a photograph.
        s.sigma = kPi / height * (0.55 + 0.12 * std::log1p(flux));
        StarColour(std::clamp(rng.Range(0.0, 1.0) * 0.7 + rng.Range(0.0, 0.3), 0.0, 1.0), s.r, s.g,
                   s.b);
        s.reach = s.sigma * std::sqrt(2 * std::log(std::max(1.0, s.flux * 1024)));
        stars.push_back(s);
    };
    auto randomDirection = [&] {
        double z = rng.Range(-1, 1), a = rng.Range(0, 2 * kPi), s = std::sqrt(1 - z * z);
        return Vec3{s * std::cos(a), z, s * std::sin(a)};
    };
    // Cumulative counts N(> F) ~ F^-1.5, as for stars spread evenly in space.
    for (int i = 0; i < 42000; ++i) {
        double f = 0.05 * std::pow(1 - rng.Uniform(), -1 / 1.5);
        addStar(randomDirection(), f);
    }
    // The unresolved crowd of faint stars in the band.
    for (int placed = 0; placed < 30000;) {
        Vec3 d = randomDirection();
        if (rng.Uniform() < milkyWay.StarDensity(d)) {
            addStar(d, 0.04 * std::pow(1 - rng.Uniform(), -1 / 2.0));
            ++placed;
        }
    }
    CapRows rows(width, height);
    for (size_t i = 0; i < stars.size(); ++i)
        rows.Add(int(i), stars[i].dir, stars[i].reach);

    // The band's diffuse light is smooth enough for a half-size grid.
    GradientNoise background(seed ^ 0xD4u);
    CoarseGrid diffuse(std::max(16, width / 2), std::max(8, height / 2), 3,
                       [&](Vec3 p, double* out) {
                           milkyWay.At(p, out[0], out[1], out[2]);
                           double glow = 0.006 * (1 + background.Fractal(p * 5, 3));
                           out[0] += glow * 0.9;
                           out[1] += glow * 0.9;
                           out[2] += glow * 1.1;
                       });
    Image out(width, height);
    ParallelRows(height, [&](int y) {
        std::vector<double> rgb(size_t(width) * 3, 0.0);
        std::vector<Vec3> points(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x)
            points[size_t(x)] = PixelDirection(x, y, width, height);
        for (int id : rows.Row(y)) {
            const Star& s = stars[size_t(id)];
            int x0, x1;
            if (!rows.Columns(y, s.dir, s.reach, x0, x1))
                continue;
            double inv = 1 / (2 * s.sigma * s.sigma);
            for (int x = x0; x <= x1; ++x) {
                int wx = ((x % width) + width) % width;
                Vec3 d = points[size_t(wx)] - s.dir;
                double light = s.flux * std::exp(-Dot(d, d) * inv);
                rgb[size_t(wx) * 3 + 0] += light * s.r;
                rgb[size_t(wx) * 3 + 1] += light * s.g;
                rgb[size_t(wx) * 3 + 2] += light * s.b;
            }
        }
        for (int x = 0; x < width; ++x) {
            double band[3];
            diffuse.Sample((x + 0.5) / width, (y + 0.5) / height, band);
            uint8_t* px = out.At(x, y);
            px[0] = ToByte(rgb[size_t(x) * 3 + 0] + band[0]);
            px[1] = ToByte(rgb[size_t(x) * 3 + 1] + band[1]);
            px[2] = ToByte(rgb[size_t(x) * 3 + 2] + band[2]);
            px[3] = 255;
        }
    });
    MakePoleRowsUniform(out);
    return out;
}
