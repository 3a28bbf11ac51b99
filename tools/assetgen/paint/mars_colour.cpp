#include "tools/assetgen/paint/mars_colour.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/paint/sphere_map.h"

namespace {

struct ProvinceRow {
    double lon, lat, radiusDeg, strength;
};
// Dark provinces: a broken belt south of the equator, a dark wedge reaching
// north, two dark plains in the north and the dune collar round the north cap.
// Negative strengths are bright dusty regions that lighten whatever is there.
const ProvinceRow kProvinces[] = {
    {69, 9, 10, 1.0},     {62, -4, 10, 0.9},    {35, -9, 13, 0.85},   {15, -7, 11, 0.85},
    {-3, -3, 7, 0.8},     {50, -14, 10, 0.75},  {110, -17, 16, 0.8},  {140, -24, 16, 0.85},
    {168, -28, 14, 0.75}, {-152, -31, 15, 0.8}, {-128, -36, 10, 0.6}, {-42, -24, 16, 0.85},
    {-18, -21, 13, 0.75}, {-88, -27, 5, 0.85},  {-30, 45, 15, 0.8},   {-12, 54, 10, 0.65},
    {108, 48, 13, 0.6},   {88, 58, 10, 0.55},   {0, -18, 12, 0.7},    {85, -25, 10, 0.6},
    {-65, -20, 10, 0.65}, {-175, -20, 11, 0.6}, {-50, 60, 11, 0.55},  {125, 2, 7, 0.5},
    {-108, 5, 22, -0.75}, {70, -42, 13, -0.7},  {-43, -50, 7, -0.5},
};

Rgb Mix(Rgb a, Rgb b, double t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)};
}
Rgb Scale(Rgb a, double s) {
    return {a.r * s, a.g * s, a.b * s};
}

const Rgb kOchre{0.90, 0.58, 0.33};
const Rgb kButterscotch{0.85, 0.48, 0.25};
const Rgb kRust{0.72, 0.33, 0.17};
const Rgb kDark{0.40, 0.26, 0.18};
const Rgb kBasalt{0.29, 0.21, 0.17};
const Rgb kPaleEjecta{0.93, 0.76, 0.58};
const Rgb kIce{0.95, 0.96, 1.0};
const Rgb kLayeredDust{0.78, 0.63, 0.54};

} // namespace

MarsColours::MarsColours(uint32_t seed)
    : tone_(seed ^ 0x1111u), mottle_(seed ^ 0x2222u), edge_(seed ^ 0x3333u), grain_(seed ^ 0x4444u),
      ice_(seed ^ 0x5555u), streaks_(seed ^ 0x6666u) {
    for (const ProvinceRow& pr : kProvinces) {
        double r = pr.radiusDeg * kDegree;
        provinces_.push_back({DirectionFromLonLat(pr.lon, pr.lat), r,
                              std::cos(std::min(kPi, r * 2.2)), pr.strength});
    }
}

BroadAlbedo MarsColours::Broad(Vec3 p) const {
    // The provinces add up to a smooth "darkness potential"; noise is added and
    // the sum cut at a level, which gives coastlines with bays, capes and
    // islands instead of round blobs.
    Vec3 warp{edge_.Fractal(p * 2 + Vec3{1, 0, 0}, 4), edge_.Fractal(p * 2 + Vec3{0, 7, 0}, 4),
              edge_.Fractal(p * 2 + Vec3{0, 0, 13}, 4)};
    Vec3 q = Normalize(p + warp * 0.22);
    double potential = 0;
    for (const Province& pr : provinces_) {
        double c = Dot(q, pr.centre);
        if (c < pr.cosReach)
            continue;
        double d = std::acos(std::clamp(c, -1.0, 1.0)) / pr.radius;
        potential += pr.strength * std::exp(-d * d * 1.6);
    }
    double lat = std::asin(std::clamp(q.y, -1.0, 1.0)) / kDegree;
    // A broken dark belt across the southern uplands and the dune collar
    // round the north cap.
    potential += 0.45 * std::exp(-std::pow((lat + 22) / 14, 2));
    potential += (0.55 + 0.5 * edge_.Fractal(q * 7 + Vec3{9, 1, 1}, 3)) *
                 std::exp(-std::pow((lat - 75.5) / 3.2, 2));
    // Wind drags the coastlines out into streaks running east-west.
    double streaks = streaks_.Fractal(Vec3{q.x * 9, q.y * 40, q.z * 9}, 4);
    double field = potential + 0.42 * edge_.Fractal(q * 5, 6) + 0.12 * streaks;
    // Two levels: a faint greyish-brown fringe and the dark core.
    double dark = 0.3 * SmoothStep(0.2, 0.45, field) + 0.7 * SmoothStep(0.42, 0.72, field);
    // Inside, the dark ground is a little lighter or darker from place to place.
    dark *= 0.78 + 0.22 * SmoothStep(-0.4, 0.5, edge_.Fractal(q * 11 + Vec3{2, 2, 2}, 4));
    BroadAlbedo out;
    out.dark = Clamp01(dark);
    out.tone = Clamp01(0.5 + 0.7 * tone_.Fractal(p * 2.5, 5));
    return out;
}

double MarsColours::PolarIce(Vec3 p, double trough, double& layers) const {
    double lat = std::asin(std::clamp(p.y, -1.0, 1.0)) / kDegree;
    layers = 0;
    double ice = 0;
    if (lat > 70) {
        double ragged = 2.2 * ice_.Fractal(p * 7, 5);
        ice = SmoothStep(79.5, 81.5, lat + ragged);
        // The spiral troughs cut through the cap and show its dusty layers.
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

AlbedoDetail MarsColours::Detail(Vec3 p) const {
    // Streaky mottling, drawn out east-west by the winds of the low latitudes.
    return {streaks_.Fractal(Vec3{p.x * 30, p.y * 110, p.z * 30}, 3), mottle_.Fractal(p * 40, 3)};
}

Rgb MarsColours::At(Vec3 p, const BroadAlbedo& broad, const AlbedoDetail& detail,
                    const LandformSample& land, const CraterLayers& craters) const {
    double streaky = detail.streaky, mottle = detail.mottle;
    Rgb c = Mix(kOchre, kButterscotch, Clamp01(broad.tone * 1.1 + 0.2 * mottle));
    c = Mix(c, kRust, Clamp01(0.15 + 0.35 * broad.tone + 0.3 * mottle));

    double dark = Clamp01(broad.dark * (1 + 0.2 * streaky));
    // Lava plains and volcano flanks wear bright dust.
    dark *= 1 - 0.85 * land.volcanic;
    Rgb darkGround = Mix(kDark, kBasalt, Clamp01(0.3 + 0.6 * broad.tone + 0.25 * mottle));
    c = Mix(c, darkGround, dark);

    // Northern plains: a shade darker and browner than the uplands.
    c = Mix(c, Scale(Mix(c, kRust, 0.3), 0.92), land.lowland * 0.6);
    if (land.volcanic > 0)
        c = Mix(c, Mix(kOchre, kButterscotch, 0.4), land.volcanic * 0.1);
    if (land.caldera > 0)
        c = Mix(c, Scale(kRust, 0.7), land.caldera * 0.6);
    if (land.basinFloor > 0)
        c = Mix(c, Mix(kOchre, kPaleEjecta, 0.3), land.basinFloor * 0.3);

    // Canyon walls in bright and dark layers; sand-dark floors.
    if (land.canyon > 0) {
        double band = 0.5 + 0.5 * std::sin(land.heightKm * 4.5 + 0.8 * tone_(p * 60));
        Rgb wall = Mix(Scale(kRust, 0.85), kOchre, band * 0.85);
        Rgb floor = Mix(Scale(kRust, 0.8), kDark, 0.5 + 0.3 * mottle);
        c = Mix(c, floor, land.canyon * 0.75);
        c = Mix(c, wall, land.canyonWall * 0.65);
    }
    if (land.chaos > 0)
        c = Mix(c, Mix(kRust, kDark, 0.25), land.chaos * 0.35);

    // Craters: dark sand on worn floors, bright ejecta and rays on fresh ones.
    c = Mix(c, kBasalt, Clamp01(craters.sand) * 0.4);
    c = Mix(c, kPaleEjecta, Clamp01(craters.ejecta) * 0.55);
    if (craters.streak > 0)
        c = Mix(c, kOchre, Clamp01(craters.streak) * 0.5);
    else
        c = Mix(c, kDark, Clamp01(-craters.streak) * 0.45);

    double layers;
    double ice = PolarIce(p, land.polarTrough, layers);
    // The ice itself is not uniform: cleaner and dustier stretches.
    Rgb iceColour = Mix(kIce, Mix(kIce, kLayeredDust, 0.35),
                        Clamp01(0.5 + 0.8 * ice_.Fractal(p * 30, 3)) * 0.5);
    c = Mix(c, kLayeredDust, layers);
    c = Mix(c, iceColour, ice);

    double grain = 1 + 0.05 * grain_(p * 300);
    return Scale(c, grain);
}
