// A test fixture that gives each test an account without Halvane's registry
// keys, and puts back what was there before when the test ends.
//
// It works through the Win32 registry calls alone, so the same tests run on
// Windows (under Wine, against the real registry) and on Linux (where ctest
// points the layer at a registry file of the build tree).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class RegistrySandbox : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores raw bytes with the given type below the product key's subkey.
    static void StoreRaw(const char* subkey, const char* name, DWORD type, const void* data,
                         DWORD size);
    // Whether the key path exists below HKEY_CURRENT_USER.
    static bool KeyExists(const char* keyPath);
    // Removes the Settings key and, when they are then empty, the keys above it.
    static void RemoveProductKeys();

private:
    struct SavedValue {
        std::string name;
        DWORD type;
        std::vector<BYTE> data;
    };
    std::vector<SavedValue> saved;
};
