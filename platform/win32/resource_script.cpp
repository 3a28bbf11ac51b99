/*
 * Walks the linked script from front to back and turns each header into an entry that points at
 * its data in place, copying nothing. Each size is checked against the bytes left before it is
 * used. The first header that does not fit ends the walk, and the entries found before it are
 * kept.
 */
#include "platform/win32/resource_script.h"

#include <cctype>
#include <cstring>

namespace {

// Copied bytewise, so p needs no alignment.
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

} // namespace

std::vector<ResourceEntry> ParseResourceScript(const unsigned char* base, size_t total) {
    std::vector<ResourceEntry> entries;
    if (!base)
        return entries;
    size_t offset = 0;
    while (offset + 8 <= total) {
        DWORD dataSize = ReadDword(base + offset);
        DWORD headerSize = ReadDword(base + offset + 4);
        // Subtracting from what is left cannot wrap, because the loop condition keeps offset below
        // total and headerSize is checked before dataSize is.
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
        // The next header starts on a multiple of four counted from the script's start: headerEnd
        // 32 with 5 data bytes gives 40 & ~3 = 40.
        offset = (headerEnd + dataSize + 3) & ~size_t(3);
    }
    return entries;
}
