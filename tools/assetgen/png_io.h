// PNG reads and writes (libpng), and reading a user's picture that may be PNG
// or JPEG.
#pragma once

#include <string>

#include "tools/assetgen/image.h"

// Writes image as an RGBA PNG.
bool WritePng(const std::string& path, const Image& image, std::string* error);

// Reads a PNG or JPEG file (told apart by its first bytes) into RGBA.
bool ReadPicture(const std::string& path, Image* image, std::string* error);
