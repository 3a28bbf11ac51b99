#include "tools/assetgen/paint/mars_colour.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/paint/sphere_map.h"

namespace {

struct Province {
    double lon, lat, radiusDeg, strength;
};
// Dark provinces: a broken belt south of the equator, a dark wedge reaching
// north, two dark plains in the north and the dune collar round the north cap.
// Negative strengths are bright dusty regions that lighten whatever is there.
const Province kProvinces[] = {
    {69, 9, 9, 1.0},     {62, -4, 8, 0.9},      {35, -9, 10, 0.8},    {15, -7, 9, 0.85},
    {-3, -3, 6, 0.8},    {50, -14, 8, 0.7},     {110, -17, 13, 0.75}, {140, -24, 13, 0.8},
    {168, -28, 11, 0.7}, {-152, -31, 12, 0.75}, {-128, -36, 8, 0.55}, {-42, -24, 13, 0.8},
    {-18, -21, 10, 0.7}, {-88, -27, 4.5, 0.8},  {-30, 45, 12, 0.75},  {-12, 54, 8, 0.6},
    {108, 48, 10, 0.55}, {88, 58, 9, 0.5},      {20, 26, 18, -0.6},   {-160, 12, 14, -0.6},
    {-108, 5, 22, -0.7}, {150, 20, 12, -0.5},   {70, -42, 12, -0.6},  {-43, -50, 6, -0.4},
};

Rgb Mix(Rgb a, Rgb b, double t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)};
}
Rgb Scale(Rgb a, double s) {
    return {a.r * s, a.g * s, a.b * s};
}

const Rgb kOchre{0.87, 0.62, 0.42};
const Rgb kButterscotch{0.82, 0.53, 0.33};
const Rgb kRust{0.68, 0.37, 0.22};
const Rgb kDark{0.40, 0.28, 0.21};
const Rgb kBasalt{0.30, 0.23, 0.20};
const Rgb kPaleEjecta{0.93, 0.76, 0.58};
const Rgb kIce{0.95, 0.96, 1.0};
const Rgb kLayeredDust{0.78, 0.63, 0.54};

} // namespace

MarsColours::MarsColours(uint32_t seed)
    : tone_(seed ^ 0x1111u), mottle_(seed ^ 0x2222u), edge_(seed ^ 0x3333u), grain_(seed ^ 0x4444u),
      ice_(seed ^ 0x5555u) {}

double MarsColours::DarkProvinces(Vec3 p) const {
    double edge = 0.35 * edge_.Fractal(p * 5, 5);
    double dark = 0, bright = 0;
    for (const Province& pr : kProvinces) {
        double d = AngleBetween(p, DirectionFromLonLat(pr.lon, pr.lat)) / (pr.radiusDeg * kDegree);
        if (d > 2)
            continue;
        double w = 1 - SmoothStep(0.55, 1.05, d + edge);
        if (pr.strength > 0)
            dark = std::max(dark, w * pr.strength);
        else
            bright = std::max(bright, -w * pr.strength);
    }
    double lat = std::asin(std::clamp(p.y, -1.0, 1.0)) / kDegree;
    // Patchy dark ground across the southern uplands, the collar round the north cap.
    double belt = std::exp(-std::pow((lat + 22) / 16, 2)) *
                  SmoothStep(0.0, 0.35, edge_.Fractal(p * 3 + Vec3{5, 5, 5}, 4) + 0.1);
    double collar = std::exp(-std::pow((lat - 76) / 3.5, 2)) * (0.6 + 0.4 * edge);
    dark = std::max({dark, 0.6 * belt, 0.85 * collar});
    return Clamp01(dark * (1 - bright));
}

double MarsColours::PolarIce(Vec3 p, double& layers) const {
    double lat = std::asin(std::clamp(p.y, -1.0, 1.0)) / kDegree;
    layers = 0;
    double ice = 0;
    if (lat > 70) {
        double ragged = 2.2 * ice_.Fractal(p * 7, 5);
        ice = SmoothStep(79.5, 81.5, lat + ragged);
        // Spiral troughs cut through the cap and show its dusty layers.
        double lon = std::atan2(-p.x, p.z);
        double spiral = std::sin(2 * lon + (90 - lat) * 0.9 + 0.8 * ice_.Fractal(p * 4, 3));
        double colatitude = 90 - lat;
        double trough = SmoothStep(0.78, 0.95, spiral) * SmoothStep(9.5, 8.0, colatitude) *
                        SmoothStep(0.8, 2.0, colatitude);
        layers = std::max(trough * 0.9, (1 - ice) * SmoothStep(74, 79, lat) * 0.6);
        ice *= 1 - trough * 0.75;
        // Frost left in hollows just outside the cap.
        double frost = SmoothStep(0.35, 0.6, ice_.Fractal(p * 40, 3)) * SmoothStep(74, 79, lat);
        ice = std::max(ice, frost * 0.7);
    } else if (lat < -70) {
        static const Vec3 centre = DirectionFromLonLat(-45, -87);
        double d = AngleBetween(p, centre) / kDegree + 1.6 * ice_.Fractal(p * 7 + Vec3{3, 3, 3}, 5);
        ice = 1 - SmoothStep(4.5, 6.0, d);
        layers = (1 - ice) * (1 - SmoothStep(6, 11, d)) * 0.7;
        double frost = SmoothStep(0.4, 0.6, ice_.Fractal(p * 40, 3)) * (1 - SmoothStep(7, 12, d));
        ice = std::max(ice, frost * 0.6);
    }
    return ice;
}

Rgb MarsColours::At(Vec3 p, const LandformSample& land, const CraterLayers& craters) const {
    double tone = 0.5 + 0.5 * tone_.Fractal(p * 3, 5);
    double mottle = mottle_.Fractal(p * 24, 5);
    Rgb c = Mix(kOchre, kButterscotch, Clamp01(tone * 1.2 - 0.1));
    c = Mix(c, kRust, Clamp01(0.25 + 0.5 * mottle));

    double dark = DarkProvinces(p);
    // The dark ground is broken into streaks and patches at finer scales.
    dark *= Clamp01(0.75 + 0.5 * mottle_.Fractal(p * 60 + Vec3{2, 7, 1}, 4));
    // Lava plains and volcano flanks wear bright dust; the caldera floors less.
    dark *= 1 - 0.8 * land.volcanic;
    c = Mix(c, Mix(kDark, kBasalt, Clamp01(0.5 + mottle)), dark);

    // Northern plains: a shade darker and browner than the uplands.
    c = Mix(c, Scale(c, 0.9), land.lowland * 0.5);
    if (land.caldera > 0)
        c = Mix(c, Scale(kRust, 0.75), land.caldera * 0.6);
    if (land.basinFloor > 0)
        c = Mix(c, kOchre, land.basinFloor * 0.45);

    // Canyon walls in bright and dark layers; sand-dark floors.
    if (land.canyon > 0) {
        double band = 0.5 + 0.5 * std::sin(land.heightKm * 5.5 + 0.6 * tone_(p * 80));
        Rgb wall = Mix(Scale(kRust, 0.8), kOchre, band * 0.8);
        Rgb floor = Mix(Scale(kRust, 0.75), kDark, 0.45);
        c = Mix(c, floor, land.canyon * 0.8);
        c = Mix(c, wall, land.canyonWall * 0.7);
    }
    if (land.chaos > 0)
        c = Mix(c, Mix(kRust, kDark, 0.3), land.chaos * 0.45);

    // Craters: dark sand on worn floors, bright ejecta and rays on fresh ones.
    c = Mix(c, kBasalt, Clamp01(craters.sand) * 0.55);
    c = Mix(c, kPaleEjecta, Clamp01(craters.ejecta) * 0.65);
    if (craters.streak > 0)
        c = Mix(c, kOchre, Clamp01(craters.streak) * 0.55);
    else
        c = Mix(c, kDark, Clamp01(-craters.streak) * 0.5);

    double layers;
    double ice = PolarIce(p, layers);
    c = Mix(c, kLayeredDust, layers);
    c = Mix(c, kIce, ice);

    double grain = 1 + 0.06 * grain_.Fractal(p * 400, 3);
    return Scale(c, grain);
}
