// Reader of baseline JPEG files. The decoding itself is a platform service:
// libjpeg-turbo on Linux, the Windows Imaging Component on Windows (so that no
// extra library ships), behind the one function below.
#pragma once

#include <cstddef>
#include <string>

#include "d3dx/picture.h"

// Decodes a JPEG file held in memory into one Bgra32 level (alpha 255, rows top
// first). Returns false with a message in *error on a truncated or malformed
// file; never reads past data + size.
bool ReadJpeg(const void* data, size_t size, Picture* out, std::string* error);

// The fewest bytes a Huffman-coded JPEG file can hold `blocks` 8 x 8 blocks
// of one component in: each costs at least `bitsPerBlock` bits (2 in a
// sequential scan: a DC code and an end-of-block code; 1 in a progressive
// file's first DC scan). A declared size beyond what the data can hold is
// refused before the picture's memory is taken.
inline size_t JpegLeastBytes(size_t blocks, unsigned bitsPerBlock) {
    return (blocks * bitsPerBlock + 7) / 8;
}
