// The registry calls the settings store relies on, with the meaning they have
// on Windows. The same cases run against the real registry (Windows build,
// under Wine) and against the Linux layer, so the two cannot drift apart.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const char kTestKey[] = "Software\\HalvaneLayerTest";

class RegistryCalls : public ::testing::Test {
protected:
    // Cleans first as well, because a run that was cut short may have left keys behind, and the
    // create test depends on starting without "Inner".
    void SetUp() override {
        Clean();
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(key);
        Clean();
    }
    // Goes from the deepest key upwards, since a key with sub keys cannot be deleted. Results are
    // ignored because most tests never create the inner keys.
    static void Clean() {
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\HalvaneLayerTest\\Inner\\Deepest");
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\HalvaneLayerTest\\Inner");
        RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
    }
    // The stored length counts the terminating zero, so "hello" takes 6 bytes.
    void SetText(const char* name, const char* text) {
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                 static_cast<DWORD>(strlen(text) + 1)),
                  ERROR_SUCCESS);
    }

    HKEY key = nullptr;
};

TEST_F(RegistryCalls, SizeQueryThenDataAndMoreDataWhenTooSmall) {
    SetText("Value", "hello");
    DWORD type = 0, size = 0;
    // With a null data pointer the call succeeds and reports only type and size, which lets a
    // caller allocate before reading.
    ASSERT_EQ(RegQueryValueExA(key, "Value", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(size, 6u);

    BYTE small[3] = {'#', '#', '#'};
    // The size argument works both ways: it goes in as the buffer's capacity, here 3, and comes
    // back as the value's full size, 6, even though the call fails.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Value", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u) << "the size needed";

    char exact[6];
    // A buffer of exactly the stored size must be enough, with no spare byte demanded.
    size = sizeof exact;
    ASSERT_EQ(
        RegQueryValueExA(key, "Value", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_STREQ(exact, "hello");
}

// A missing value in an existing key and a missing key give the same error code, so a caller can
// treat both as "not set".
TEST_F(RegistryCalls, MissingValuesAndKeysAreNotFound) {
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Nothing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    HKEY missing = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\HalvaneLayerTest\\Absent", 0, KEY_READ,
                            &missing),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryCalls, NamesIgnoreCase) {
    SetText("MixedCase", "1");
    HKEY again = nullptr;
    // Opens the same key through a second handle with its path in another case, so key names and
    // value names are both covered.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\halvanelayertest", 0, KEY_READ, &again),
              ERROR_SUCCESS);
    char text[4];
    DWORD size = sizeof text;
    EXPECT_EQ(RegQueryValueExA(again, "mixedCASE", nullptr, nullptr, reinterpret_cast<BYTE*>(text),
                               &size),
              ERROR_SUCCESS);
    RegCloseKey(again);
    // Setting under another case replaces the value rather than adding one.
    SetText("MIXEDCASE", "2");
    // The earlier query overwrote size with the 2 bytes it read, so the capacity has to be set
    // again.
    size = sizeof text;
    ASSERT_EQ(
        RegQueryValueExA(key, "MixedCase", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
        ERROR_SUCCESS);
    EXPECT_STREQ(text, "2");
}

TEST_F(RegistryCalls, CreateReportsNewOrExistingAndMakesEveryLevel) {
    HKEY inner = nullptr;
    DWORD disposition = 0;
    // One call creates both "Inner" and "Deepest". The disposition tells whether the last key of
    // the path is new, so the same call repeated below reports an existing key.
    ASSERT_EQ(RegCreateKeyExA(key, "Inner\\Deepest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &inner,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(inner);
    ASSERT_EQ(RegCreateKeyExA(key, "Inner\\Deepest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &inner,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(inner);
    // Opening the middle level by itself shows that it became a real key and not just part of a
    // longer path.
    ASSERT_EQ(RegOpenKeyExA(key, "Inner", 0, KEY_READ, &inner), ERROR_SUCCESS);
    RegCloseKey(inner);

    // A key with sub keys is not deleted; once they are gone, it is.
    EXPECT_NE(RegDeleteKeyA(key, "Inner"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(key, "Inner\\Deepest"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(key, "Inner"), ERROR_SUCCESS);
    EXPECT_NE(RegOpenKeyExA(key, "Inner", 0, KEY_READ, &inner), ERROR_SUCCESS);
}

TEST_F(RegistryCalls, ReadOnlyKeyRefusesWrites) {
    HKEY readOnly = nullptr;
    // Access belongs to the handle, not the key: the fixture's own handle to this same key was
    // opened with full access, yet a write through this one must be refused.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    const BYTE one[] = "1";
    EXPECT_EQ(RegSetValueExA(readOnly, "Value", 0, REG_SZ, one, 2), ERROR_ACCESS_DENIED);
    RegCloseKey(readOnly);
}

TEST_F(RegistryCalls, OtherTypesKeepTheirBytesAndType) {
    const DWORD number = 0x2A;
    // Holds a zero, a byte above 0x7F, a quote and a line break, which a store that keeps its data
    // as text could easily cut short or change.
    const BYTE blob[] = {0, 1, 0xFF, '"', '\n'};
    ASSERT_EQ(RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                             sizeof number),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    // A null name addresses the key's default value. The 5 bytes are the four letters and the
    // terminating zero.
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("dflt"), 5),
              ERROR_SUCCESS);

    DWORD type = 0, read = 0, size = sizeof read;
    ASSERT_EQ(
        RegQueryValueExA(key, "Number", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(read, number);
    BYTE readBlob[8] = {};
    // The capacity passed in is 8, and the call must bring it down to the blob's 5 bytes. The size
    // is asserted before the bytes are compared, so a short read is reported as such.
    size = sizeof readBlob;
    ASSERT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, readBlob, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    ASSERT_EQ(size, sizeof blob);
    EXPECT_EQ(memcmp(readBlob, blob, sizeof blob), 0);
    char text[8] = {};
    size = sizeof text;
    ASSERT_EQ(RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, "dflt");
}

TEST_F(RegistryCalls, DeletedValueIsGone) {
    SetText("Value", "x");
    EXPECT_EQ(RegDeleteValueA(key, "Value"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Value", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    // Deleting a second time reports that the value is missing rather than succeeding quietly.
    EXPECT_EQ(RegDeleteValueA(key, "Value"), ERROR_FILE_NOT_FOUND);
}

} // namespace
