/*
 * Moves three named settings values into memory before each test, deletes the product's keys, and
 * writes the values back once the test is over. Values are saved with their raw type and bytes, so
 * restoring needs no knowledge of what they mean. Saving has to come before the deletion, and
 * TearDown deletes again first so that nothing a test stored survives beside the restored values.
 */
#include "tests/settings/registry_sandbox.h"

namespace {

const char kSettingsKey[] = "Software\\Tellwright\\Halvane\\Settings";
const char* const kSettingNames[] = {"ExitOnMouse", "UseFSAA", "MonitorType"};

} // namespace

void RegistrySandbox::SetUp() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        for (const char* name : kSettingNames) {
            DWORD type = 0, size = 0;
            // The first query passes no buffer and only yields the size, which then sets the
            // length of the vector for the second.
            if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
                continue;
            SavedValue value{name, type, std::vector<BYTE>(size)};
            if (RegQueryValueExA(key, name, nullptr, &type, value.data.data(), &size) ==
                ERROR_SUCCESS)
                saved.push_back(value);
        }
        RegCloseKey(key);
    }
    RemoveProductKeys();
    // The key is still there only if its deletion failed, for instance because it has other sub
    // keys. The fatal failure skips the test body, but GoogleTest still runs TearDown, so the
    // saved values return.
    ASSERT_FALSE(KeyExists("Software\\Tellwright")) << "another program's keys are in the way";
}

void RegistrySandbox::TearDown() {
    RemoveProductKeys();
    // StoreRaw recreates the key path, so with nothing saved no key is made.
    for (const SavedValue& value : saved)
        StoreRaw("Settings", value.name.c_str(), value.type, value.data.data(),
                 static_cast<DWORD>(value.data.size()));
}

void RegistrySandbox::StoreRaw(const char* subkey, const char* name, DWORD type, const void* data,
                               DWORD size) {
    std::string path = std::string("Software\\Tellwright\\Halvane\\") + subkey;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

bool RegistrySandbox::KeyExists(const char* keyPath) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void RegistrySandbox::RemoveProductKeys() {
    // RegDeleteKeyA refuses keys that still have sub keys, so nobody else's go.
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tellwright\\Halvane");
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tellwright");
}
