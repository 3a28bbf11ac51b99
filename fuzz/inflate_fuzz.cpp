// Raw deflate: InflateRaw on any bytes, after a dictionary of the first
// byte's count of bytes (as the .X reader chains its blocks). The output limit
// is what deflate can make of the input at most (1032 bytes a byte), as the
// inflater fills its whole output buffer first.
#include <cstddef>
#include <cstdint>

#include "d3dx/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    std::vector<uint8_t> out(data[0], 'd');
    std::string error;
    size_t limit = out.size() + 1032 * size;
    InflateRaw(data + 1, size - 1, &out, data[0] & 1 ? 0 : out.size(), limit, &error);
    return 0;
}
