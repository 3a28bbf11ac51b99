// Colour reduction of RGB pictures to a small palette: median cut, refined by
// a few rounds of k-means, then mapped with light error diffusion so that
// smooth gradients of the planet and the sky keep no visible bands.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/image.h"

struct PalettisedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> index;    // one a pixel, rows top first
    std::vector<uint32_t> palette; // 0x00RRGGBB, at most the count asked for
};

// Reduces image (alpha ignored) to at most maxColours (1..256) colours.
// Deterministic for a given picture.
PalettisedImage QuantiseImage(const Image& image, int maxColours);
