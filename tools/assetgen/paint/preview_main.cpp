// halvane-paint-preview DIR [SEED [WIDTH]]: paints every picture and writes
// each as a PNG into DIR, with the time each painter took, so the pictures can
// be looked over without building the whole asset set. WIDTH (4096 by
// default) sizes the planet and sky maps, for quicker looks while tuning.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tools/assetgen/paint/painters.h"
#include "tools/assetgen/paint/planet_view.h"
#include "tools/assetgen/paint/png_file.h"

namespace {

// Adds a sprite to a picture the way the sun's quads are blended: colour x
// vertex colour, weighted by alpha x vertex alpha, added on top. The sprite
// covers a square of half-size `half` texels round the centre, turned by `spin`.
void AddSprite(Image& canvas, const Image& sprite, double half, double spin, double r, double g,
               double b, double a) {
    double cx = canvas.width / 2.0, cy = canvas.height / 2.0;
    double c = std::cos(spin), s = std::sin(spin);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            double dx = (x + 0.5 - cx) / half, dy = (y + 0.5 - cy) / half;
            double u = c * dx + s * dy, v = -s * dx + c * dy;
            if (std::fabs(u) >= 1 || std::fabs(v) >= 1)
                continue;
            int sx = std::min(sprite.width - 1, int((u + 1) / 2 * sprite.width));
            int sy = std::min(sprite.height - 1, int((v + 1) / 2 * sprite.height));
            const uint8_t* t = sprite.At(sx, sy);
            double w = t[3] / 255.0 * a;
            uint8_t* p = canvas.At(x, y);
            p[0] = uint8_t(std::min(255.0, p[0] + t[0] * r * w));
            p[1] = uint8_t(std::min(255.0, p[1] + t[1] * g * w));
            p[2] = uint8_t(std::min(255.0, p[2] + t[2] * b * w));
            p[3] = 255;
        }
}

// The sun as the flight shows it in open sky: the unoccluded pass and the
// always-drawn pass with its corona weight of 0.3.
Image SunComposite() {
    Image canvas(512, 512);
    for (size_t i = 3; i < canvas.rgba.size(); i += 4)
        canvas.rgba[i] = 255;
    const double unit = 256.0 / 40, spin = 0.8;
    Image longRays = PaintLongRays(), broadRays = PaintBroadRays(), halo = PaintSunHalo();
    Image disc = PaintSoftDisc(), star0 = PaintSparkle(0), star3 = PaintSparkle(3),
          star8 = PaintSparkle(8);
    for (double weight : {1.0, 0.3}) {
        AddSprite(canvas, longRays, 20 * unit, -1.2 * spin, 0.8, 0.72, 0.68, 72 / 255.0 * weight);
        AddSprite(canvas, longRays, 15 * unit, 1.1 * spin, 0.8, 0.72, 0.68, 72 / 255.0 * weight);
        AddSprite(canvas, broadRays, 40 * unit, -0.9 * spin, 0.3, 0.18, 0.15, 64 / 255.0 * weight);
        AddSprite(canvas, broadRays, 30 * unit, 0.3 * spin, 0.3, 0.18, 0.15, 64 / 255.0 * weight);
        AddSprite(canvas, halo, 30 * unit, spin, 1, 1, 1, 150 / 255.0 * weight);
        AddSprite(canvas, halo, 30 * unit, -0.7 * spin, 1, 1, 1, 150 / 255.0 * weight);
    }
    for (int twice = 0; twice < 2; ++twice) {
        AddSprite(canvas, star0, 11 * unit, spin, 1, 0.95, 0.65, 32 / 255.0);
        AddSprite(canvas, star3, 9 * unit, 1.35 * spin, 1, 0.95, 0.65, 32 / 255.0);
        AddSprite(canvas, star8, 9 * unit, 1.8 * spin, 1, 0.95, 0.65, 32 / 255.0);
        AddSprite(canvas, disc, 16 * unit, spin, 1, 0.95, 0.65, 1);
    }
    return canvas;
}

template <typename F>
auto Timed(const char* what, F&& paint) {
    // Wall time, and processor time summed over all threads: on a busy machine
    // the second, divided by the cores used, is the steadier figure.
    auto start = std::chrono::steady_clock::now();
    std::clock_t cpuStart = std::clock();
    auto result = paint();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("%-22s %7.3f s wall %7.3f s cpu\n", what, seconds, cpu);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [SEED [WIDTH]]\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    uint32_t seed = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : kDefaultSeed;
    int width = argc > 3 ? std::atoi(argv[3]) : 4096;
    if (width < 16 || width % 2) {
        std::fprintf(stderr, "WIDTH must be an even number of at least 16\n");
        return 2;
    }
    bool ok = true;
    auto save = [&](const std::string& name, const Image& image) {
        ok = WritePng(dir + "/" + name + ".png", image) && ok;
    };
    PlanetMaps mars = Timed("mars", [&] { return PaintMars(seed, width, width / 2); });
    save("410-colour", mars.colour);
    save("412-normal", mars.normal);
    Image sky = Timed("star sky", [&] { return PaintStarSky(seed, width, width / 2); });
    save("400-sky", sky);
    save("235-loading", Timed("loading picture", [&] { return PaintLoadingPicture(mars, sky); }));
    save("234-bar", Timed("loading bar", [] { return PaintLoadingBar(); }));
    save("110-dialog", Timed("dialog picture", [&] { return PaintDialogPicture(mars, sky); }));
    save("247-preview", Timed("preview picture", [&] { return PaintPreviewPicture(mars, sky); }));
    save("360-halo", Timed("halo", [] { return PaintSunHalo(); }));
    save("361-long-rays", Timed("long rays", [] { return PaintLongRays(); }));
    save("362-broad-rays", Timed("broad rays", [] { return PaintBroadRays(); }));
    save("363-disc", Timed("soft disc", [] { return PaintSoftDisc(); }));
    save("371-rimmed-disc", Timed("rimmed disc", [] { return PaintRimmedDisc(); }));
    Timed("sparkles", [&] {
        for (int i = 0; i < 10; ++i)
            save(std::to_string(380 + i) + "-sparkle", PaintSparkle(i));
        return 0;
    });
    Timed("flare shapes", [&] {
        for (int i = 0; i < 6; ++i)
            save(std::to_string(390 + i) + "-flare", PaintFlareShape(i));
        return 0;
    });
    Timed("icons", [&] {
        for (int s : {16, 32, 48})
            save("101-icon-" + std::to_string(s), PaintIcon(mars, s));
        return 0;
    });
    // Larger looks at the planet from a few sides, to judge it as the flight shows it.
    struct Look {
        const char* name;
        double lon, lat, distance;
    };
    for (Look look :
         {Look{"rise", -100, 5, 2.4}, Look{"basin", 70, -35, 2.4}, Look{"north", -30, 70, 2.4},
          Look{"south", 120, -65, 2.4}, Look{"far-side", 150, 10, 2.4},
          Look{"close-canyon", -70, -5, 1.45}, Look{"close-uplands", 20, -20, 1.45},
          Look{"close-pole", 0, 89.9, 1.45}, Look{"close-giant", -134, 18, 1.6},
          Look{"big-basin", 70, -40, 1.9}, Look{"close-plains", 120, 42, 1.6},
          Look{"close-rays", 5.5, -22.7, 1.25}, Look{"close-seam", 179.9, 0, 1.45}}) {
        PlanetCamera cam;
        cam.lookLon = look.lon;
        cam.lookLat = look.lat;
        cam.sunLon = look.lon - 50;
        cam.sunLat = std::min(80.0, look.lat + 25);
        cam.distance = look.distance;
        cam.fovYDegrees = look.distance < 2 ? 45 : 56;
        save(std::string("look-") + look.name, RenderPlanet(mars, sky, 900, 900, cam));
        cam.gameShading = true;
        save(std::string("game-") + look.name, RenderPlanet(mars, sky, 900, 900, cam));
    }
    save("look-sun", SunComposite());
    if (!ok)
        std::fprintf(stderr, "could not write every picture into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
