// The settings store: decimal values below the per-user registry key
// "Software\Tellwright\Halvane", shared by both programs.
//
// Every value is REG_SZ text holding a number written with "%d". A value that
// is missing, too long for its buffer or not a number gives the caller's
// default; nothing is cached, so each read sees the registry as it is now.
#pragma once

#include <windows.h>

// Reads a value into `buffer` (at most `capacity` bytes, always terminated).
// False when the key or value is missing, or the value does not fit.
bool ReadRegistryValue(HKEY root, const char* keyPath, const char* valueName, char* buffer,
                       DWORD capacity);

// Stores `text` as REG_SZ with its terminating zero, creating the key path when
// it is missing. True when the value was stored.
bool WriteRegistryValue(HKEY root, const char* keyPath, const char* valueName, const char* text);

// ReadRegistryValue below the product key of HKEY_CURRENT_USER.
bool ReadSetting(const char* subkey, const char* valueName, char* buffer, DWORD capacity);

// WriteRegistryValue below the product key of HKEY_CURRENT_USER.
bool WriteSetting(const char* subkey, const char* valueName, const char* text);

// The stored decimal number, or `defaultValue` when it cannot be read.
int ReadSettingInt(const char* subkey, const char* valueName, int defaultValue);

// Stores the integer as decimal text; a failure is not reported here (see
// SettingWriteFailure).
void WriteSettingInt(const char* subkey, const char* valueName, int value);

// After WriteRegistryValue, WriteSetting or WriteSettingInt: false when the
// value was stored; true when it was not, with where and why in `text` (at
// most `capacity` bytes, always terminated), as the system words it:
//   HKEY_CURRENT_USER\Software\Tellwright\Halvane\Settings: Access is denied.
// The reason is taken when the write fails, so it stays until the next write.
bool SettingWriteFailure(char* text, DWORD capacity);
