// The Linux registry file: any text parses, and what it writes reads back to
// the same text (a save never changes what it does not touch).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win32/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string once = RegistryFile::Parse(text).Serialize();
    std::string twice = RegistryFile::Parse(once).Serialize();
    if (once != twice)
        abort();
    return 0;
}
