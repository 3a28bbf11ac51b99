// A program that links no resources finds none, whatever it asks for, and
// the loading calls pass the absence through instead of failing hard.
#include <windows.h>

#include <gtest/gtest.h>

TEST(ResourcesAbsent, NothingIsFoundAndNullPassesThrough) {
    const LPCSTR types[] = {RT_RCDATA, RT_BITMAP, RT_DIALOG, RT_GROUP_ICON, RT_ICON, RT_MANIFEST};
    for (LPCSTR type : types)
        for (int id : {1, 101, 110, 410, 501})
            EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(id), type), nullptr);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}
