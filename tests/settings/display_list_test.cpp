// The display list on the desktop the test runs on (Windows under Wine, or the
// Linux layer on the X display of $DISPLAY). The display cases with made-up
// desktops are in tests/platform, where the Linux layer can be given them.
#include <cstring>

#include <gtest/gtest.h>

#include "shell/display_list.h"

namespace {

TEST(DisplayList, DesktopMonitorGivesThePrimaryRectangle) {
    DISPLAY_DEVICEA device = {};
    device.cb = sizeof device;
    if (!EnumDisplayDevicesA(nullptr, 0, &device, 0))
        GTEST_SKIP() << "no display to list";

    DisplayInfo displays[kMaxDisplays];
    memset(displays, 0x5A, sizeof displays);
    DWORD count = 99;
    ListDisplays(displays, count);
    ASSERT_GE(count, 1u);
    ASSERT_LE(count, kMaxDisplays);
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    bool primaryFound = false;
    for (DWORD i = 0; i < count; ++i) {
        const DisplayInfo& entry = displays[i];
        EXPECT_EQ(entry.window, nullptr) << i;
        if (!entry.monitor)
            continue;
        EXPECT_GT(entry.rect.right, entry.rect.left) << i;
        EXPECT_GT(entry.rect.bottom, entry.rect.top) << i;
        primaryFound = primaryFound ||
                       (entry.rect.left == screen.left && entry.rect.top == 0 &&
                        entry.rect.right == screen.right && entry.rect.bottom == screen.bottom);
    }
    EXPECT_TRUE(primaryFound) << "no entry covers (0, 0, " << screen.right << ", " << screen.bottom
                              << ")";
}

} // namespace
