// Reader of DirectDraw Surface files: DXT5 (one level or a full mipmap chain)
// and uncompressed 32-bit A8R8G8B8, the two kinds the programs carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "d3dx/picture.h"

// Header values of a DDS file, as stored (for checks and diagnostics).
struct DdsHeaderInfo {
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t pitchOrLinearSize = 0;
    uint32_t mipMapCount = 0;
    uint32_t pixelFormatFlags = 0;
    uint32_t fourCC = 0;
    uint32_t rgbBitCount = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    uint32_t caps = 0;
    uint32_t caps2 = 0;
};

// Decodes a DDS file held in memory. Out gets a Dxt5 or Bgra32 picture with
// every level the file stores. Returns false with a message in *error when the
// file is truncated, malformed or of a kind we do not read; never reads past
// data + size. info may be null.
bool ReadDds(const void* data, size_t size, Picture* out, std::string* error,
             DdsHeaderInfo* info = nullptr);
