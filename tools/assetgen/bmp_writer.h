// Windows bitmap files: 8-bit grey (sparkles and flare shapes) and 8-bit
// palettised (dialog and preview pictures), bottom-up, with the BMP file
// header (the resource compiler strips it for bitmap resources).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/image.h"
#include "tools/assetgen/quantise.h"

// 8 bits a pixel, a 256-entry grey palette (entry i = grey i), from the red
// channel of image.
std::vector<uint8_t> EncodeGreyBmp(const Image& image);

// 8 bits a pixel with the picture's own palette (its size in the colour count).
std::vector<uint8_t> EncodePaletteBmp(const PalettisedImage& image);
