// The loading screen's two pictures: the planet on its stars with the word
// LOADING and three dots, and the segmented orange bar with end caps.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/paint/noise.h"
#include "tools/assetgen/paint/painters.h"
#include "tools/assetgen/paint/planet_view.h"
#include "tools/assetgen/paint/text.h"

namespace {

struct Orange {
    double r, g, b;
};
// Letter colour from the top of a glyph (light amber) to its foot (deep orange).
Orange LetterColour(double t) {
    return {Lerp(1.0, 0.95, t), Lerp(0.72, 0.42, t), Lerp(0.30, 0.08, t)};
}

uint8_t ToByte(double v) {
    return uint8_t(std::floor(Clamp01(v) * 255 + 0.5));
}

} // namespace

Image PaintLoadingPicture(const PlanetMaps& planet, const Image& sky) {
    const int size = 512;
    PlanetCamera cam;
    cam.distance = 3.0;
    cam.fovYDegrees = 46;
    cam.offsetY = 0.07;
    Image out = RenderPlanet(planet, sky, size, size, cam);

    TextMask text = RenderText("LOADING...", 44, 3);
    if (!text.ok)
        return out;
    const int left = (size - text.width) / 2, top = size - 20 - text.height;
    // A soft dark shadow first, so the letters stand off the stars.
    for (int y = -4; y < text.height + 4; ++y)
        for (int x = -4; x < text.width + 4; ++x) {
            double shade = 0;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    int sx = x + dx, sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < text.width && sy < text.height)
                        shade =
                            std::max(shade, double(text.coverage[size_t(sy) * text.width + sx]) *
                                                (1 - (dx * dx + dy * dy) / 20.0));
                }
            int px = left + x, py = top + y;
            if (px < 0 || py < 0 || px >= size || py >= size)
                continue;
            uint8_t* p = out.At(px, py);
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(p[c] * (1 - 0.8 * shade));
        }
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x) {
            double a = text.coverage[size_t(y) * text.width + x];
            if (a <= 0)
                continue;
            Orange o = LetterColour(double(y) / text.height);
            uint8_t* p = out.At(left + x, top + y);
            p[0] = ToByte(Lerp(p[0] / 255.0, o.r, a));
            p[1] = ToByte(Lerp(p[1] / 255.0, o.g, a));
            p[2] = ToByte(Lerp(p[2] / 255.0, o.b, a));
        }
    return out;
}

Image PaintLoadingBar() {
    // The program reveals the bar's interior left to right over the loading
    // steps and always shows its two ends (u below about 0.066 and above about
    // 0.937 of the width, rows 0.01..0.99), so each end cap sits inside its end.
    const int w = 256, h = 16;
    const double capLeft = 14, capRight = w - 14;
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double r = 0, g = 0, b = 0;
            const int n = 4;
            for (int s = 0; s < n * n; ++s) {
                double fx = x + (s % n + 0.5) / n, fy = y + (s / n + 0.5) / n;
                double t = (fy - 2.0) / 12.0; // 0 at the top of the bar, 1 at its foot
                double light = 0;
                if (fx < capLeft || fx > capRight) {
                    // End caps: rounded brackets a little taller than the bar.
                    double cx = fx < capLeft ? fx - 2 : (w - fx) - 2;
                    double dy = std::fabs(fy - 8) / 6.5;
                    bool inside = cx > 0 && cx < 10 && dy < 1 && (cx < 4 || dy > 0.62) &&
                                  (cx > 1.2 || dy < 0.8);
                    light = inside ? 1.0 : 0.0;
                    t = (fy - 1.5) / 13.0;
                } else {
                    // Segments: 5 texels lit, 2 dark, between the caps.
                    double local = fx - (capLeft + 3);
                    double seg = std::fmod(local + 700, 7.0);
                    bool lit = local >= 0 && fx < capRight - 3 && seg < 5 && fy > 4 && fy < 12;
                    light = lit ? 0.95 : 0.0;
                    t = (fy - 4.0) / 8.0;
                }
                Orange o = LetterColour(Clamp01(t));
                double glint = 1 + 0.25 * std::exp(-std::pow((t - 0.2) / 0.15, 2));
                r += light * o.r * glint;
                g += light * o.g * glint;
                b += light * o.b * glint;
            }
            uint8_t* p = out.At(x, y);
            p[0] = ToByte(r / (n * n));
            p[1] = ToByte(g / (n * n));
            p[2] = ToByte(b / (n * n));
            p[3] = 255;
        }
    return out;
}
