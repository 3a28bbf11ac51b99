// Resource lookup over the compiled resource script linked into the program
// (resources/linked_resources.cpp.in; its layout in resource_script.h).
#include <windows.h>

#include "platform/win32/resource_script.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The two ends of the linked script; absent (null) in programs that link none.
extern "C" __attribute__((weak)) const unsigned char halvane_linked_resources[];
extern "C" __attribute__((weak)) const unsigned char halvane_linked_resources_end[];

namespace {

// Parsed once: the script does not change while the program runs.
const std::vector<ResourceEntry>& LinkedResources() {
    static const std::vector<ResourceEntry> entries =
        halvane_linked_resources && halvane_linked_resources_end
            ? ParseResourceScript(halvane_linked_resources,
                                  size_t(halvane_linked_resources_end - halvane_linked_resources))
            : std::vector<ResourceEntry>();
    return entries;
}

// An identifier as FindResourceA takes it: MAKEINTRESOURCEA(n), "#n" or a name.
ResourceKey KeyFromArgument(LPCSTR text) {
    ResourceKey key;
    if (IS_INTRESOURCE(text)) {
        key.ordinal = WORD(reinterpret_cast<ULONG_PTR>(text));
        return key;
    }
    if (text[0] == '#') {
        key.ordinal = WORD(std::strtoul(text + 1, nullptr, 10));
        return key;
    }
    key.isOrdinal = false;
    for (const char* c = text; *c; ++c)
        key.name += char(std::toupper(static_cast<unsigned char>(*c)));
    return key;
}

} // namespace

HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type) {
    if (!name || !type)
        return nullptr;
    ResourceKey wantedName = KeyFromArgument(name), wantedType = KeyFromArgument(type);
    for (const ResourceEntry& entry : LinkedResources())
        if (entry.type == wantedType && entry.name == wantedName)
            return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&entry));
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (!resource)
        return nullptr;
    return const_cast<unsigned char*>(reinterpret_cast<const ResourceEntry*>(resource)->data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? reinterpret_cast<const ResourceEntry*>(resource)->size : 0;
}

LPVOID LockResource(HGLOBAL data) {
    return data;
}

BOOL FreeResource(HGLOBAL) {
    return FALSE;
}

BOOL EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA callback,
                        LONG_PTR parameter) {
    if (!type || !callback)
        return FALSE;
    const ResourceKey wantedType = KeyFromArgument(type);
    // A name held in several languages is named once, as FindResourceA finds
    // only its first.
    std::vector<const ResourceKey*> named;
    for (const ResourceEntry& entry : LinkedResources()) {
        if (!(entry.type == wantedType))
            continue;
        bool seen = false;
        for (const ResourceKey* key : named)
            seen = seen || *key == entry.name;
        if (seen)
            continue;
        named.push_back(&entry.name);
        LPSTR name = entry.name.isOrdinal ? MAKEINTRESOURCEA(entry.name.ordinal)
                                          : const_cast<LPSTR>(entry.name.name.c_str());
        if (!callback(module, type, name, parameter))
            return FALSE;
    }
    return named.empty() ? FALSE : TRUE;
}
