// Windows-1251 text turned into UTF-8 for X11.
#include "platform/win32/text_1251.h"

#include <gtest/gtest.h>

namespace {

TEST(Text1251, ConvertsTheCodePage) {
    struct Case {
        const char* text;
        const char* utf8;
    } cases[] = {
        {"Unable to create temp vertex buffer \xB9"
         "2",
         "Unable to create temp vertex buffer \xE2\x84\x96"
         "2"},                            // the numero sign
        {"\xC0\xFF", "\xD0\x90\xD1\x8F"}, // first and last letters
        {"\xA8\xB8", "\xD0\x81\xD1\x91"}, // Yo
        {"\x98", "\xEF\xBF\xBD"},         // unassigned
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::Utf8From1251(c.text), c.utf8);
    EXPECT_EQ(win32::Utf8From1251(nullptr), "");
}

} // namespace
