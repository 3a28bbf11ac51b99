// Icon files (.ico) with several pictures: each a DIB of doubled height, the
// colour rows followed by the 1-bit transparency mask.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/image.h"

// One picture of the icon: an RGBA image (alpha < 128 is transparent) stored
// at 8 bits a pixel (its own 256-entry palette) or 24.
struct IconPicture {
    Image image;
    int bitsPerPixel; // 8 or 24
};

// The whole .ico file, pictures in the given order.
std::vector<uint8_t> EncodeIcon(const std::vector<IconPicture>& pictures);
