// Bare DIBs, as bitmap resources hold them: ReadDib and the layer's
// DecodePackedDib (what LoadImageA draws from) on any bytes.
#include <cstddef>
#include <cstdint>

#include "d3dx/bmp_file.h"
#include "platform/win32/gdi_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Picture picture;
    std::string error;
    ReadDib(data, size, &picture, &error);
    win32::Bitmap bitmap;
    win32::DecodePackedDib(data, size, &bitmap);
    return 0;
}
