// Win32 resource functions of the Linux layer: resources linked into the
// executable, found by type and identifier.
//
// The resources of a program are its compiled resource script, linked in whole
// (see resources/CMakeLists.txt). Every module handle, and none, means the
// running executable. The language is not asked for: the first resource of the
// type and identifier wins.
#pragma once

#include "win32/base.h"

// Standard resource types.
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)
#define RT_MANIFEST MAKEINTRESOURCEA(24)

// Finds a resource by identifier and type (each an integer made with
// MAKEINTRESOURCEA, or a name, or "#123"). Null when the program has none.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);

// The handle of a found resource's data; null for a null resource.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);

// The size in bytes of a found resource; 0 for a null resource.
DWORD SizeofResource(HMODULE module, HRSRC resource);

// The first byte of a loaded resource's data (read-only, lives as long as the
// process).
LPVOID LockResource(HGLOBAL data);

// Nothing to free for linked resources; returns FALSE as the system does.
BOOL FreeResource(HGLOBAL data);

// Called by EnumResourceNamesA with each name: an ordinal as MAKEINTRESOURCEA
// makes it, or an upper-case name. FALSE stops the enumeration.
typedef BOOL(CALLBACK* ENUMRESNAMEPROCA)(HMODULE module, LPCSTR type, LPSTR name,
                                         LONG_PTR parameter);

// Calls `callback` once for each name of a resource of `type`, in the order
// of the script. FALSE when the program has none of that type or the
// callback stopped the enumeration.
BOOL EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA callback, LONG_PTR parameter);
