// Constants of the DirectDraw Surface container, shared by the reader and the
// asset tool's writer.
#pragma once

#include <cstdint>

namespace dds {
constexpr uint32_t kMagic = 0x20534444; // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;

// Header flags.
constexpr uint32_t kCaps = 0x1;
constexpr uint32_t kHeight = 0x2;
constexpr uint32_t kWidth = 0x4;
constexpr uint32_t kPitch = 0x8;
constexpr uint32_t kPixelFormat = 0x1000;
constexpr uint32_t kMipMapCount = 0x20000;
constexpr uint32_t kLinearSize = 0x80000;

// Pixel format flags.
constexpr uint32_t kAlphaPixels = 0x1;
constexpr uint32_t kFourCC = 0x4;
constexpr uint32_t kRgb = 0x40;

// Caps bits.
constexpr uint32_t kCapsAlpha = 0x2;
constexpr uint32_t kCapsComplex = 0x8;
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCapsMipMap = 0x400000;

constexpr uint32_t kFourCCDxt5 = 0x35545844; // "DXT5"
} // namespace dds
