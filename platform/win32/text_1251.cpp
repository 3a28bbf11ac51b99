// Windows-1251 to UTF-8. Bytes below 0x80 are ASCII, 0xC0..0xFF are the
// Cyrillic letters U+0410..U+044F in order; the rest comes from the table.
#include "platform/win32/text_1251.h"

#include <cstdint>

namespace win32 {
namespace {

// Indexed by the byte less 0x80, so 0x88 takes element 8, 0x20AC, the euro sign.
const uint16_t kHighHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Three bytes are the longest form needed, as no code passed here exceeds 0xFFFF. The letter
// 0x0410 takes the two-byte branch: 0xC0 | 0x10 and 0x80 | 0x10 give D0 90.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string Utf8From1251(const char* text) {
    std::string out;
    if (!text)
        return out;
    // The bytes are read as unsigned because a negative char would become a huge value in c, and
    // every byte from 0x80 up would then land in the Cyrillic branch.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned c = *p;
        if (c < 0x80)
            AppendUtf8(out, c);
        else if (c >= 0xC0)
            AppendUtf8(out, 0x0410 + (c - 0xC0));
        else
            AppendUtf8(out, kHighHalf[c - 0x80]);
    }
    return out;
}

} // namespace win32
