/*
 * Casts nine rays through each pixel at a unit sphere round the origin and averages what they
 * meet. A hit takes colour and normal from the planet's maps and is lit by one distant sun; a miss
 * takes the sky map, or nothing when the sky is transparent, plus a glow near the limb.
 * RenderPlanet does all this, while the functions after it only choose a camera and a size. Rows
 * are painted by several threads, each row writing only its own pixels.
 */
#include "tools/assetgen/paint/planet_view.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/paint/noise.h"
#include "tools/assetgen/paint/parallel.h"
#include "tools/assetgen/paint/sphere_map.h"

namespace {

struct Linear {
    double r = 0, g = 0, b = 0;
};

// Bilinear sample of an equirectangular map, wrapping in u.
Linear SampleMap(const Image& map, double u, double v) {
    // Texel centres lie at half steps, hence the 0.5: on a map 512 wide, u = 0 gives x = -0.5, an
    // even mix of columns 511 and 0. Rows do not wrap, so y is clamped at the poles instead.
    double x = u * map.width - 0.5, y = std::clamp(v * map.height - 0.5, 0.0, map.height - 1.0);
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    int y1 = std::min(y0 + 1, map.height - 1);
    auto at = [&](int xi, int yi) {
        return map.At(((xi % map.width) + map.width) % map.width, yi);
    };
    Linear out;
    const uint8_t* p00 = at(x0, y0);
    const uint8_t* p10 = at(x0 + 1, y0);
    const uint8_t* p01 = at(x0, y1);
    const uint8_t* p11 = at(x0 + 1, y1);
    double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    out.r = (p00[0] * w00 + p10[0] * w10 + p01[0] * w01 + p11[0] * w11) / 255;
    out.g = (p00[1] * w00 + p10[1] * w10 + p01[1] * w01 + p11[1] * w11) / 255;
    out.b = (p00[2] * w00 + p10[2] * w10 + p01[2] * w01 + p11[2] * w11) / 255;
    return out;
}

uint8_t ToByte(double v) {
    return uint8_t(std::floor(Clamp01(v) * 255 + 0.5));
}

// Display curve: the maps are stored for a renderer that shows them about half
// as bright, so the pictures lift the mid-tones a little.
double Tone(double v) {
    return 1 - std::exp(-v * 1.25);
}

} // namespace

Image RenderPlanet(const PlanetMaps& planet, const Image& sky, int width, int height,
                   const PlanetCamera& cam) {
    Vec3 target = DirectionFromLonLat(cam.lookLon, cam.lookLat);
    Vec3 eye = target * cam.distance;
    Vec3 forward = target * -1;
    // A view straight along the polar axis makes this cross product zero and leaves no right, so
    // lookLat must stay short of 90 degrees either way.
    Vec3 right = Normalize(Cross(Vec3{0, 1, 0}, forward));
    Vec3 up = Cross(forward, right);
    // The camera axes of a left-handed look-at: east on the ground shows to
    // the right and north up, as the programs' own camera sees the globe.
    Vec3 sun = DirectionFromLonLat(cam.sunLon, cam.sunLat);
    const double tanY = std::tan(cam.fovYDegrees * kDegree / 2);
    const double aspect = double(width) / height;
    const int n = 3;

    Image out(width, height);
    ParallelRows(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            Linear sum;
            double coverage = 0;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    // px and py count half picture heights from the centre, so an offset in
                    // heights is doubled: offsetX = 0.1 on a picture 190 high moves the planet 19
                    // pixels right.
                    double px = ((x + (sx + 0.5) / n) / width * 2 - 1) * aspect - cam.offsetX * 2;
                    double py = 1 - (y + (sy + 0.5) / n) / height * 2 + cam.offsetY * 2;
                    Vec3 dir = Normalize(forward + right * (px * tanY) + up * (py * tanY));
                    // Ray against the unit sphere.
                    double b = Dot(eye, dir), c = Dot(eye, eye) - 1;
                    // The ray meets the sphere at the roots of t * t + 2 * b * t + c = 0. Looking
                    // straight down from 3.3 radii, b = -3.3, c = 9.89 and disc = 1, so the nearer
                    // root is t = 2.3. The eye must be outside the sphere.
                    double disc = b * b - c;
                    double closest = std::sqrt(std::max(0.0, Dot(eye, eye) - b * b));
                    Linear s;
                    if (disc > 0) {
                        double t = -b - std::sqrt(disc);
                        Vec3 hit = eye + dir * t;
                        double u, v;
                        UvFromDirection(hit, u, v);
                        Linear albedo = SampleMap(planet.colour, u, v);
                        Linear nm = SampleMap(planet.normal, u, v);
                        SurfaceFrame f = FrameAt(hit);
                        Vec3 n3 = Normalize(f.east * (nm.r * 2 - 1) + f.north * (nm.g * 2 - 1) +
                                            f.up * (nm.b * 2 - 1));
                        double geometric = Dot(hit, sun);
                        // The smooth globe's angle to the sun fades the light out past the
                        // day-night line, so slopes tilted sunward cannot shine deep in the night.
                        double light =
                            std::max(0.0, Dot(n3, sun)) * SmoothStep(-0.15, 0.25, geometric);
                        double lit = cam.exposure * light + 0.015;
                        if (cam.gameShading) {
                            // The surface programs: light and normal each scaled by
                            // 1 / sqrt(2), a soft day-night blend from a bent normal.
                            Vec3 half = sun * std::sqrt(0.5);
                            double k = Clamp01(
                                1.4 * std::max(0.0, Dot(Normalize(hit + half * 0.35), half)));
                            double blend = std::pow(k, 0.9);
                            double nl = Clamp01(Dot(n3, sun) * 0.5);
                            // The blend only moves the floor from 0.025 at night to 0.05 by day;
                            // once nl passes 0.05 both ends are equal.
                            lit = Lerp(std::max(nl, 0.025), std::max(nl, 0.05), blend);
                        }
                        s = {albedo.r * lit, albedo.g * lit, albedo.b * lit};
                        // Haze thickens toward the limb.
                        double view = -Dot(dir, hit);
                        double haze = cam.gameShading ? 0
                                                      : std::pow(1 - view, 5) * 0.55 *
                                                            SmoothStep(-0.2, 0.4, geometric);
                        s.r += haze * 0.85;
                        s.g += haze * 0.55;
                        s.b += haze * 0.42;
                        coverage += 1;
                    } else {
                        if (!cam.transparentSky) {
                            double u, v;
                            UvFromDirection(dir, u, v);
                            Linear st = SampleMap(sky, u, v);
                            s = {st.r * cam.skyGain, st.g * cam.skyGain, st.b * cam.skyGain};
                        }
                        // The atmosphere's thin glowing rim just outside the disc.
                        Vec3 limb = Normalize(eye + dir * (-b));
                        // The rim falls off fast: a ray passing 0.03 radii above the ground, where
                        // height01 is 1, keeps exp(-4), about 2 percent.
                        double height01 = (closest - 1) / 0.03;
                        double rim =
                            std::exp(-height01 * 4) * SmoothStep(-0.3, 0.3, Dot(limb, sun));
                        s.r += rim * 0.75;
                        s.g += rim * 0.45;
                        s.b += rim * 0.32;
                        if (cam.transparentSky)
                            coverage += std::min(1.0, rim);
                    }
                    sum.r += s.r;
                    sum.g += s.g;
                    sum.b += s.b;
                }
            uint8_t* p = out.At(x, y);
            double k = 1.0 / (n * n);
            double a = cam.transparentSky ? coverage * k : 1;
            // Samples that miss add little or no colour but still count in k, so the average is
            // divided by alpha to keep edges from darkening. Three samples of 0.6 among six empty
            // ones average 0.2 with a = 1/3, and norm = 3 restores 0.6.
            double norm = cam.transparentSky && a > 0 ? 1 / a : 1;
            auto tone = [&](double v) { return cam.gameShading ? v : Tone(v); };
            p[0] = ToByte(tone(sum.r * k * norm));
            p[1] = ToByte(tone(sum.g * k * norm));
            p[2] = ToByte(tone(sum.b * k * norm));
            p[3] = ToByte(a);
        }
    });
    return out;
}

Image RenderPlanetView(const PlanetMaps& planet, const Image& sky, int width, int height) {
    return RenderPlanet(planet, sky, width, height, PlanetCamera{});
}

Image PaintDialogPicture(const PlanetMaps& planet, const Image& sky) {
    PlanetCamera cam;
    cam.distance = 3.1;
    cam.offsetX = 0.1;
    return RenderPlanet(planet, sky, 240, 190, cam);
}

Image PaintPreviewPicture(const PlanetMaps& planet, const Image& sky) {
    PlanetCamera cam;
    cam.distance = 2.9;
    return RenderPlanet(planet, sky, 152, 112, cam);
}

Image PaintIcon(const PlanetMaps& planet, int size) {
    PlanetCamera cam;
    // Tilted toward the north cap, with the dark wedge and its plains in view:
    // the few texels of an icon still read as Mars.
    cam.lookLon = 55;
    cam.lookLat = 30;
    cam.distance = 6;
    // The disc fills the icon but for a pixel of margin and the rim.
    cam.fovYDegrees = 2 * std::asin(1 / cam.distance) / kDegree * (size + 2.0) / size * 1.04;
    cam.sunLon = 0;
    cam.sunLat = 50;
    cam.exposure = 1.6;
    cam.transparentSky = true;
    // With transparentSky set the sky map is not read, so a default Image will do.
    return RenderPlanet(planet, Image(), size, size, cam);
}

Image PaintIcon(int size) {
    // Painted on the first call and kept, so further sizes cost only the rendering.
    static const PlanetMaps small = PaintMars(kDefaultSeed, 512, 256);
    return PaintIcon(small, size);
}
