// The compiled resource script the programs link: any bytes, every entry
// inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/win32/resource_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const ResourceEntry& entry : ParseResourceScript(data, size)) {
        if (entry.data < data || entry.data + entry.size > data + size)
            abort();
    }
    return 0;
}
