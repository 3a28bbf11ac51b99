// Baseline JPEG encoding (three components, no chroma subsampling) through
// libjpeg-turbo.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/image.h"

// Encodes the RGB of image at quality (1..100); alpha is dropped.
std::vector<uint8_t> EncodeJpeg(const Image& image, int quality);

// Decodes a JPEG file into an RGBA image (alpha 255). False when it has no
// JPEG header; a damaged file ends the tool with libjpeg's message.
bool DecodeJpegFile(const std::vector<uint8_t>& bytes, Image* image);
