#include "shell/settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kProductKey[] = "Software\\Tellwright\\Halvane";

// "Software\Tellwright\Halvane\<subkey>"; false when it does not fit.
bool SettingsKeyPath(const char* subkey, char (&path)[260]) {
    int length = snprintf(path, sizeof path, "%s\\%s", kProductKey, subkey);
    return length > 0 && length < static_cast<int>(sizeof path);
}

// Where and why the last write failed; empty after one that stored its value.
char lastWriteFailure[600];

// Keeps the system's text for `status`, with the key it concerns.
void NoteWriteFailure(HKEY root, const char* keyPath, LONG status) {
    char reason[512];
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(status), 0, reason, sizeof reason, nullptr);
    while (length > 0 && (reason[length - 1] == '\r' || reason[length - 1] == '\n'))
        reason[--length] = '\0';
    if (length == 0)
        snprintf(reason, sizeof reason, "Error %ld.", static_cast<long>(status));
    snprintf(lastWriteFailure, sizeof lastWriteFailure, "%s\\%s: %s",
             root == HKEY_CURRENT_USER ? "HKEY_CURRENT_USER" : "(registry)", keyPath ? keyPath : "",
             reason);
}

} // namespace

bool ReadRegistryValue(HKEY root, const char* keyPath, const char* valueName, char* buffer,
                       DWORD capacity) {
    if (!root || !buffer || capacity == 0)
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    bool found =
        RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    // A value that does not fit with a terminating zero counts as missing:
    // cutting it could turn "12345" into a different number.
    if (found && size > capacity)
        found = false;
    if (found) {
        size = capacity;
        found = RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                                 &size) == ERROR_SUCCESS;
    }
    if (found) {
        // Text stored without its zero still reads as text; a full buffer with
        // no zero in it has no room for one and is treated as too long.
        if (size == 0 || buffer[size - 1] != '\0') {
            if (size < capacity)
                buffer[size] = '\0';
            else
                found = false;
        }
    }
    RegCloseKey(key);
    return found;
}

bool WriteRegistryValue(HKEY root, const char* keyPath, const char* valueName, const char* text) {
    lastWriteFailure[0] = '\0';
    if (!root || !text) {
        NoteWriteFailure(root, keyPath, ERROR_INVALID_PARAMETER);
        return false;
    }
    HKEY key = nullptr;
    char noClass[] = "";
    LONG status = RegCreateKeyExA(root, keyPath, 0, noClass, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        NoteWriteFailure(root, keyPath, status);
        return false;
    }
    status = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                            static_cast<DWORD>(strlen(text) + 1));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        NoteWriteFailure(root, keyPath, status);
    return status == ERROR_SUCCESS;
}

bool ReadSetting(const char* subkey, const char* valueName, char* buffer, DWORD capacity) {
    char path[260];
    if (!SettingsKeyPath(subkey, path))
        return false;
    return ReadRegistryValue(HKEY_CURRENT_USER, path, valueName, buffer, capacity);
}

bool WriteSetting(const char* subkey, const char* valueName, const char* text) {
    char path[260];
    if (!SettingsKeyPath(subkey, path)) {
        NoteWriteFailure(HKEY_CURRENT_USER, kProductKey, ERROR_BAD_PATHNAME);
        return false;
    }
    return WriteRegistryValue(HKEY_CURRENT_USER, path, valueName, text);
}

int ReadSettingInt(const char* subkey, const char* valueName, int defaultValue) {
    char text[64];
    if (!ReadSetting(subkey, valueName, text, sizeof text))
        return defaultValue;
    // What "%d" accepts (blanks, a sign, digits), but a text that does not start
    // with a number, or one too large for an int, gives the default.
    errno = 0;
    char* end = nullptr;
    long number = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return defaultValue;
    return static_cast<int>(number);
}

void WriteSettingInt(const char* subkey, const char* valueName, int value) {
    char text[64];
    snprintf(text, sizeof text, "%d", value);
    WriteSetting(subkey, valueName, text);
}

bool SettingWriteFailure(char* text, DWORD capacity) {
    if (text && capacity > 0)
        snprintf(text, capacity, "%s", lastWriteFailure);
    return lastWriteFailure[0] != '\0';
}
