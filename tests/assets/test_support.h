// Helpers shared by the asset tests: a DXT5 block decoder (the tests must read
// the stored colour map on both platforms, without the encoder library), and
// little-endian field reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Reads fields out of raw file bytes and turns DXT5 blocks back into pixels that a test can
// compare. The two field readers copy through memcpy, so the pointer may have any alignment, and
// they give the stored value on a little-endian machine. The decoder uses them for each block's
// endpoint colours and index bits. No length is passed in, so the caller must make sure the bytes
// are there.
inline uint32_t U32At(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint16_t U16At(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Decodes DXT5 blocks of a width x height level into RGBA, rows top first.
inline std::vector<uint8_t> DecodeDxt5(const uint8_t* blocks, int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    int bw = (width + 3) / 4, bh = (height + 3) / 4;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const uint8_t* b = blocks + (size_t(by) * bw + bx) * 16;
            int alpha[8] = {b[0], b[1]};
            // The order of the endpoints picks the mode: 200 then 60 gives six steps between, the
            // first (6 * 200 + 60) / 7 = 180, while 60 then 200 gives four steps plus a fixed 0
            // and 255.
            if (alpha[0] > alpha[1]) {
                for (int i = 1; i < 7; ++i)
                    alpha[i + 1] = ((7 - i) * alpha[0] + i * alpha[1]) / 7;
            } else {
                for (int i = 1; i < 5; ++i)
                    alpha[i + 1] = ((5 - i) * alpha[0] + i * alpha[1]) / 5;
                alpha[6] = 0;
                alpha[7] = 255;
            }
            uint64_t alphaBits = 0;
            for (int i = 0; i < 6; ++i)
                alphaBits |= uint64_t(b[2 + i]) << (8 * i);
            int colour[4][3];
            for (int e = 0; e < 2; ++e) {
                int c = U16At(b + 8 + 2 * e);
                colour[e][0] = ((c >> 11) & 31) * 255 / 31;
                colour[e][1] = ((c >> 5) & 63) * 255 / 63;
                colour[e][2] = (c & 31) * 255 / 31;
            }
            for (int k = 0; k < 3; ++k) {
                // Unlike alpha, DXT5 colour has no endpoint-order test: there are four colours
                // either way.
                colour[2][k] = (2 * colour[0][k] + colour[1][k]) / 3;
                colour[3][k] = (colour[0][k] + 2 * colour[1][k]) / 3;
            }
            uint32_t colourBits = U32At(b + 12);
            for (int py = 0; py < 4; ++py)
                for (int px = 0; px < 4; ++px) {
                    int x = bx * 4 + px, y = by * 4 + py;
                    // A 5 x 3 level still stores two full blocks; pixels past its edges are
                    // dropped here.
                    if (x >= width || y >= height)
                        continue;
                    int i = py * 4 + px;
                    uint8_t* out = &rgba[(size_t(y) * width + x) * 4];
                    const int* c = colour[(colourBits >> (2 * i)) & 3];
                    out[0] = uint8_t(c[0]);
                    out[1] = uint8_t(c[1]);
                    out[2] = uint8_t(c[2]);
                    out[3] = uint8_t(alpha[(alphaBits >> (3 * i)) & 7]);
                }
        }
    return rgba;
}
