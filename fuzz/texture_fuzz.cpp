// Texture building: DecodePictureFile (JPEG, DDS or BMP by their first bytes)
// then BuildTextureImage with a request taken from the input's last four
// bytes (format, size, levels, filter and colour key), as the scene asks.
//
// Sizes are kept small so that the harness runs thousands of inputs a second:
// the reading code sees every input whole, but a picture larger than
// kMaxSide on a side is cut to its top-left corner (its own lower levels
// dropped) before it is built, requests go up to 64 pixels, and the device
// allows 32, so scaling to the device's limit is still reached. The building
// code does the same per pixel at any size; only the time grows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "d3dx/texture_image.h"

namespace {

constexpr int kMaxSide = 32;

// Keeps the top-left kMaxSide x kMaxSide of the top level (whole 4 x 4 blocks
// of a DXT5 picture, as kMaxSide is a multiple of 4).
void CutToCorner(Picture& picture) {
    if (picture.levels.empty())
        return;
    PictureLevel& top = picture.levels[0];
    if (top.width <= kMaxSide && top.height <= kMaxSide)
        return;
    const int width = std::min(top.width, kMaxSide);
    const int height = std::min(top.height, kMaxSide);
    const bool blocks = picture.format == PictureFormat::Dxt5;
    const size_t oldRow = PictureRowBytes(picture.format, top.width);
    const size_t newRow = PictureRowBytes(picture.format, width);
    const size_t rows = blocks ? size_t((height + 3) / 4) : size_t(height);
    if (top.bytes.size() < oldRow * rows)
        return; // a reader's level that does not hold its rows is the builder's to refuse
    std::vector<uint8_t> cut(newRow * rows);
    for (size_t row = 0; row < rows; ++row)
        std::memcpy(cut.data() + row * newRow, top.bytes.data() + row * oldRow, newRow);
    top.bytes = std::move(cut);
    top.width = width;
    top.height = height;
    picture.width = width;
    picture.height = height;
    picture.levels.resize(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const uint8_t* knobs = data + size - 4;
    size -= 4;
    Picture picture;
    std::string error;
    if (!DecodePictureFile(data, size, &picture, nullptr, &error))
        return 0;
    CutToCorner(picture);
    static const D3DFORMAT formats[] = {D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,
                                        D3DFMT_DXT5, D3DFMT_R8G8B8};
    static const DWORD filters[] = {D3DX_DEFAULT,       D3DX_FILTER_NONE,     D3DX_FILTER_POINT,
                                    D3DX_FILTER_LINEAR, D3DX_FILTER_TRIANGLE, D3DX_FILTER_BOX};
    TextureRequest request;
    request.format = formats[knobs[0] % 5];
    // 0: the picture's own size, else a power of two up to 64 (bounds the work).
    request.width = knobs[1] & 0x0F ? 1u << ((knobs[1] & 0x0F) % 7) : D3DX_DEFAULT;
    request.height = knobs[1] >> 4 ? 1u << ((knobs[1] >> 4) % 7) : D3DX_DEFAULT;
    request.levels = knobs[2] & 0x0F ? knobs[2] & 0x0F : D3DX_DEFAULT;
    request.filter = filters[(knobs[2] >> 4) % 6];
    request.mipFilter = filters[knobs[3] % 6];
    request.colourKey = knobs[3] & 0x80 ? 0xFF000000u : 0;
    request.maxWidth = kMaxSide;
    request.maxHeight = kMaxSide;
    TextureImage image;
    BuildTextureImage(picture, request, &image, &error);
    return 0;
}
