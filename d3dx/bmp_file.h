// Reader of Windows bitmaps: BMP files (with the 14-byte file header) and bare
// device-independent bitmaps as a bitmap resource stores them. Reads 8-bit
// palettised and 24-bit uncompressed pictures, stored bottom-up or top-down.
#pragma once

#include <cstddef>
#include <string>

#include "d3dx/picture.h"

// Decodes a BMP file ("BM" header, then a DIB). Out gets one Palette8 or Bgr24
// level with rows top first. Returns false with a message in *error on a
// truncated or malformed file; never reads past data + size.
bool ReadBmpFile(const void* data, size_t size, Picture* out, std::string* error);

// Decodes a bare DIB: a BITMAPINFOHEADER, the palette and the rows, as in a
// bitmap resource. Same output and errors as ReadBmpFile.
bool ReadDib(const void* data, size_t size, Picture* out, std::string* error);
