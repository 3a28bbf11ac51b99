/*
 * Builds repeatable noise from a seed: a shuffled table picks a gradient for each lattice corner,
 * and the value at a point blends the eight corners around it. The two fractal sums call that
 * noise once per octave on a scaled and shifted copy of the point. The cellular distances stand
 * apart and use no table, hashing the cell coordinates with the seed instead. The table is not
 * written after construction, so evaluation changes no shared state.
 */
#include "tools/assetgen/paint/noise.h"

#include <cmath>

#include "tools/assetgen/paint/random.h"

GradientNoise::GradientNoise(uint32_t seed) {
    Random rng(seed);
    for (int i = 0; i < 256; ++i)
        perm_[i] = uint8_t(i);
    // Fisher-Yates shuffle: each entry swaps with one at or below it, so the table stays a
    // permutation of 0..255.
    for (int i = 255; i > 0; --i) {
        int j = int(rng.Next() % uint64_t(i + 1));
        uint8_t t = perm_[i];
        perm_[i] = perm_[j];
        perm_[j] = t;
    }
    // The second copy saves wrapping in the nested lookups, whose largest index is 255 + 255 + 1 =
    // 511, the last entry.
    for (int i = 0; i < 256; ++i)
        perm_[256 + i] = perm_[i];
}

namespace {

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a crease.
inline double Fade(double t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

// Twelve edge directions of a cube (four repeated), as in improved noise.
inline double Grad(int hash, double x, double y, double z) {
    int h = hash & 15;
    double u = h < 8 ? x : y;
    double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

// Offsets between octaves so that the lattices of the layers never line up.
const Vec3 kOctaveShift{19.19, 7.73, 31.37};

} // namespace

double GradientNoise::operator()(Vec3 p) const {
    // Truncation corrected for negatives is much cheaper than std::floor here.
    auto floorOf = [](double v) {
        // For example, -1.5 truncates to -1, which is greater than v, so 1 is taken off to give
        // -2.
        int64_t i = int64_t(v);
        return i - (v < double(i));
    };
    int64_t ix = floorOf(p.x), iy = floorOf(p.y), iz = floorOf(p.z);
    double fx = double(ix), fy = double(iy), fz = double(iz);
    // The mask also brings negative cells into the table, -1 becoming 255, and makes the pattern
    // repeat every 256 units along an axis.
    int X = int(ix & 255), Y = int(iy & 255), Z = int(iz & 255);
    double x = p.x - fx, y = p.y - fy, z = p.z - fz;
    double u = Fade(x), v = Fade(y), w = Fade(z);
    int A = perm_[X] + Y, AA = perm_[A] + Z, AB = perm_[A + 1] + Z;
    int B = perm_[X + 1] + Y, BA = perm_[B] + Z, BB = perm_[B + 1] + Z;
    auto lerp = [](double t, double a, double b) { return a + t * (b - a); };
    return lerp(
        w,
        lerp(v, lerp(u, Grad(perm_[AA], x, y, z), Grad(perm_[BA], x - 1, y, z)),
             lerp(u, Grad(perm_[AB], x, y - 1, z), Grad(perm_[BB], x - 1, y - 1, z))),
        lerp(v, lerp(u, Grad(perm_[AA + 1], x, y, z - 1), Grad(perm_[BA + 1], x - 1, y, z - 1)),
             lerp(u, Grad(perm_[AB + 1], x, y - 1, z - 1),
                  Grad(perm_[BB + 1], x - 1, y - 1, z - 1))));
}

double GradientNoise::Fractal(Vec3 p, int octaves, double lacunarity, double gain) const {
    double sum = 0, amplitude = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * (*this)(p);
        norm += amplitude;
        amplitude *= gain;
        p = p * lacunarity + kOctaveShift;
    }
    // Dividing by the summed amplitudes keeps the range independent of the octave count; three
    // octaves at gain 0.5 divide by 1.75. At least one octave is needed, or this is 0 / 0.
    return sum / norm;
}

double GradientNoise::Ridged(Vec3 p, int octaves, double lacunarity, double gain) const {
    double sum = 0, amplitude = 1, norm = 0, weight = 1;
    for (int i = 0; i < octaves; ++i) {
        double n = 1 - std::fabs((*this)(p));
        n *= n * weight;
        // A layer's strength limits the next one, so fine detail gathers on the crests: n = 0.25
        // passes on 0.375, and 2/3 or more passes on the full 1.
        weight = Clamp01(n * 1.5);
        sum += amplitude * n;
        norm += amplitude;
        amplitude *= gain;
        p = p * lacunarity + kOctaveShift;
    }
    return sum / norm;
}

CellDistances Cellular(Vec3 p, uint32_t seed) {
    int cx = int(std::floor(p.x)), cy = int(std::floor(p.y)), cz = int(std::floor(p.z));
    double f1 = 1e9, f2 = 1e9;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int ix = cx + dx, iy = cy + dy, iz = cz + dz;
                uint32_t h = seed ^ (uint32_t(ix) * 73856093u) ^ (uint32_t(iy) * 19349663u) ^
                             (uint32_t(iz) * 83492791u);
                h ^= h >> 13;
                h *= 0x5bd1e995u;
                h ^= h >> 15;
                // Ten bits of the hash per axis place the cell's point, so a cell yields the same
                // point from whichever neighbour it is searched.
                double ox = (h & 1023) / 1023.0, oy = ((h >> 10) & 1023) / 1023.0,
                       oz = ((h >> 20) & 1023) / 1023.0;
                Vec3 d{ix + ox - p.x, iy + oy - p.y, iz + oz - p.z};
                double dist = Dot(d, d);
                // Squared distances are enough for ordering. The old nearest must move to f2
                // before f1 is overwritten.
                if (dist < f1) {
                    f2 = f1;
                    f1 = dist;
                } else if (dist < f2) {
                    f2 = dist;
                }
            }
    return {std::sqrt(f1), std::sqrt(f2)};
}
