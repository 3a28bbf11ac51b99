// The grey sprites of the sun's sparkles and of the lens flare. They are
// loaded with opaque alpha and added to the screen, so their brightness on
// black is what shows.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/paint/noise.h"
#include "tools/assetgen/paint/painters.h"
#include "tools/assetgen/paint/random.h"
#include "tools/assetgen/paint/sphere_map.h"
#include "tools/assetgen/paint/sprite.h"

Image PaintSparkle(int i) {
    Random rng(380 + uint64_t(i));
    // From a dozen crisp spikes to a dense fan of thin ones.
    int spikes = 10 + i * 3 + int(rng.Range(0, 4));
    struct Spike {
        double ca, sa, length, width, strength;
    };
    std::vector<Spike> list;
    for (int k = 0; k < spikes; ++k) {
        double angle = (k + rng.Range(-0.3, 0.3)) * 2 * kPi / spikes;
        bool major = k % (i % 3 + 2) == 0;
        list.push_back({std::cos(angle), std::sin(angle),
                        major ? rng.Range(0.7, 0.88) : rng.Range(0.25, 0.6),
                        rng.Range(0.008, 0.016), major ? 1.0 : rng.Range(0.4, 0.75)});
    }
    return PaintGreySprite(128, [&](double x, double y) {
        double r = std::sqrt(x * x + y * y), v = 0;
        for (const Spike& s : list) {
            double along = x * s.ca + y * s.sa, across = -x * s.sa + y * s.ca;
            if (along <= 0 || along >= s.length)
                continue;
            double t = along / s.length;
            v += s.strength * std::exp(-across * across / (s.width * s.width)) *
                 std::pow(1 - t, 2.0);
        }
        v += std::exp(-r * r / (0.05 * 0.05)) + 0.25 * std::exp(-r * r / (0.18 * 0.18));
        return std::min(1.0, v) * EdgeFade(r);
    });
}

Image PaintFlareShape(int i) {
    return PaintGreySprite(128, [i](double x, double y) {
        double r = std::sqrt(x * x + y * y), v = 0;
        switch (i) {
        case 0: // large soft glow
            v = std::exp(-r * r / (0.36 * 0.36));
            break;
        case 1: // small soft dot
            v = std::exp(-r * r / (0.2 * 0.2));
            break;
        case 2: // large soft disc
            v = 0.9 * (1 - SmoothStep(0.55, 0.8, r));
            break;
        case 3: // thin ring
            v = std::exp(-std::pow((r - 0.7) / 0.03, 2));
            break;
        case 4: // disc with a bright rim and a dark centre
            v = (0.12 + 0.35 * std::pow(r / 0.72, 3)) * (1 - SmoothStep(0.7, 0.74, r)) +
                std::exp(-std::pow((r - 0.72) / 0.035, 2));
            break;
        default: // thick soft ring
            v = std::exp(-std::pow((r - 0.58) / 0.13, 2));
            break;
        }
        return std::min(1.0, v) * EdgeFade(r);
    });
}
