#include "tools/assetgen/paint/mars_landforms.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/paint/sphere_map.h"

namespace {

struct VolcanoRow {
    double lon, lat, radiusDeg, heightKm, caldera, scarpKm;
};
// One giant with a basal scarp, three in a row on the rise, a broad low one to
// the north, a smaller rise with its own, and a few small domes.
const VolcanoRow kVolcanoes[] = {
    {-134.0, 18.4, 5.2, 20.0, 0.12, 2.5}, // the giant
    {-104.4, 11.8, 2.7, 13.0, 0.12, 0.0}, {-112.8, 0.8, 2.5, 11.0, 0.15, 0.0},
    {-121.1, -8.3, 3.0, 12.0, 0.22, 0.0}, {-110.6, 40.5, 9.5, 4.5, 0.06, 0.0},
    {146.9, 24.8, 2.6, 9.0, 0.08, 0.0},   {150.2, 32.1, 1.2, 4.0, 0.12, 0.0},
    {150.4, 18.8, 0.9, 3.0, 0.22, 0.0},   {-90.8, 13.4, 1.1, 4.0, 0.25, 0.0},
    {-97.0, 26.3, 0.8, 3.0, 0.2, 0.0},    {-97.4, 23.9, 0.6, 2.5, 0.2, 0.0},
    {174.4, -9.3, 1.7, 3.5, 0.12, 0.0},
};

struct BasinRow {
    double lon, lat, radiusDeg, depthKm, rimKm;
};
const BasinRow kBasins[] = {
    {70.0, -42.4, 19.0, 7.0, 3.2}, // the large basin
    {-43.0, -49.7, 8.6, 4.5, 3.4}, // the smaller one
    {87.8, 13.0, 8.5, 3.0, 1.0},   // a third, half drowned by the plains
};

struct TroughNode {
    double lon, lat, halfWidthDeg;
};
struct TroughRow {
    std::vector<TroughNode> nodes;
    double depthKm;
    bool outflow;
};
const TroughRow kTroughs[] = {
    // The main canyon, from the labyrinth at its head to the chaos at its mouth.
    {{{-96, -6.6, 0.90},
      {-89, -6.1, 1.26},
      {-82, -6.0, 1.62},
      {-76, -8.0, 2.34},
      {-71, -9.8, 3.24},
      {-65, -11.8, 1.98},
      {-58, -13.2, 1.62},
      {-51, -13.6, 1.98},
      {-45, -12.8, 2.88},
      {-40, -10.5, 3.42}},
     7.5,
     false},
    {{{-80, -4.0, 1.44}, {-73, -4.6, 2.34}, {-66, -5.6, 1.80}}, 7.0, false},
    {{{-52, -8.0, 1.08}, {-47, -7.3, 1.26}}, 4.5, false},
    // Outflow channels running north into the plains.
    {{{-38, -6, 1.8}, {-40, 3, 2.0}, {-45, 12, 2.2}, {-49, 20, 2.4}, {-50, 27, 2.0}}, 0.6, true},
    {{{-79, -1, 0.9}, {-80, 8, 1.1}, {-75, 18, 1.4}, {-66, 24, 1.6}, {-57, 27, 1.6}}, 0.7, true},
};

double Latitude(Vec3 p) {
    return std::asin(std::clamp(p.y, -1.0, 1.0));
}

// Angle between unit vectors from their dot product; accurate enough away
// from zero, which is all the callers need.
double AngleFromDot(double d) {
    return std::acos(std::clamp(d, -1.0, 1.0));
}

} // namespace

MarsLandforms::MarsLandforms(uint32_t seed) {
    for (uint32_t i = 0; i < 12; ++i)
        noise_.emplace_back(seed * 7919u + i * 104729u + 17u);
    for (const VolcanoRow& v : kVolcanoes) {
        Vec3 c = DirectionFromLonLat(v.lon, v.lat);
        SurfaceFrame f = FrameAt(c);
        double r = v.radiusDeg * kDegree;
        volcanoes_.push_back(
            {c, f.east, f.north, r, std::cos(r * 1.6), v.heightKm, v.caldera, v.scarpKm});
    }
    for (const BasinRow& b : kBasins) {
        double r = b.radiusDeg * kDegree;
        basins_.push_back(
            {DirectionFromLonLat(b.lon, b.lat), r, std::cos(r * 2.2), b.depthKm, b.rimKm});
    }
    for (const TroughRow& t : kTroughs) {
        Trough trough{{}, {}, -1, t.depthKm, t.outflow};
        Vec3 sum{};
        double widest = 0;
        for (const TroughNode& n : t.nodes) {
            sum = sum + DirectionFromLonLat(n.lon, n.lat);
            widest = std::max(widest, n.halfWidthDeg * kDegree);
        }
        trough.centre = Normalize(sum);
        double reach = 0;
        for (size_t k = 0; k + 1 < t.nodes.size(); ++k) {
            Segment seg;
            seg.a = DirectionFromLonLat(t.nodes[k].lon, t.nodes[k].lat);
            seg.b = DirectionFromLonLat(t.nodes[k + 1].lon, t.nodes[k + 1].lat);
            seg.normal = Normalize(Cross(seg.a, seg.b));
            seg.leaveA = Cross(seg.normal, seg.a);
            seg.leaveB = Cross(seg.b, seg.normal);
            seg.length = AngleBetween(seg.a, seg.b);
            seg.widthA = t.nodes[k].halfWidthDeg * kDegree;
            seg.widthB = t.nodes[k + 1].halfWidthDeg * kDegree;
            reach = std::max(
                {reach, AngleBetween(trough.centre, seg.a), AngleBetween(trough.centre, seg.b)});
            trough.segments.push_back(seg);
        }
        trough.cosReach = std::cos(reach + widest * 3);
        troughs_.push_back(trough);
    }
    // The plains are a cap tilted toward the far side from the rise: the
    // boundary runs near the equator on one side and near 35 N on the other.
    lowlandAxis_ = DirectionFromLonLat(160, 73);
}

double MarsLandforms::Lowland(Vec3 p) const {
    double wander = 0.10 * noise_[0].Fractal(p * 2.2, 4) + 0.03 * noise_[1].Fractal(p * 9, 3);
    double s = Dot(p, lowlandAxis_) - std::cos(72 * kDegree) + wander;
    return SmoothStep(-0.06, 0.06, s);
}

BroadLandforms MarsLandforms::Broad(Vec3 p) const {
    BroadLandforms b;
    b.lowland = Lowland(p);
    b.riseKm = Rise(p, b.riseLava);
    b.rollingKm = 1.4 * 0.56 * noise_[0].Fractal(p * 6 + Vec3{3, 1, 4}, 2, 2.03, 0.52);
    return b;
}

double MarsLandforms::CraterDensity(Vec3 p) const {
    double volcanic = 0, caldera = 0, floor = 0;
    Rise(p, volcanic);
    double shield = 0;
    Volcanoes(p, volcanic, caldera, shield);
    Basins(p, floor);
    double lat = Latitude(p) / kDegree;
    double canyon = 0, wall = 0, chaos = 0;
    Troughs(p, canyon, wall, chaos);
    double density = 1 - 0.88 * Lowland(p);
    density *= 1 - 0.93 * volcanic;
    density *= 1 - 0.95 * std::max(canyon, chaos);
    density *= 1 - 0.92 * floor;
    density *= 1 - SmoothStep(74, 80, std::fabs(lat));
    return std::clamp(density, 0.0, 1.0);
}

double MarsLandforms::Rise(Vec3 p, double& volcanic) const {
    // The broad volcanic rise and the smaller one, as domes of young lava.
    static const Vec3 big = DirectionFromLonLat(-108, 2), small = DirectionFromLonLat(147, 24);
    double ab = AngleFromDot(Dot(p, big)), as = AngleFromDot(Dot(p, small));
    double warp = 0.06 * noise_[2].Fractal(p * 3, 3);
    double domeBig = std::exp(-std::pow((ab + warp) / (24 * kDegree), 2));
    double domeSmall = std::exp(-std::pow((as + warp) / (8 * kDegree), 2));
    volcanic = std::max(volcanic, SmoothStep(0.25, 0.55, domeBig + 0.05 * warp));
    volcanic = std::max(volcanic, SmoothStep(0.35, 0.65, domeSmall));
    return 6.5 * domeBig + 2.5 * domeSmall;
}

double MarsLandforms::Volcanoes(Vec3 p, double& volcanic, double& caldera, double& shield) const {
    double h = 0;
    for (size_t i = 0; i < volcanoes_.size(); ++i) {
        const Volcano& v = volcanoes_[i];
        double cosD = Dot(p, v.centre);
        if (cosD < v.cosReach)
            continue;
        double d = AngleFromDot(cosD);
        Vec3 q = p - v.centre;
        double a = Dot(q, v.east), b = Dot(q, v.north), len = std::sqrt(a * a + b * b) + 1e-12;
        double s = d / v.radius;
        // Lava flows run downhill: noise stretched along the radius, faded out
        // at the summit where the bearings meet.
        double flows = noise_[3].Ridged(Vec3{a / len * 14, b / len * 14, s * 2.5 + i * 7.3}, 3);
        flows = (flows - 0.5) * SmoothStep(0.15, 0.45, s);
        double edge = s + 0.05 * noise_[4].Fractal(p * 60 + Vec3{i * 3.1, 0, 0}, 3);
        // A shield is a broad, gently convex dome.
        double dome = edge < 1 ? std::pow(1 - std::pow(edge, 1.5), 1.4) : 0;
        double base = 1 - SmoothStep(0.95, 1.35, edge);
        h += v.heightKm * dome * (1 + 0.08 * flows);
        if (v.scarpKm > 0)
            h += v.scarpKm * (1 - SmoothStep(0.95, 1.0, edge));
        volcanic = std::max(volcanic, base);
        shield = std::max(shield, base);
        // Summit caldera: a few nested pits for the giant, one for the rest.
        int pits = v.scarpKm > 0 ? 4 : 1;
        for (int k = 0; k < pits; ++k) {
            double ox = k == 0 ? 0 : 0.07 * std::cos(k * 2.1),
                   oy = k == 0 ? 0 : 0.06 * std::sin(k * 2.1);
            double rc = v.caldera * (k == 0 ? 1.0 : 0.55);
            double ca = a / v.radius - ox, cb = b / v.radius - oy;
            double dc = std::sqrt(ca * ca + cb * cb) / rc;
            double pit = 1 - SmoothStep(0.85, 1.0, dc);
            h -= pit * v.heightKm * 0.06 * (k == 0 ? 1 : 0.7);
            caldera = std::max(caldera, pit);
        }
    }
    return h;
}

double MarsLandforms::Basins(Vec3 p, double& floor) const {
    double h = 0;
    for (size_t i = 0; i < basins_.size(); ++i) {
        const Basin& b = basins_[i];
        double cosD = Dot(p, b.centre);
        if (cosD < b.cosReach)
            continue;
        double d = AngleFromDot(cosD);
        double s = d / b.radius + 0.06 * noise_[5].Fractal(p * 6 + Vec3{i * 5.0, 0, 0}, 4);
        double bowl = -b.depthKm * (1 - SmoothStep(0.55, 1.0, s));
        // Rugged massifs ring the rim and thin out across the ejecta apron.
        double ring = std::exp(-std::pow((s - 1.02) / 0.12, 2)) +
                      0.5 * std::exp(-std::pow((s - 1.35) / 0.3, 2));
        // (faded in from where the ring starts to matter, so the cut-off leaves no step)
        double massif = ring > 0.05 ? noise_[6].Ridged(p * 45 + Vec3{0, i * 3.0, 0}, 4) *
                                          SmoothStep(0.05, 0.15, ring)
                                    : 0;
        h += bowl + b.rimKm * ring * (0.2 + 1.6 * massif * massif);
        floor = std::max(floor, 1 - SmoothStep(0.45, 0.75, s));
    }
    return h;
}

double MarsLandforms::Troughs(Vec3 p, double& canyon, double& wall, double& chaos) const {
    static const Vec3 region = DirectionFromLonLat(-65, 0);
    if (Dot(p, region) < std::cos(45 * kDegree))
        return 0;
    double h = 0;
    for (const Trough& t : troughs_) {
        if (Dot(p, t.centre) < t.cosReach)
            continue;
        double best = 1e9, width = 0, along = 0;
        for (size_t k = 0; k < t.segments.size(); ++k) {
            const Segment& seg = t.segments[k];
            double dist, f;
            if (Dot(p, seg.leaveA) >= 0 && Dot(p, seg.leaveB) >= 0) {
                dist = std::asin(std::min(1.0, std::fabs(Dot(p, seg.normal))));
                f = std::atan2(Dot(p, seg.leaveA), Dot(p, seg.a)) / seg.length;
            } else {
                double da = Dot(p, seg.a), db = Dot(p, seg.b);
                f = da > db ? 0 : 1;
                dist = AngleFromDot(std::max(da, db));
            }
            if (dist < best) {
                best = dist;
                width = Lerp(seg.widthA, seg.widthB, Clamp01(f));
                along = (k + Clamp01(f)) / t.segments.size();
            }
        }
        if (best > width * 3)
            continue;
        // The troughs wander and swell; their walls are cut back by side
        // canyons and landslides.
        width *= 1 + 0.35 * noise_[8].Fractal(p * 18, 3);
        double wander = 0.35 * noise_[9].Fractal(p * 9 + Vec3{4, 4, 4}, 3);
        double spurs = 0.2 * noise_[7].Fractal(p * 120, 4) + 0.12 * noise_[8].Fractal(p * 45, 3);
        double s = std::fabs(best / width + wander) + spurs;
        if (t.outflow) {
            double depth = t.depthKm * (1 - SmoothStep(0.0, 1.1, s));
            double streamlined = noise_[9].Ridged(p * 60, 3);
            h -= depth * (0.7 + 0.5 * streamlined);
            chaos = std::max(chaos, 0.15 * (1 - SmoothStep(0.2, 1.0, s)));
        } else {
            // The ends close to points rather than stopping square.
            double taper = SmoothStep(0.0, 0.12, along) * SmoothStep(1.0, 0.88, along);
            s /= 0.25 + 0.75 * taper;
            double inside = 1 - SmoothStep(0.35, 1.05, s);
            double terraces = 0.15 * std::sin(s * 14 + 3 * noise_[10](p * 80));
            h -= t.depthKm * Clamp01(inside + terraces * inside * (1 - inside)) *
                 (0.6 + 0.4 * taper);
            canyon = std::max(canyon, inside);
            wall = std::max(wall, inside * SmoothStep(0.35, 0.8, s));
        }
    }
    // The labyrinth of intersecting troughs at the canyon's head.
    static const Vec3 labyrinth = DirectionFromLonLat(-102, -6.5);
    double dl = AngleFromDot(Dot(p, labyrinth));
    if (dl < 7 * kDegree) {
        // Cells warped hard, so the troughs bend and meet at odd angles
        // instead of forming a honeycomb.
        Vec3 warp{noise_[10].Fractal(p * 60, 3), noise_[10].Fractal(p * 60 + Vec3{5, 0, 0}, 3),
                  noise_[10].Fractal(p * 60 + Vec3{0, 5, 0}, 3)};
        CellDistances cell = Cellular(p * 40 + warp * 0.45, 0x5EEDu);
        double ragged = 2.5 * kDegree * noise_[11].Fractal(p * 25, 3);
        double weight = 1 - SmoothStep(1 * kDegree, 6 * kDegree, dl + ragged);
        double trench = 1 - SmoothStep(0.03, 0.1, (cell.f2 - cell.f1) / std::max(weight, 0.2));
        h -= 1.6 * trench * weight;
        canyon = std::max(canyon, trench * weight);
        wall = std::max(wall, trench * weight * 0.8);
    }
    // Chaos at the canyon's mouth: a depression broken into knobs.
    static const Vec3 mouth = DirectionFromLonLat(-36, -4);
    double dm = AngleFromDot(Dot(p, mouth));
    if (dm < 9 * kDegree) {
        double weight = 1 - SmoothStep(4 * kDegree, 8.5 * kDegree, dm + 0.02 * noise_[10](p * 30));
        CellDistances cell = Cellular(p * 260, 0xC4A05u);
        double knob = 1 - SmoothStep(0.0, 0.55, cell.f1);
        h += weight * (-3.0 + 1.8 * knob);
        chaos = std::max(chaos, weight);
    }
    return h;
}

double MarsLandforms::Fossae(Vec3 p) const {
    // Swarms of narrow fault troughs radiating from the volcanic rise.
    static const Vec3 centre = DirectionFromLonLat(-106, -2);
    static const SurfaceFrame frame = FrameAt(centre);
    static const double cosOuter = std::cos(38 * kDegree), cosInner = std::cos(7 * kDegree);
    double c = Dot(p, centre);
    if (c < cosOuter || c > cosInner)
        return 0;
    double d = AngleFromDot(c) / kDegree;
    double a = Dot(p, frame.east), b = Dot(p, frame.north), len = std::sqrt(a * a + b * b);
    double band = SmoothStep(7, 12, d) * SmoothStep(38, 28, d);
    double swarms = SmoothStep(0.0, 0.3, noise_[2].Fractal(p * 7 + Vec3{3, 3, 3}, 3));
    if (band * swarms <= 0)
        return 0;
    double lines = noise_[3].Ridged(Vec3{a / len * 70, b / len * 70, d * 0.35}, 1);
    return -1.0 * SmoothStep(0.8, 0.95, lines) * band * swarms;
}

double MarsLandforms::PolarTrough(Vec3 p) const {
    double lat = Latitude(p) / kDegree;
    if (lat < 80)
        return 0;
    // Troughs spiral out from the pole through the cap's layered ice.
    double lon = std::atan2(-p.x, p.z), colatitude = 90 - lat;
    double spiral = std::sin(4 * lon + colatitude * 1.5 + 3.0 * noise_[11].Fractal(p * 4, 4));
    return SmoothStep(0.9, 0.985, spiral) *
           SmoothStep(-0.1, 0.35, noise_[11].Fractal(p * 11 + Vec3{4, 0, 0}, 3)) *
           SmoothStep(9.5, 8.0, colatitude) * SmoothStep(0.8, 2.0, colatitude);
}

double MarsLandforms::Polar(Vec3 p, double trough) const {
    double lat = Latitude(p) / kDegree;
    if (std::fabs(lat) < 60)
        return 0;
    double north = SmoothStep(76, 86, lat + 1.5 * noise_[11].Fractal(p * 8, 3));
    static const Vec3 south = DirectionFromLonLat(-40, -86);
    double ds = AngleFromDot(Dot(p, south)) / kDegree;
    double southDome =
        1 - SmoothStep(4, 13, ds + 1.5 * noise_[11].Fractal(p * 8 + Vec3{9, 0, 0}, 3));
    return 2.4 * north + 3.0 * southDome - 0.6 * trough;
}

LandformSample MarsLandforms::Evaluate(Vec3 p, const BroadLandforms& broad) const {
    LandformSample s;
    s.lowland = broad.lowland;
    double basins = Basins(p, s.basinFloor);
    double h = Lerp(1.6, -4.2, s.lowland);
    // Highland relief: ancient rolling terrain; the plains and the basin
    // floors are almost smooth, with low wrinkle ridges.
    double smooth = std::max(s.lowland * 0.85, s.basinFloor * 0.8);
    // The two broadest octaves come from the coarse grid, the finer five here
    // (finer still would fall between the texels).
    double fine = noise_[1].Fractal(p * 24.36 + Vec3{8, 2, 5}, 5, 2.03, 0.55);
    double rough = broad.rollingKm / 1.4 + 0.6 * fine;
    double ridges = smooth > 0.01 ? noise_[1].Ridged(p * 14, 3) : 0;
    // Hummocky old ground between the craters: knobs and ridges a few texels across.
    double hummocks = smooth < 0.99 ? noise_[4].Ridged(p * 90 + Vec3{1, 9, 3}, 2) : 0;
    h += (1 - smooth) * (1.4 * rough + 0.45 * hummocks);
    // Wrinkle ridges: narrow, sinuous crests across the smooth plains.
    double wrinkles = smooth > 0.01 ? noise_[5].Ridged(p * 70 + Vec3{2, 6, 1}, 2) : 0;
    h += smooth * (0.25 * ridges + 0.2 * rough + 0.18 * wrinkles * wrinkles);
    // Fretted terrain along the boundary: mesas left standing on the plains.
    double border = std::exp(-std::pow((s.lowland - 0.5) / 0.22, 2));
    if (border > 0.02) {
        CellDistances mesas = Cellular(p * 120, 0xF4E77u);
        h += border * 1.2 * (1 - SmoothStep(0.25, 0.45, mesas.f1)) * s.lowland;
    }

    double volcanic = broad.riseLava;
    h = h * (1 - 0.6 * volcanic) + broad.riseKm;
    // Lava plains: smooth with faint flow lobes.
    if (volcanic > 0.01)
        h += volcanic * 0.25 * noise_[2].Fractal(p * 40, 5);
    double shield = 0;
    h += Volcanoes(p, volcanic, s.caldera, shield);
    s.volcanic = volcanic;
    h += basins;
    h += Troughs(p, s.canyon, s.canyonWall, s.chaos);
    h += Fossae(p) * (1 - shield); // the shields are younger than the faults
    s.polarTrough = PolarTrough(p);
    h += Polar(p, s.polarTrough);
    s.heightKm = h;
    return s;
}
