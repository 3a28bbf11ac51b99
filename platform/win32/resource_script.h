// The compiled resource script in the .res layout, as linked into the
// programs: a sequence of entries, each a header (data size, header size,
// type, name, data version, flags, language, version, characteristics) and
// its data, both padded to four bytes. Types and names are 16-bit ordinals or
// UTF-16 names.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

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

// One resource; `data` points into the script.
struct ResourceEntry {
    ResourceKey type;
    ResourceKey name;
    const unsigned char* data;
    DWORD size;
};

// The entries of the `size` bytes at `script`, in order, without the empty
// entry that opens the format; a malformed tail ends the list. Never reads
// outside the script.
std::vector<ResourceEntry> ParseResourceScript(const unsigned char* script, size_t size);
