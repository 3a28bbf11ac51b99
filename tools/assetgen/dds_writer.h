// DDS files of the three kinds the programs carry: DXT5 with one level, DXT5
// with a full mipmap chain, and uncompressed A8R8G8B8.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/image.h"

// How hard libsquish works at fitting colours: the asset build's main cost.
enum class Dxt5Quality {
    Fast,      // range fit: for tests and quick looks
    Cluster,   // cluster fit
    Iterative, // iterative cluster fit: the best squish has
};

// DXT5, one level; the texture caps bit only.
std::vector<uint8_t> EncodeDdsDxt5(const Image& image, Dxt5Quality quality);

// DXT5 with every level down to 1 x 1; mipmap-count flag, complex and mipmap caps.
std::vector<uint8_t> EncodeDdsDxt5Mipmapped(const Image& image, Dxt5Quality quality);

// 32-bit A8R8G8B8, one level; the texture and alpha caps bits.
std::vector<uint8_t> EncodeDdsArgb(const Image& image);

// The next smaller mipmap level: each pixel the mean of the 2 x 2 (or 2 x 1)
// pixels it covers.
Image HalveImage(const Image& image);
