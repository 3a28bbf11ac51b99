// A picture decoded from one of the stored image formats (DDS, BMP, JPEG), the
// common currency of the file readers and the texture loader.
//
// Rows are always top first in memory, whatever order the file stored them in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class PictureFormat {
    Dxt5,     // 16-byte DXT5 blocks, each 4 x 4 pixels, block rows top first
    Bgra32,   // 4 bytes a pixel: B, G, R, A (A8R8G8B8 read as a little-endian word)
    Palette8, // 1 byte a pixel: an index into `palette`
    Bgr24,    // 3 bytes a pixel: B, G, R
};

// One mipmap level: its size in pixels and its bytes, tightly packed.
struct PictureLevel {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
};

struct Picture {
    PictureFormat format = PictureFormat::Bgra32;
    int width = 0;  // of the top level
    int height = 0; // of the top level
    std::vector<PictureLevel> levels;
    std::vector<uint32_t> palette; // Palette8 only: 0xAARRGGBB, alpha 255
};

// Bytes of one tightly packed row of `width` pixels in `format` (a row of
// blocks for Dxt5).
size_t PictureRowBytes(PictureFormat format, int width);

// Bytes of a whole level of width x height pixels in `format`.
size_t PictureLevelBytes(PictureFormat format, int width, int height);

// Expands one level of a Palette8, Bgr24 or Bgra32 picture into Bgra32 bytes
// (rows top first). Returns false for Dxt5, which stays compressed.
bool PictureLevelToBgra(const Picture& picture, size_t level, std::vector<uint8_t>* bgra);
