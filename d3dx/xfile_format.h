// Constants of the binary .X format, shared by the reader and the asset tool's
// writer: the header and the token codes of the binary encoding.
#pragma once

#include <cstdint>

namespace xfile {
constexpr int kHeaderSize = 16;
constexpr uint32_t kMszipBlock = 32768; // unpacked bytes in every block but the last

enum Token : uint16_t {
    kName = 1,        // DWORD count, count ASCII bytes
    kString = 2,      // DWORD count, count ASCII bytes, DWORD terminator token
    kInteger = 3,     // DWORD
    kGuid = 5,        // 16 bytes
    kIntegerList = 6, // DWORD count, count DWORDs
    kFloatList = 7,   // DWORD count, count floats (4 or 8 bytes each)
    kOpenBrace = 10,
    kCloseBrace = 11,
    kOpenParen = 12,
    kCloseParen = 13,
    kOpenBracket = 14,
    kCloseBracket = 15,
    kOpenAngle = 16,
    kCloseAngle = 17,
    kDot = 18,
    kComma = 19,
    kSemicolon = 20,
    kTemplate = 31,
    kWord = 40,
    kDword = 41,
    kFloat = 42,
    kDouble = 43,
    kChar = 44,
    kUchar = 45,
    kSword = 46,
    kSdword = 47,
    kVoid = 48,
    kLpstr = 49,
    kUnicode = 50,
    kCstring = 51,
    kArray = 52,
};
} // namespace xfile
