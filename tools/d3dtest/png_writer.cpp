// PNG with stored deflate blocks: signature, IHDR, one IDAT, IEND.
#include "tools/d3dtest/png_writer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Turns 32-bit pixel rows into a complete PNG in memory, then writes it to disk in one call.
// WritePng builds the raw scanlines, wraps them in a zlib stream and passes that to Chunk, which
// adds length, type and checksum. Crc returns its running value without the final inversion, so
// Chunk applies it.
uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    static uint32_t table[256];
    // Entry 1 is nonzero once the table is built; entry 0 stays 0 and could not serve as the mark.
    if (!table[1]) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    }
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// Most significant byte first, as PNG fields and the Adler-32 sum require.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void Chunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
    Put32(file, uint32_t(data.size()));
    // Taken after the length is written, because the checksum covers type and data only.
    const size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    Put32(file, Crc(&file[start], file.size() - start) ^ 0xFFFFFFFFu);
}

} // namespace

bool WritePng(const std::string& path, const uint8_t* argbRows, int pitch, int width, int height) {
    // Raw scanlines: filter byte 0, then r, g, b.
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = argbRows + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; ++x) {
            // Pixels lie in memory as blue, green, red, alpha, so red is at offset 2.
            raw.push_back(row[x * 4 + 2]);
            raw.push_back(row[x * 4 + 1]);
            raw.push_back(row[x * 4 + 0]);
        }
    }
    // zlib stream of stored blocks (at most 65535 bytes each) and the Adler-32 sum.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        // 1 marks the last block. An 800 x 600 picture has 1440600 raw bytes: 21 full blocks and a
        // last one of 64365.
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        // The length's complement follows it, both low byte first.
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, uint32_t(width));
    Put32(header, uint32_t(height));
    header.insert(header.end(),
                  {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter choice, no interlace
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", z);
    Chunk(file, "IEND", {});
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first so that it runs even after a short write; it also reports a failed flush.
    return std::fclose(out) == 0 && ok;
}
