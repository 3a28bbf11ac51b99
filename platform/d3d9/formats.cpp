// Texture and surface formats of the layer, and DXT decoding.
#include "platform/d3d9/formats.h"

#include <d3d9.h>

namespace d3d9gl {

// Describes the supported Direct3D formats in OpenGL terms and decodes DXT blocks on the CPU. The
// FormatInfo filled by the lookup drives the pitch and row arithmetic, which counts pixels for
// plain formats and 4 x 4 blocks for compressed ones. Decoding takes the format code itself: per
// block it expands the alpha half where there is one, builds a palette of four colours and picks
// one per pixel. An unknown format returns false and leaves *info untouched, so the result must be
// checked before the info is used.
bool LookUpFormat(uint32_t d3dFormat, FormatInfo* info) {
    switch (d3dFormat) {
    case D3DFMT_A8R8G8B8: // memory bytes b, g, r, a
        *info = {false, 4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
        return true;
    case D3DFMT_X8R8G8B8: // alpha reads as 1, as on the device
        *info = {false, 4, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE};
        return true;
    case D3DFMT_A8B8G8R8:
        *info = {false, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        return true;
    case D3DFMT_R5G6B5:
        *info = {false, 2, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        return true;
    case D3DFMT_DXT1:
        *info = {true, 8, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0};
        return true;
    case D3DFMT_DXT3:
        *info = {true, 16, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0};
        return true;
    case D3DFMT_DXT5:
        *info = {true, 16, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0};
        return true;
    default:
        return false;
    }
}

// Compressed widths round up to whole blocks: 10 pixels of DXT1 make (10 + 3) / 4 = 3 blocks, 24
// bytes.
uint32_t RowPitch(const FormatInfo& info, uint32_t width) {
    if (info.compressed)
        return ((width + 3) / 4) * info.bytesPerUnit;
    return width * info.bytesPerUnit;
}

uint32_t RowCount(const FormatInfo& info, uint32_t height) {
    return info.compressed ? (height + 3) / 4 : height;
}

namespace {

// The top bits are repeated in the low ones so that full intensity reaches 255: a red of 31 gives
// 248 | 7 = 255, where the shift alone would stop at 248.
void Expand565(uint16_t c, uint8_t* rgb) {
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = uint8_t((r << 3) | (r >> 2));
    rgb[1] = uint8_t((g << 2) | (g >> 4));
    rgb[2] = uint8_t((b << 3) | (b >> 2));
}

// The colour half of a block: four colours from two 565 end points.
void DecodeColourBlock(const uint8_t* block, bool allowTransparent, uint8_t colours[4][4]) {
    uint16_t c0 = uint16_t(block[0] | (block[1] << 8));
    uint16_t c1 = uint16_t(block[2] | (block[3] << 8));
    Expand565(c0, colours[0]);
    Expand565(c1, colours[1]);
    colours[0][3] = colours[1][3] = 255;
    // The order of the raw end points selects the DXT1 mode: c0 > c1 gives two blends at thirds,
    // otherwise one midpoint and a transparent black. DXT3 and DXT5 pass false and get four opaque
    // colours in either order.
    if (c0 > c1 || !allowTransparent) {
        for (int k = 0; k < 3; ++k) {
            colours[2][k] = uint8_t((2 * colours[0][k] + colours[1][k]) / 3);
            colours[3][k] = uint8_t((colours[0][k] + 2 * colours[1][k]) / 3);
        }
        colours[2][3] = colours[3][3] = 255;
    } else {
        for (int k = 0; k < 3; ++k) {
            colours[2][k] = uint8_t((colours[0][k] + colours[1][k]) / 2);
            colours[3][k] = 0;
        }
        colours[2][3] = 255;
        colours[3][3] = 0;
    }
}

void DecodeAlpha5(const uint8_t* block, uint8_t alpha[16]) {
    uint8_t a[8];
    a[0] = block[0];
    a[1] = block[1];
    // With 255 and 0 as end points the first blend is (6 * 255 + 0) / 7 = 218. The other order has
    // four blends and adds exact 0 and 255.
    if (a[0] > a[1]) {
        for (int i = 1; i < 7; ++i)
            a[i + 1] = uint8_t(((7 - i) * a[0] + i * a[1]) / 7);
    } else {
        for (int i = 1; i < 5; ++i)
            a[i + 1] = uint8_t(((5 - i) * a[0] + i * a[1]) / 5);
        a[6] = 0;
        a[7] = 255;
    }
    // Sixteen 3-bit indices fill these 48 bits, so an index may straddle two bytes: pixel 2 uses
    // bits 6 to 8.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        alpha[i] = a[(bits >> (3 * i)) & 7];
}

} // namespace

void DecompressBlocks(uint32_t d3dFormat, const uint8_t* blocks, uint32_t width, uint32_t height,
                      uint8_t* out) {
    DecompressBlockRows(d3dFormat, blocks, width, height, 0, (height + 3) / 4, out);
}

void DecompressBlockRows(uint32_t d3dFormat, const uint8_t* blocks, uint32_t width, uint32_t height,
                         uint32_t firstRow, uint32_t endRow, uint8_t* out) {
    const uint32_t blockBytes = d3dFormat == D3DFMT_DXT1 ? 8 : 16;
    const uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    for (uint32_t by = firstRow; by < endRow && by < blocksHigh; ++by) {
        for (uint32_t bx = 0; bx < blocksWide; ++bx) {
            const uint8_t* block = blocks + (by * blocksWide + bx) * blockBytes;
            uint8_t alpha[16];
            const uint8_t* colourBlock = block;
            if (d3dFormat == D3DFMT_DXT5) {
                DecodeAlpha5(block, alpha);
                colourBlock = block + 8;
            } else if (d3dFormat == D3DFMT_DXT3) {
                for (int i = 0; i < 16; ++i) {
                    // Even pixels sit in the low nibble; times 17 spreads 0..15 over 0..255
                    // exactly.
                    uint32_t nibble = (block[i / 2] >> ((i & 1) * 4)) & 15;
                    alpha[i] = uint8_t(nibble * 17);
                }
                colourBlock = block + 8;
            }
            uint8_t colours[4][4];
            DecodeColourBlock(colourBlock, d3dFormat == D3DFMT_DXT1, colours);
            uint32_t indices = uint32_t(colourBlock[4]) | (uint32_t(colourBlock[5]) << 8) |
                               (uint32_t(colourBlock[6]) << 16) | (uint32_t(colourBlock[7]) << 24);
            for (uint32_t i = 0; i < 16; ++i) {
                uint32_t x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                // Edge blocks may reach past the level: a 2 x 2 level still has one full block, of
                // which four pixels are kept.
                if (x >= width || y >= height)
                    continue;
                const uint8_t* c = colours[(indices >> (2 * i)) & 3];
                uint8_t* p = out + (size_t(y) * width + x) * 4;
                p[0] = c[0];
                p[1] = c[1];
                p[2] = c[2];
                p[3] = d3dFormat == D3DFMT_DXT1 ? c[3] : alpha[i];
            }
        }
    }
}

} // namespace d3d9gl
