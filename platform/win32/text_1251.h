// Windows-1251 text, the code page the programs' strings are written in,
// turned into UTF-8 for X11 (window titles, message boxes).
#pragma once

#include <string>

namespace win32 {

// UTF-8 for a zero-terminated Windows-1251 text (null gives ""). The one
// unassigned byte, 0x98, becomes U+FFFD.
std::string Utf8From1251(const char* text);

} // namespace win32
