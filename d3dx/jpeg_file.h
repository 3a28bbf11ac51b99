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
