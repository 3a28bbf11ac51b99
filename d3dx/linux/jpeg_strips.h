// Decoding a large JPEG in horizontal strips on several threads (jpeg_strips.cpp).
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "d3dx/picture.h"

// Decodes the whole file into *picture as B, G, R, A rows, exactly as one
// decoder would, when its layout allows cutting it into strips (header: the
// file's header, already read). False, with *picture untouched, otherwise.
bool DecodeJpegInStrips(const jpeg_decompress_struct& header, const void* file, size_t size,
                        Picture* picture);
