// Reader of the preview aid's PNG files.
#include "tests/support/png_reader.h"

#include <algorithm>
#include <cstdio>

namespace {

// Turns the bytes of a narrow kind of PNG into rows of RGB. ReadStoredPng loads a whole file and
// passes it to DecodeStoredPng, which walks the chunks, joins the IDAT data into one zlib stream,
// unpacks its stored blocks and drops the filter byte that leads each row. PNG and zlib checksums
// are big-endian, while the block lengths inside the stream are little-endian.
uint32_t BigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Bit-by-bit CRC-32. The term 0u - (crc & 1) is all ones when the low bit is set and zero
// otherwise, so the polynomial is applied without a branch.
uint32_t Crc(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

} // namespace

bool DecodeStoredPng(const std::vector<uint8_t>& png, RgbPicture* out) {
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(signature, signature + 8, png.begin()))
        return false;
    std::vector<uint8_t> z;
    int width = 0, height = 0;
    size_t at = 8;
    // Length, type and CRC take 12 bytes around the data. This condition also keeps the
    // subtraction in the length check from wrapping.
    while (at + 12 <= png.size()) {
        uint32_t length = BigEndian(&png[at]);
        if (length > png.size() - at - 12)
            return false;
        std::string type(png.begin() + at + 4, png.begin() + at + 8);
        if (Crc(&png[at + 4], length + 4) != BigEndian(&png[at + 8 + length]))
            return false;
        const uint8_t* data = &png[at + 8];
        if (type == "IHDR") {
            if (length != 13 || data[8] != 8 || data[9] != 2)
                return false;
            width = int(BigEndian(data));
            height = int(BigEndian(data + 4));
        } else if (type == "IDAT") {
            z.insert(z.end(), data, data + length);
        }
        at += 12 + length;
        if (type == "IEND")
            break;
    }
    // The zlib header read as a big-endian number must divide by 31: 0x78 0x01 is 30721, or 31 *
    // 991.
    if (width <= 0 || height <= 0 || z.size() < 6 || (z[0] * 256 + z[1]) % 31 != 0)
        return false;
    std::vector<uint8_t> raw;
    size_t p = 2;
    for (bool last = false; !last;) {
        if (p + 5 > z.size())
            return false;
        last = z[p] & 1;
        uint16_t len = uint16_t(z[p + 1] | z[p + 2] << 8);
        uint16_t nlen = uint16_t(z[p + 3] | z[p + 4] << 8);
        // Type bits of 0 mean a stored block, whose length is repeated as its complement.
        if ((z[p] >> 1) != 0 || uint16_t(~nlen) != len || p + 5 + len > z.size())
            return false;
        raw.insert(raw.end(), z.begin() + p + 5, z.begin() + p + 5 + len);
        p += 5 + len;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    if (p + 4 != z.size() || BigEndian(&z[p]) != ((b << 16) | a))
        return false;
    size_t rowBytes = size_t(width) * 3;
    // One filter byte a row: 2 x 2 pixels need (6 + 1) * 2 = 14 bytes.
    if (raw.size() != (rowBytes + 1) * height)
        return false;
    out->width = width;
    out->height = height;
    out->rgb.clear();
    for (int y = 0; y < height; ++y) {
        if (raw[y * (rowBytes + 1)] != 0)
            return false;
        out->rgb.insert(out->rgb.end(), raw.begin() + y * (rowBytes + 1) + 1,
                        raw.begin() + (y + 1) * (rowBytes + 1));
    }
    return true;
}

bool ReadStoredPng(const std::string& path, RgbPicture* out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return DecodeStoredPng(bytes, out);
}
