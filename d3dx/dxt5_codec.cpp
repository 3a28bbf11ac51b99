// DXT5 block encoder and decoder.
#include "d3dx/dxt5_codec.h"

#include <algorithm>
#include <cstring>

namespace {

// Converts between pixels and 16-byte blocks. Bytes 0 and 1 of a block hold the alpha endpoints, 2
// to 7 sixteen 3-bit alpha codes, 8 to 11 two 5:6:5 colour endpoints and 12 to 15 sixteen 2-bit
// colour indices, with pixel 0 in the lowest bits. EncodeDxt5 gathers 4 x 4 pixels at a time for
// EncodeBlock, which chooses endpoints and indices; DecodeDxt5 rebuilds both palettes and looks up
// each pixel. Encoder and decoder share ColourPalette, so an index means the same colour to both.
uint16_t To565(int r, int g, int b) {
    // Adding 127 before dividing rounds to the nearest step: 128 gives (3968 + 127) / 255 = 16.
    return uint16_t(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 |
                    ((b * 31 + 127) / 255));
}

void From565(uint16_t c, int* rgb) {
    int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Repeating the high bits in the low ones spreads the values over the full range: 31 becomes
    // 255, 0 stays 0 and 16 becomes 128 | 4 = 132.
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// Fills the four colours of a four-colour block from its endpoints (R, G, B).
void ColourPalette(uint16_t c0, uint16_t c1, int palette[4][3]) {
    From565(c0, palette[0]);
    From565(c1, palette[1]);
    for (int k = 0; k < 3; ++k) {
        palette[2][k] = (2 * palette[0][k] + palette[1][k]) / 3;
        palette[3][k] = (palette[0][k] + 2 * palette[1][k]) / 3;
    }
}

// The order of the endpoints selects the mode. With a0 > a1 there are six values between them: 255
// and 3 give palette[2] = (6 * 255 + 3) / 7 = 219. Otherwise there are four, and the last two
// entries are fixed at 0 and 255.
void AlphaPalette(int a0, int a1, int palette[8]) {
    palette[0] = a0;
    palette[1] = a1;
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i)
            palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i)
            palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
}

// Encodes one block of 16 pixels (B, G, R, A) into 16 bytes.
void EncodeBlock(const uint8_t pixels[64], uint8_t* out) {
    // Alpha: the block's extremes, eight steps between them.
    int aMin = 255, aMax = 0;
    for (int i = 0; i < 16; ++i) {
        aMin = std::min<int>(aMin, pixels[4 * i + 3]);
        aMax = std::max<int>(aMax, pixels[4 * i + 3]);
    }
    // The larger value goes first, which selects the eight-value mode whenever the two differ.
    out[0] = uint8_t(aMax);
    out[1] = uint8_t(aMin);
    uint64_t alphaBits = 0;
    // With a single alpha value, the codes stay 0 and pick out[0]; the test also keeps the
    // division by range away from zero.
    if (aMax > aMin) {
        int range = aMax - aMin;
        for (int i = 0; i < 16; ++i) {
            int step = ((pixels[4 * i + 3] - aMin) * 7 + range / 2) / range; // 0 = aMin .. 7 = aMax
            // Codes 0 and 1 are the endpoints, and 2 to 7 run down from the maximum. For extremes
            // 0 and 255, an alpha of 200 is step (1400 + 127) / 255 = 5, so code 3, which decodes
            // to 182.
            int code = step == 7 ? 0 : step == 0 ? 1 : 8 - step;
            alphaBits |= uint64_t(code) << (3 * i);
        }
    }
    for (int i = 0; i < 6; ++i)
        out[2 + i] = uint8_t(alphaBits >> (8 * i));

    // Colour: the bounding box, inset by a sixteenth, along the diagonal
    // that follows how red and blue vary with green.
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0}, mean[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 3; ++k) {
            int v = pixels[4 * i + 2 - k]; // R, G, B
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
            mean[k] += v;
        }
    }
    int covRG = 0, covBG = 0;
    for (int i = 0; i < 16; ++i) {
        // At this point mean holds sums over 16 pixels, so each pixel is multiplied by 16 to
        // compare with them, and the shifts below bring the differences back to pixel scale.
        int r = pixels[4 * i + 2] * 16 - mean[0], g = pixels[4 * i + 1] * 16 - mean[1],
            b = pixels[4 * i] * 16 - mean[2];
        covRG += (r >> 4) * (g >> 4);
        covBG += (b >> 4) * (g >> 4);
    }
    for (int k = 0; k < 3; ++k) {
        int inset = (hi[k] - lo[k]) >> 4;
        lo[k] += inset;
        hi[k] -= inset;
    }
    // A negative sum means red falls as green rises, so red's ends trade places and the line
    // follows the other diagonal. Green keeps its order as the reference.
    if (covRG < 0)
        std::swap(lo[0], hi[0]);
    if (covBG < 0)
        std::swap(lo[2], hi[2]);
    uint16_t c0 = To565(hi[0], hi[1], hi[2]), c1 = To565(lo[0], lo[1], lo[2]);
    uint32_t indexBits = 0;
    // Equal endpoints make all four palette colours the same, so index 0 serves every pixel.
    if (c0 != c1) {
        // Four-colour mode needs c0 > c1.
        if (c0 < c1)
            std::swap(c0, c1);
        // Built after the swap, so the indices chosen below match the order in which the endpoints
        // are written.
        int palette[4][3];
        ColourPalette(c0, c1, palette);
        for (int i = 0; i < 16; ++i) {
            // The start value exceeds the largest possible distance, 3 * 255 * 255 = 195075. On a
            // tie the lower index stays.
            int best = 0, bestDistance = 1 << 30;
            for (int p = 0; p < 4; ++p) {
                int dr = pixels[4 * i + 2] - palette[p][0], dg = pixels[4 * i + 1] - palette[p][1],
                    db = pixels[4 * i] - palette[p][2];
                int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance)
                    best = p, bestDistance = distance;
            }
            indexBits |= uint32_t(best) << (2 * i);
        }
    }
    out[8] = uint8_t(c0);
    out[9] = uint8_t(c0 >> 8);
    out[10] = uint8_t(c1);
    out[11] = uint8_t(c1 >> 8);
    std::memcpy(out + 12, &indexBits, 4);
}

} // namespace

void EncodeDxt5(const uint8_t* bgra, int width, int height, std::vector<uint8_t>* blocks) {
    // Rounded up so that partial blocks count: 5 x 5 pixels need 2 x 2 blocks, 64 bytes.
    int bw = (width + 3) / 4, bh = (height + 3) / 4;
    blocks->resize(size_t(bw) * size_t(bh) * 16);
    uint8_t pixels[64];
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            for (int y = 0; y < 4; ++y) {
                // Clamping repeats the last row: at height 5 the second row of blocks reads row 4
                // four times.
                int sy = std::min(by * 4 + y, height - 1);
                for (int x = 0; x < 4; ++x) {
                    int sx = std::min(bx * 4 + x, width - 1);
                    std::memcpy(pixels + 4 * (4 * y + x), bgra + (size_t(sy) * width + sx) * 4, 4);
                }
            }
            EncodeBlock(pixels, blocks->data() + (size_t(by) * bw + bx) * 16);
        }
    }
}

void DecodeDxt5(const uint8_t* blocks, int width, int height, std::vector<uint8_t>* bgra) {
    int bw = (width + 3) / 4, bh = (height + 3) / 4;
    bgra->assign(size_t(width) * size_t(height) * 4, 0);
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            const uint8_t* block = blocks + (size_t(by) * bw + bx) * 16;
            int alpha[8];
            AlphaPalette(block[0], block[1], alpha);
            uint64_t alphaBits = 0;
            for (int i = 0; i < 6; ++i)
                alphaBits |= uint64_t(block[2 + i]) << (8 * i);
            uint16_t c0 = uint16_t(block[8] | block[9] << 8),
                     c1 = uint16_t(block[10] | block[11] << 8);
            int palette[4][3];
            ColourPalette(c0, c1, palette); // DXT5 colour blocks are always four-colour
            uint32_t indexBits;
            std::memcpy(&indexBits, block + 12, 4);
            for (int i = 0; i < 16; ++i) {
                int x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                // Edge blocks also hold pixels beyond the picture. The bit positions come from i,
                // so skipping one does not shift those that follow.
                if (x >= width || y >= height)
                    continue;
                uint8_t* p = bgra->data() + (size_t(y) * width + x) * 4;
                const int* c = palette[(indexBits >> (2 * i)) & 3];
                // The palette is in R, G, B order and the pixels in B, G, R, hence the reversed
                // indices.
                p[0] = uint8_t(c[2]);
                p[1] = uint8_t(c[1]);
                p[2] = uint8_t(c[0]);
                p[3] = uint8_t(alpha[(alphaBits >> (3 * i)) & 7]);
            }
        }
    }
}
