// A small PNG writer: 24-bit RGB, stored (uncompressed) deflate blocks, so the
// same code runs on both platforms without a compression library.
#pragma once

#include <cstdint>
#include <string>

// Writes `width` x `height` pixels given as 32-bit ARGB rows `pitch` bytes
// apart (alpha ignored). False when the file cannot be written.
bool WritePng(const std::string& path, const uint8_t* argbRows, int pitch, int width, int height);
