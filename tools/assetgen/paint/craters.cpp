#include "tools/assetgen/paint/craters.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/paint/noise.h"
#include "tools/assetgen/paint/random.h"
#include "tools/assetgen/paint/sphere_map.h"

namespace {

// One shared noise for rim outlines and ray patterns; each crater reads its
// own stretch of it through rimPhase.
const GradientNoise& OutlineNoise() {
    static const GradientNoise noise(0xC4A7E3u);
    return noise;
}

// Unit vector perpendicular to `up`, turned by `angle` from its local east.
Vec3 TangentAt(Vec3 up, double angle) {
    SurfaceFrame f = FrameAt(up);
    return f.east * std::cos(angle) + f.north * std::sin(angle);
}

// Prevailing wind at a point: from the east in the tropics, turning with
// latitude, so streaks point west and toward the equator as on Mars.
Vec3 PrevailingDownwind(Vec3 p, Random& rng) {
    double lat = std::asin(std::clamp(p.y, -1.0, 1.0));
    double angle = kPi + (lat > 0 ? -0.45 : 0.45) + rng.Range(-0.35, 0.35);
    return TangentAt(p, angle);
}

} // namespace

// Beyond this many radii a crater's bowl, rim and blanket have faded out;
// only rays and streaks reach further.
constexpr double kShapeReach = 2.6;

double CraterReach(const Crater& crater) {
    double reach = kShapeReach;
    if (crater.rays > 0)
        reach = 9;
    if (crater.streak != 0)
        reach = std::max(reach, 7.0);
    return reach;
}

std::vector<Crater> MakeCraterField(uint32_t seed, int count, double minRadius, double maxRadius,
                                    const std::function<double(Vec3)>& density) {
    Random rng(seed);
    std::vector<std::pair<double, Crater>> aged;
    const double kmPerRadian = 3390.0;
    // Inverse of the cumulative law N(>r) ~ r^-2, cut at maxRadius.
    const double tail = (minRadius * minRadius) / (maxRadius * maxRadius);
    for (int tries = 0; int(aged.size()) < count && tries < count * 20; ++tries) {
        double z = rng.Range(-1, 1), a = rng.Range(0, 2 * kPi);
        double s = std::sqrt(1 - z * z);
        Vec3 centre{s * std::cos(a), z, s * std::sin(a)};
        double q = rng.Uniform();
        double radius = minRadius / std::sqrt(tail + (1 - tail) * q);
        double age = rng.Uniform(); // 0 oldest .. 1 youngest
        // The density is the age of the surface: young plains keep few craters.
        if (rng.Uniform() >= density(centre))
            continue;
        Crater c{};
        c.centre = centre;
        SurfaceFrame f = FrameAt(centre);
        c.east = f.east;
        c.north = f.north;
        c.radius = radius;
        c.chord = 2 * std::sin(radius / 2);
        double diameterKm = 2 * radius * kmPerRadian;
        c.depthKm = diameterKm < 12 ? 0.2 * diameterKm : 0.85 * std::pow(diameterKm, 0.42);
        c.freshness = std::pow(age, 3.0);
        c.rimPhase = rng.Range(0, 200);
        double roll = rng.Uniform();
        if (age > 0.993 && roll < 0.7 && radius > 0.003 && radius < 0.008) {
            c.rays = rng.Range(0.6, 1.0);
            c.freshness = std::max(c.freshness, 0.995); // rays fade long before the bowl does
        }
        double lat = std::asin(centre.y) / kDegree;
        if (std::fabs(lat) < 40 && diameterKm < 60 && roll > 0.85) {
            c.downwind = PrevailingDownwind(centre, rng);
            c.streak = rng.Uniform() < 0.7 ? rng.Range(0.3, 0.8) : -rng.Range(0.2, 0.6);
        } else {
            rng.Next();
        }
        aged.push_back({age, c});
    }
    std::stable_sort(aged.begin(), aged.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Crater> craters;
    craters.reserve(aged.size());
    for (auto& a : aged)
        craters.push_back(a.second);
    return craters;
}

namespace {

// The crater's own relief, blanket, sand and rays at local coordinates (a, b)
// in crater radii, d = |(a, b)|.
void ApplyShape(const Crater& c, double a, double b, double d, CraterLayers& layers) {
    const GradientNoise& noise = OutlineNoise();
    double ca = d > 1e-9 ? a / d : 1, cb = d > 1e-9 ? b / d : 0;
    // Irregular outline: the rim wanders a few percent with the bearing.
    double wobble = noise(Vec3{ca * 1.8, cb * 1.8, c.rimPhase});
    double dr = d * (1 + 0.07 * wobble);

    double fresh = c.freshness;
    double rim = 0.05 + 0.22 * fresh;
    bool complex = c.depthKm > 2.5;
    double m = std::min(dr, 1.0), m2 = m * m;
    double bowl = -1 + (1 + rim) * (complex ? m2 * m2 : m2);
    // Worn craters fill in: shallow, flat floors.
    double fill = 0.35 + 0.65 * fresh;
    bowl = std::max(bowl, -fill);
    double spread = 0.22 + 0.25 * (1 - fresh);
    double k = 1 + std::max(dr - 1, 0.0) / spread;
    double outside = rim / (k * k * k);
    double soft = 0.04 + 0.2 * (1 - fresh);
    double t = SmoothStep(1 - soft, 1 + soft, dr);
    double profile = Lerp(bowl, outside, t);
    if (complex)
        profile += (0.12 + 0.3 * fresh) * std::exp(-dr * dr / (0.17 * 0.17)) * fill;

    double depth = c.depthKm * (0.35 + 0.65 * fresh);
    double erase = (1 - SmoothStep(0.75, 1.05, dr)) * (0.5 + 0.45 * fresh);
    layers.reliefKm = layers.reliefKm * (1 - erase) + depth * profile;
    layers.sand *= 1 - erase;
    layers.ejecta *= 1 - erase * 0.8;

    // Worn floors collect dark sand; fresh ones are bright, fresh blankets brighter.
    if (c.radius > 0.006)
        layers.sand =
            std::max(layers.sand, (1 - SmoothStep(0.2, 0.75, dr)) * (1 - fresh) * 0.6 *
                                      Clamp01(0.5 + noise(Vec3{a * 2, b * 2, c.rimPhase + 50})));
    // Only the youngest few keep a bright blanket; on small craters it is faint.
    double blanket = SmoothStep(0.985, 1.0, fresh) * (1 - SmoothStep(1.0, 2.1, dr)) *
                     SmoothStep(0.7, 1.0, dr) * SmoothStep(0.002, 0.006, c.radius);
    layers.ejecta = std::max(layers.ejecta, blanket * 0.45);
}

} // namespace

void ApplyCrater(const Crater& c, Vec3 p, CraterLayers& layers) {
    Vec3 q = p - c.centre;
    const double chordRadius = c.chord;
    double a = Dot(q, c.east) / chordRadius, b = Dot(q, c.north) / chordRadius;
    double d2 = a * a + b * b, reach = CraterReach(c);
    if (d2 > reach * reach || Dot(p, c.centre) < 0)
        return;
    double d = std::sqrt(d2);
    if (d <= kShapeReach)
        ApplyShape(c, a, b, d, layers);
    if (c.rays > 0 && d > 0.8) {
        double ca = a / d, cb = b / d;
        double ray = OutlineNoise()(Vec3{ca * 9, cb * 9, c.rimPhase + 100}) +
                     0.5 * OutlineNoise()(Vec3{ca * 23, cb * 23, c.rimPhase + 140});
        ray = SmoothStep(0.15, 0.55, ray);
        double fade = std::exp(-(d - 1) / 1.7) * SmoothStep(0.8, 1.3, d);
        layers.ejecta = std::max(layers.ejecta, 0.55 * c.rays * ray * fade);
    }
    if (c.streak != 0) {
        Vec3 side = Cross(c.centre, c.downwind);
        double along = Dot(q, c.downwind) / chordRadius, across = Dot(q, side) / chordRadius;
        if (along > 0) {
            double width = 0.8 + along * 0.05;
            double s = std::exp(-across * across / (width * width)) * std::exp(-along / 3.2) *
                       SmoothStep(1.0, 2.0, along);
            layers.streak += c.streak * s;
        }
    }
}
