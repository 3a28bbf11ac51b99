// BMP files: ReadBmpFile on any bytes.
#include <cstddef>
#include <cstdint>

#include "d3dx/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Picture picture;
    std::string error;
    ReadBmpFile(data, size, &picture, &error);
    return 0;
}
