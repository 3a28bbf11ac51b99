// JPEG files: ReadJpeg on any bytes.
#include <cstddef>
#include <cstdint>

#include "d3dx/jpeg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Picture picture;
    std::string error;
    ReadJpeg(data, size, &picture, &error);
    return 0;
}
