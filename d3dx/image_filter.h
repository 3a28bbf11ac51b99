// Resizing 32-bit pictures with the D3DX filters, for texture loading: the top
// level to the requested size, and each mip level from the one above it.
#pragma once

#include <cstdint>
#include <vector>

enum class ImageFilter {
    None,     // copy what overlaps, transparent black elsewhere
    Point,    // nearest source pixel
    Linear,   // the four nearest source pixels
    Triangle, // a tent as wide as the scale: every source pixel contributes
    Box,      // the average of the 2 x 2 pixels a halved level covers
};

// Resizes width x height B, G, R, A pixels into outWidth x outHeight. Filters
// reach across the picture's edges by wrapping around, or by mirroring on the
// axes asked for. Box on sizes that are not a halving acts as Triangle.
void ResizeImage(const uint8_t* pixels, int width, int height, ImageFilter filter, bool mirrorU,
                 bool mirrorV, int outWidth, int outHeight, std::vector<uint8_t>* out);
