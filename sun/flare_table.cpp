// The flare table.
#include "sun/flare_table.h"

#include <algorithm>
#include <cmath>

// Turns two constant row lists into the elements that CSun::DrawFlare reads. BuildFlareTable runs
// the plain rows, then the tinted ones, through their Make function, and both bring colours to
// 0..1 through Scaled. The count stays 0 until the table is built, and DrawFlare draws nothing
// while it is. Row order matters, because the count cuts off the end of the array.
FlareElement flareElements[kFlareTableRows];
int flareElementCount = 0;

namespace {

// Every element carries the same alpha argument; its strength comes from the frame.
constexpr float kElementAlpha = 32;

// The sums are made in double and stored as floats: the drawn colour bytes
// are then the arguments times the intensity, truncated (row 0's blue is 34).
float Scaled(float component, double factor, float intensity) {
    // The double factor comes early in the product, so the whole sum is done in double and rounded
    // once. The largest product in the rows is 212 x 0.7 = 148.4; a result above 1 would spill
    // into the next colour byte, since FlareColour shifts without clamping.
    return static_cast<float>(component * factor * intensity / 255.0);
}

// Colours are on a 0..255 scale before intensity, which may exceed 1 (one tinted row has 1.2).
struct Row {
    unsigned slot;
    float position, size, red, green, blue, intensity;
};

// Plain elements: small dots and discs along the whole axis.
const Row kPlainRows[25] = {
    {1, 0.889f, 0.03f, 212, 212, 50, 0.7f},   {1, 0.828f, 0.015f, 7, 7, 42, 0.7f},
    {2, 0.793f, 0.015f, 46, 46, 74, 0.7f},    {1, 0.608f, 0.03f, 27, 27, 44, 0.7f},
    {2, 0.311f, 0.015f, 91, 91, 56, 0.7f},    {2, 0.233f, 0.015f, 194, 194, 34, 0.7f},
    {1, 0.171f, 0.03f, 162, 162, 29, 0.7f},   {2, 0.149f, 0.01f, 11, 11, 65, 0.7f},
    {1, 0.063f, 0.03f, 83, 83, 51, 0.7f},     {1, -0.265f, 0.03f, 11, 11, 67, 0.7f},
    {1, -0.278f, 0.01f, 68, 68, 42, 0.7f},    {1, -0.41f, 0.02f, 194, 194, 34, 0.7f},
    {2, -0.6f, 0.02f, 91, 91, 56, 0.7f},      {1, -0.623f, 0.01f, 105, 105, 19, 0.7f},
    {2, -0.742f, 0.014f, 91, 91, 56, 0.7f},   {2, -0.81f, 0.014f, 11, 11, 67, 0.7f},
    {1, -0.921f, 0.01f, 11, 11, 67, 0.7f},    {2, -0.933f, 0.017f, 11, 11, 67, 0.7f},
    {1, -0.961f, 0.013f, 144, 144, 79, 0.7f}, {1, -1.049f, 0.013f, 144, 144, 79, 0.7f},
    {1, -1.2f, 0.013f, 144, 144, 79, 0.7f},   {1, -1.449f, 0.013f, 144, 144, 79, 0.7f},
    {2, -1.6f, 0.02f, 91, 91, 56, 0.7f},      {1, -1.949f, 0.016f, 144, 144, 79, 0.7f},
    {1, -2.249f, 0.013f, 144, 144, 79, 0.7f},
};

// Tinted elements: rimmed discs and rings, greener near the sun and the centre.
const Row kTintedRows[28] = {
    {4, 0.191f, 0.13f, 18, 39.1f, 53, 0.8f},    {5, 0.232f, 0.208f, 9, 18.7f, 28, 1},
    {4, 0.25f, 0.115f, 9, 18.7f, 28, 1},        {4, 0.351f, 0.102f, 18, 39.1f, 53, 0.8f},
    {5, 0.392f, 0.066f, 9, 18.7f, 28, 0.8f},    {4, 0.41f, 0.12f, 9, 18.7f, 28, 0.8f},
    {5, 0.538f, 0.23f, 5, 11.9f, 18, 1},        {4, 0.551f, 0.1f, 9, 23.8f, 35, 1},
    {4, 0.622f, 0.11f, 9, 23.8f, 35, 1},        {5, 0.634f, 0.26f, 4, 8.5f, 16, 1},
    {4, 0.672f, 0.09f, 4, 8.5f, 16, 1},         {4, -0.0764f, 0.161f, 18, 39.1f, 53, 0.7f},
    {5, -0.0928f, 0.2912f, 9, 18.7f, 28, 0.9f}, {4, -0.1f, 0.182f, 9, 18.7f, 28, 0.9f},
    {4, -0.2646f, 0.18f, 18, 39.1f, 53, 0.7f},  {5, -0.2892f, 0.099f, 9, 18.7f, 28, 0.7f},
    {4, -0.3f, 0.153f, 9, 18.7f, 28, 0.7f},     {5, -0.3228f, 0.442f, 5, 11.9f, 18, 0.8f},
    {4, -0.3306f, 0.187f, 9, 23.8f, 35, 0.8f},  {4, -0.3732f, 0.17f, 9, 23.8f, 35, 0.8f},
    {5, -0.3804f, 0.476f, 4, 8.5f, 16, 0.8f},   {4, -0.4032f, 0.204f, 4, 8.5f, 16, 0.8f},
    {4, -0.7569f, 0.23f, 18, 39.1f, 53, 0.7f},  {4, -0.8388f, 0.936f, 18, 39.1f, 53, 1.2f},
    {4, -0.891f, 0.26f, 9, 18.7f, 28, 0.9f},    {4, 1.32f, 0.091f, 18, 39.1f, 53, 1},
    {5, 1.4f, 0.1248f, 18, 39.1f, 53, 1},       {4, 1.5f, 0.0805f, 18, 39.1f, 53, 1},
};

} // namespace

FlareElement MakeFlareElement(unsigned slot, float position, float size, float red, float green,
                              float blue, float alpha, float intensity) {
    FlareElement e;
    e.slot = slot;
    e.size = size;
    e.position = position;
    e.red = Scaled(red, 1.0, intensity);
    e.green = Scaled(green, 1.0, intensity);
    e.blue = Scaled(blue, 1.0, intensity);
    e.alpha = Scaled(alpha, 1.0, intensity);
    return e;
}

FlareElement MakeTintedFlareElement(unsigned slot, float position, float size, float red,
                                    float green, float blue, float alpha, float intensity) {
    FlareElement e = MakeFlareElement(slot, position, size, red, green, blue, alpha, intensity);
    // The factor is 1.65 at position 0 and falls to 1 at distance 1 on either side. Position 0.191
    // gives about 1.526, so green 39.1 at intensity 0.8 becomes 47.7 instead of 31.3. Without the
    // min, position 1.5 would get 0.675 and darken green.
    const double raise = 1.65 - 0.65 * std::min(std::fabs(static_cast<double>(position)), 1.0);
    // Starts again from the unscaled argument, as e.green already contains the intensity.
    e.green = Scaled(green, raise, intensity);
    return e;
}

// The index runs on across both loops without a bounds check: 25 + 28 rows fill the 53 places
// exactly, so a new row needs a larger kFlareTableRows. Building again just rewrites the same
// values.
void BuildFlareTable() {
    int i = 0;
    for (const Row& r : kPlainRows)
        flareElements[i++] = MakeFlareElement(r.slot, r.position, r.size, r.red, r.green, r.blue,
                                              kElementAlpha, r.intensity);
    // These land at 25..52; whichever row is last here is the undrawn one.
    for (const Row& r : kTintedRows)
        flareElements[i++] = MakeTintedFlareElement(r.slot, r.position, r.size, r.red, r.green,
                                                    r.blue, kElementAlpha, r.intensity);
    // The last row is kept in the table but not drawn.
    flareElementCount = kFlareTableRows - 1;
}
