// Writes a picture as an 8-bit RGBA PNG file, for looking the paintings over.
#pragma once

#include <string>

#include <cstddef> // before image.h, which uses size_t

#include "tools/assetgen/image.h"

bool WritePng(const std::string& path, const Image& image);
