// Win32 registry functions of the Linux layer.
//
// Only HKEY_CURRENT_USER exists. Its keys and values live in one text file per
// user, $XDG_CONFIG_HOME/halvane/registry (by default ~/.config), or the file
// named by HALVANE_REGISTRY_FILE; platform/README.md describes the format.
// Every call reads the file afresh; every change rewrites it atomically under
// a file lock, so programs running at the same time see each other's values.
// Key and value names compare without regard to case, as on Windows.
#pragma once

#include "win32/base.h"
#include "win32/process.h"

typedef DWORD REGSAM;
typedef LONG LSTATUS;

#define HKEY_CURRENT_USER ((HKEY)(LONG_PTR)(LONG)0x80000001)

// Access rights.
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

// Value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

// Key options and what RegCreateKeyExA did.
#define REG_OPTION_NON_VOLATILE 0x0
#define REG_OPTION_VOLATILE 0x1
#define REG_CREATED_NEW_KEY 0x1
#define REG_OPENED_EXISTING_KEY 0x2

// Result codes the registry calls give beside the basic ones.
#define ERROR_BAD_PATHNAME 161L
#define ERROR_KEY_DELETED 1018L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L

// Opens an existing key below an open key. ERROR_FILE_NOT_FOUND when it does
// not exist. A null or empty sub key opens the key itself again.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);

// Creates the key and every missing key above it, or opens it when it exists
// (disposition REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY). Class,
// options and security are accepted and not stored.
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                        REGSAM access, const SECURITY_ATTRIBUTES* security, PHKEY result,
                        LPDWORD disposition);

// Reads a value (a null or empty name is the key's default value). Without a
// data buffer it gives the size in bytes; with a buffer too small it gives
// ERROR_MORE_DATA and the size needed, and leaves the buffer alone.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize);

// Stores a value of any type as the given bytes (REG_SZ text counts its
// terminating zero in the size).
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD dataSize);

// Removes a value.
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);

// Removes a key with its values; a key that still has sub keys is refused with
// ERROR_ACCESS_DENIED, as on Windows.
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);

// Releases a key handle.
LSTATUS RegCloseKey(HKEY key);
