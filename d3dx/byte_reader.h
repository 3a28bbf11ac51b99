// Bounds-checked little-endian reads from a byte range, for the file readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteReader {
public:
    ByteReader(const void* data, size_t size)
        : begin(static_cast<const uint8_t*>(data)), size(size) {}

    // True when `count` more bytes are left to read.
    bool Has(size_t count) const { return count <= size - offset; }
    size_t Offset() const { return offset; }
    size_t Remaining() const { return size - offset; }
    const uint8_t* Here() const { return begin + offset; }

    // Each read fails (returns false, leaves the value alone) past the end.
    bool U8(uint8_t* value) { return Copy(value, 1); }
    bool U16(uint16_t* value) { return Copy(value, 2); }
    bool U32(uint32_t* value) { return Copy(value, 4); }
    bool I32(int32_t* value) { return Copy(value, 4); }
    bool F32(float* value) { return Copy(value, 4); }
    bool Skip(size_t count) {
        if (!Has(count))
            return false;
        offset += count;
        return true;
    }
    bool Seek(size_t position) {
        if (position > size)
            return false;
        offset = position;
        return true;
    }

private:
    // The readers assume a little-endian host, as both our targets are.
    bool Copy(void* value, size_t count) {
        if (!Has(count))
            return false;
        std::memcpy(value, begin + offset, count);
        offset += count;
        return true;
    }

    const uint8_t* begin;
    size_t size;
    size_t offset = 0;
};
