// The test and preview aid: parsing of its settings, and the PNG encoder
// checked by decoding what it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "device/frame_capture.h"
#include "device/preview_aid.h"

namespace {

TEST(PreviewAid, InertWithoutSettings) {
    PreviewAid aid = ParsePreviewAid(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(aid.hasSeed);
    EXPECT_EQ(aid.windowWidth, 0);
    EXPECT_EQ(aid.loadingCaptures, 0u);
    EXPECT_FALSE(aid.CapturesFrame(1));
    EXPECT_EQ(aid.lastFrame, 0u);
}

TEST(PreviewAid, ParsesEachSetting) {
    PreviewAid aid =
        ParsePreviewAid("42", "640x480", "L6,L3,L0,1,08,200", "/tmp/x", nullptr, "/tmp/r.txt");
    EXPECT_TRUE(aid.hasSeed);
    EXPECT_EQ(aid.seed, 42u);
    EXPECT_EQ(aid.windowWidth, 640);
    EXPECT_EQ(aid.windowHeight, 480);
    EXPECT_EQ(aid.loadingCaptures, (1u << 6) | (1u << 3) | 1u);
    for (unsigned frame : {1u, 8u, 200u})
        EXPECT_TRUE(aid.CapturesFrame(frame)) << frame;
    for (unsigned frame : {2u, 20u, 100u})
        EXPECT_FALSE(aid.CapturesFrame(frame)) << frame;
    EXPECT_EQ(aid.lastFrame, 200u); // the run ends after the last capture
    EXPECT_EQ(aid.CapturePath("frame-8"), "/tmp/x/frame-8.png");
    EXPECT_EQ(aid.reportPath, "/tmp/r.txt");

    EXPECT_EQ(ParsePreviewAid(nullptr, nullptr, "5", nullptr, "900", nullptr).lastFrame, 900u);
}

TEST(PreviewAid, RejectsMalformedValues) {
    struct Case {
        const char* seed;
        const char* window;
        const char* capture;
    } cases[] = {
        {"", "", ""}, {"12a", "640", "L7"}, {"x", "0x480", "L"}, {"-", "640x480x3", "x,0"}};
    for (const Case& c : cases) {
        PreviewAid aid = ParsePreviewAid(c.seed, c.window, c.capture, nullptr, nullptr, nullptr);
        EXPECT_FALSE(aid.hasSeed) << c.seed;
        EXPECT_EQ(aid.windowWidth, 0) << c.window;
        EXPECT_EQ(aid.loadingCaptures, 0u) << c.capture;
        EXPECT_EQ(aid.lastFrame, 0u) << c.capture;
    }
}

uint32_t BigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t Crc(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Decodes what EncodePng writes (stored deflate blocks only); checks every
// chunk's CRC and the zlib checksum.
bool DecodeStoredPng(const std::vector<uint8_t>& png, int* width, int* height,
                     std::vector<uint8_t>* rows) {
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(signature, signature + 8, png.begin()))
        return false;
    std::vector<uint8_t> z;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        uint32_t length = BigEndian(&png[at]);
        if (at + 12 + length > png.size())
            return false;
        std::string type(png.begin() + at + 4, png.begin() + at + 8);
        if (Crc(&png[at + 4], length + 4) != BigEndian(&png[at + 8 + length]))
            return false;
        const uint8_t* data = &png[at + 8];
        if (type == "IHDR") {
            *width = int(BigEndian(data));
            *height = int(BigEndian(data + 4));
            if (data[8] != 8 || data[9] != 2)
                return false;
        } else if (type == "IDAT") {
            z.insert(z.end(), data, data + length);
        }
        at += 12 + length;
        if (type == "IEND")
            break;
    }
    if (z.size() < 6 || (z[0] * 256 + z[1]) % 31 != 0)
        return false;
    std::vector<uint8_t> raw;
    size_t p = 2;
    for (bool last = false; !last;) {
        if (p + 5 > z.size())
            return false;
        last = z[p] & 1;
        uint16_t len = uint16_t(z[p + 1] | z[p + 2] << 8);
        uint16_t nlen = uint16_t(z[p + 3] | z[p + 4] << 8);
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
    size_t rowBytes = size_t(*width) * 3;
    if (raw.size() != (rowBytes + 1) * *height)
        return false;
    rows->clear();
    for (int y = 0; y < *height; ++y) {
        if (raw[y * (rowBytes + 1)] != 0)
            return false;
        rows->insert(rows->end(), raw.begin() + y * (rowBytes + 1) + 1,
                     raw.begin() + (y + 1) * (rowBytes + 1));
    }
    return true;
}

TEST(PngWriter, RoundTripsSmallAndMultiBlockPictures) {
    // 1 x 1, and a picture larger than one stored block of 65535 bytes.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{300, 100}}) {
        std::vector<uint8_t> rgb(size_t(w) * h * 3);
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = uint8_t(i * 7 + i / 3);
        int width = 0, height = 0;
        std::vector<uint8_t> rows;
        ASSERT_TRUE(DecodeStoredPng(EncodePng(rgb.data(), w, h), &width, &height, &rows)) << w;
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
        EXPECT_EQ(rows, rgb);
    }
}

} // namespace
