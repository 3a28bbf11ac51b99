// Reads back the PNG files the preview aid writes (8-bit RGB, filter 0,
// stored deflate blocks), checking every CRC and the zlib checksum. Not a
// general PNG reader: compressed files are refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // rows top first, 3 bytes a pixel

    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// Decodes PNG bytes; false when they are not a file of the kind above.
bool DecodeStoredPng(const std::vector<uint8_t>& png, RgbPicture* out);
// Reads and decodes a file.
bool ReadStoredPng(const std::string& path, RgbPicture* out);
