// The Linux layer's template reader and dialog units, on dialog 101 as the
// programs carry it and on made-up templates.
#include <windows.h>

#include "platform/win32/dialog_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win32;

namespace {

// Checks the template reader against the real dialog and the unit arithmetic against worked
// numbers. Dialog 101 is read from the program's own resources and compared field by field, then
// every shortened copy tried and an old-style header must be refused with an error text. The unit
// tests need no resource: BaseUnitsFromMetrics turns font measures into base units, and
// DialogUnitsToPixels uses such units to place a control.
DialogTemplate Dialog101() {
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(101), RT_DIALOG);
    // EXPECT, since an ASSERT cannot be used in a function that returns a value; without the
    // resource a default template goes back and the comparisons fail.
    EXPECT_NE(resource, nullptr);
    DialogTemplate parsed;
    std::string error;
    if (resource) {
        const auto* bytes =
            static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, resource)));
        EXPECT_TRUE(ParseDialogTemplate(bytes, SizeofResource(nullptr, resource), &parsed, &error))
            << error;
    }
    return parsed;
}

TEST(DialogTemplate, Dialog101IsTheSettingsDialogOfTheTable) {
    DialogTemplate d = Dialog101();
    EXPECT_EQ(d.title, "Halvane v1.0");
    EXPECT_EQ(d.cx, 289);
    EXPECT_EQ(d.cy, 135);
    EXPECT_EQ(d.typeface, "MS Sans Serif");
    EXPECT_EQ(d.pointSize, 8);
    // Compared whole, so an extra style bit fails as well as a lost one.
    EXPECT_EQ(d.style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU |
                                          DS_MODALFRAME | DS_CENTER | DS_3DLOOK | DS_SETFONT));
    struct Item {
        int id;
        WORD classOrdinal;
        const char* text; // null: the title is an ordinal (the picture)
        DWORD kind;       // BS_ or SS_ type
        bool tabStop;
        // In dialog units, as the template stores them.
        short x, y, cx, cy;
    } expected[] = {
        {1007, kButtonClass, "OK", BS_DEFPUSHBUTTON, true, 204, 65, 54, 14},
        {1009, kButtonClass, "Cancel", BS_PUSHBUTTON, true, 204, 82, 54, 14},
        {1000, kButtonClass, "Home Page", BS_PUSHBUTTON, true, 204, 99, 54, 14},
        {1036, kButtonClass, "Exit on mouse move", BS_AUTOCHECKBOX, true, 187, 32, 79, 10},
        {-1, kButtonClass, "Settings", BS_GROUPBOX, false, 177, 2, 105, 127},
        {-1, kButtonClass, "", BS_GROUPBOX, false, 5, 2, 165, 127},
        {1045, kStaticClass, nullptr, SS_BITMAP, false, 7, 8, 161, 118},
        {1051, kButtonClass, "Fullscreen antialiasing", BS_AUTOCHECKBOX, true, 187, 18, 85, 10},
    };
    // Has to stop the test here, because the loop indexes expected by the parsed count.
    ASSERT_EQ(d.items.size(), std::size(expected));
    for (size_t i = 0; i < d.items.size(); ++i) {
        const DialogItem& item = d.items[i];
        const Item& e = expected[i];
        SCOPED_TRACE("control " + std::to_string(i));
        // The group boxes' -1 must survive as -1 and not turn into 65535.
        EXPECT_EQ(item.id, e.id);
        EXPECT_TRUE(item.windowClass.isOrdinal);
        EXPECT_EQ(item.windowClass.ordinal, e.classOrdinal);
        if (e.text) {
            // An empty title, as on the second group box, is still text and not an ordinal.
            EXPECT_FALSE(item.title.isOrdinal);
            EXPECT_EQ(item.title.text, e.text);
        } else {
            EXPECT_TRUE(item.title.isOrdinal);
            EXPECT_EQ(item.title.ordinal, 110);
        }
        // The low style bits mean different things per class: 3 is BS_AUTOCHECKBOX on a button but
        // SS_ICON on a static.
        DWORD mask = e.classOrdinal == kStaticClass ? SS_TYPEMASK : BS_TYPEMASK;
        EXPECT_EQ(item.style & mask, e.kind);
        EXPECT_EQ((item.style & WS_TABSTOP) != 0, e.tabStop);
        EXPECT_EQ(item.style & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
        EXPECT_EQ(item.x, e.x);
        EXPECT_EQ(item.y, e.y);
        EXPECT_EQ(item.cx, e.cx);
        EXPECT_EQ(item.cy, e.cy);
    }
}

TEST(DialogTemplate, EveryCutOfDialog101IsRefused) {
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(101), RT_DIALOG);
    ASSERT_NE(resource, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, resource)));
    DWORD size = SizeofResource(nullptr, resource);
    // The last control has no creation data, so only the whole template reads.
    for (DWORD cut = 0; cut + 1 < size; ++cut) {
        // Fresh for each cut, so an error left by an earlier one cannot pass the check below.
        DialogTemplate parsed;
        std::string error;
        // Lengths start at 0, the empty template. Writing the bound as cut + 1 < size keeps it
        // from wrapping if size is 0.
        EXPECT_FALSE(ParseDialogTemplate(bytes, cut, &parsed, &error)) << cut;
        EXPECT_FALSE(error.empty());
    }
}

TEST(DialogTemplate, OldStyleTemplatesAreRefusedByName) {
    // A DLGTEMPLATE starts with its style, not with version 1 and 0xFFFF.
    const uint8_t old[] = {0x40, 0x00, 0xC8, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    DialogTemplate parsed;
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate(old, sizeof old, &parsed, &error));
    // The message has to name the format the reader does accept.
    EXPECT_NE(error.find("DLGTEMPLATEEX"), std::string::npos) << error;
}

TEST(DialogUnits, BaseUnitsFollowTheSystemsRounding) {
    struct Case {
        int advance, height, x, y;
    } cases[] = {
        {296, 12, 6, 12}, // 296 / 26 = 11, (11 + 1) / 2 = 6
        {322, 13, 6, 13}, // 12 -> 6
        {338, 13, 7, 13}, // 13 -> 7: odd sixths round up
        {359, 14, 7, 14}, {0, 0, 0, 0},
    };
    // Only the halving rounds up, the division by 26 cuts off: 359 / 26 = 13, then (13 + 1) / 2 =
    // 7. Height passes through unchanged, and zero metrics give zero units.
    for (const Case& c : cases) {
        BaseUnits units = BaseUnitsFromMetrics(c.advance, c.height);
        EXPECT_EQ(units.x, c.x) << c.advance;
        EXPECT_EQ(units.y, c.y) << c.height;
    }
}

TEST(DialogUnits, PositionsAndSizesAreConvertedApartAndRounded) {
    struct Case {
        int bx, by, x, y, cx, cy;
        // Right and bottom are the rounded position plus the rounded size, not the far edge
        // converted in one go.
        RECT pixels;
    } cases[] = {
        // The OK button with the system's 6 x 13 units for "MS Sans Serif" 8.
        {6, 13, 204, 65, 54, 14, {306, 106, 387, 129}},
        // 65 * 13 / 8 = 105.625 and 14 * 13 / 8 = 22.75: each rounds on its own.
        {6, 13, 187, 32, 79, 10, {281, 52, 400, 68}},
        // Halves round away from zero, as MulDiv does.
        {6, 12, 1, 1, 1, 1, {2, 2, 4, 4}},
        {7, 14, 289, 135, 0, 0, {506, 236, 506, 236}},
        {6, 13, -2, -4, 2, 4, {-3, -7, 0, 0}},
    };
    for (const Case& c : cases) {
        // Horizontal values are scaled by bx / 4, vertical ones by by / 8. In the second case left
        // is 280.5, so 281, and the width 118.5, so 119.
        RECT r = DialogUnitsToPixels({c.bx, c.by}, c.x, c.y, c.cx, c.cy);
        EXPECT_EQ(r.left, c.pixels.left) << c.x;
        EXPECT_EQ(r.top, c.pixels.top) << c.y;
        // Together they make 400, where converting 187 + 79 = 266 at once would give 399.
        EXPECT_EQ(r.right, c.pixels.right) << c.cx;
        // In the negative case top is -6.5, so -7, and the height 6.5, so 7: the bottom lands on
        // 0.
        EXPECT_EQ(r.bottom, c.pixels.bottom) << c.cy;
    }
}

} // namespace
