// Resource lookup over the compiled resource script linked into the program
// (resources/linked_resources.cpp.in). The script is in the .res layout: a
// sequence of entries, each a header (data size, header size, type, name,
// data version, flags, language, version, characteristics) and its data, both
// padded to four bytes. Types and names are 16-bit ordinals or UTF-16 names.
#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The two ends of the linked script; absent (null) in programs that link none.
extern "C" __attribute__((weak)) const unsigned char halvane_linked_resources[];
extern "C" __attribute__((weak)) const unsigned char halvane_linked_resources_end[];

namespace {

// A type or a name: an ordinal, or an upper-case name.
struct ResourceKey {
    bool isOrdinal = true;
    WORD ordinal = 0;
    std::string name;

    bool operator==(const ResourceKey& other) const {
        return isOrdinal == other.isOrdinal &&
               (isOrdinal ? ordinal == other.ordinal : name == other.name);
    }
};

struct ResourceEntry {
    ResourceKey type;
    ResourceKey name;
    const unsigned char* data;
    DWORD size;
};

DWORD ReadDword(const unsigned char* p) {
    DWORD value;
    std::memcpy(&value, p, 4);
    return value;
}

WORD ReadWord(const unsigned char* p) {
    WORD value;
    std::memcpy(&value, p, 2);
    return value;
}

// Reads a type or name field at *offset inside a header ending at `end`.
bool ReadKey(const unsigned char* base, size_t end, size_t* offset, ResourceKey* key) {
    if (*offset + 2 > end)
        return false;
    if (ReadWord(base + *offset) == 0xFFFF) {
        if (*offset + 4 > end)
            return false;
        key->isOrdinal = true;
        key->ordinal = ReadWord(base + *offset + 2);
        *offset += 4;
        return true;
    }
    key->isOrdinal = false;
    key->name.clear();
    for (;;) {
        if (*offset + 2 > end)
            return false;
        WORD c = ReadWord(base + *offset);
        *offset += 2;
        if (c == 0)
            return true;
        key->name += c < 128 ? char(std::toupper(c)) : '?';
    }
}

// Parses the linked script once; a malformed tail ends the list.
std::vector<ResourceEntry> ParseLinkedResources() {
    std::vector<ResourceEntry> entries;
    if (!halvane_linked_resources || !halvane_linked_resources_end)
        return entries;
    const unsigned char* base = halvane_linked_resources;
    size_t total = size_t(halvane_linked_resources_end - halvane_linked_resources);
    size_t offset = 0;
    while (offset + 8 <= total) {
        DWORD dataSize = ReadDword(base + offset);
        DWORD headerSize = ReadDword(base + offset + 4);
        if (headerSize < 16 || headerSize > total - offset ||
            dataSize > total - offset - headerSize)
            break;
        size_t headerEnd = offset + headerSize;
        size_t field = offset + 8;
        ResourceEntry entry;
        if (!ReadKey(base, headerEnd, &field, &entry.type) ||
            !ReadKey(base, headerEnd, &field, &entry.name))
            break;
        entry.data = base + headerEnd;
        entry.size = dataSize;
        // The script opens with an empty entry (type 0) that only marks the format.
        if (!(entry.type.isOrdinal && entry.type.ordinal == 0))
            entries.push_back(entry);
        offset = (headerEnd + dataSize + 3) & ~size_t(3);
    }
    return entries;
}

const std::vector<ResourceEntry>& LinkedResources() {
    static const std::vector<ResourceEntry> entries = ParseLinkedResources();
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
