// Texture building: DecodePictureFile (JPEG, DDS or BMP by their first bytes)
// then BuildTextureImage with a request taken from the input's last four
// bytes (format, size, levels, filter and colour key), as the scene asks.
#include <cstddef>
#include <cstdint>

#include "d3dx/texture_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const uint8_t* knobs = data + size - 4;
    size -= 4;
    Picture picture;
    std::string error;
    if (!DecodePictureFile(data, size, &picture, nullptr, &error))
        return 0;
    static const D3DFORMAT formats[] = {D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,
                                        D3DFMT_DXT5, D3DFMT_R8G8B8};
    static const DWORD filters[] = {D3DX_DEFAULT,       D3DX_FILTER_NONE,     D3DX_FILTER_POINT,
                                    D3DX_FILTER_LINEAR, D3DX_FILTER_TRIANGLE, D3DX_FILTER_BOX};
    TextureRequest request;
    request.format = formats[knobs[0] % 5];
    // 0: the file's own size, else a power of two up to 512 (bounds the work).
    request.width = knobs[1] & 0x0F ? 1u << ((knobs[1] & 0x0F) % 10) : D3DX_DEFAULT;
    request.height = knobs[1] >> 4 ? 1u << ((knobs[1] >> 4) % 10) : D3DX_DEFAULT;
    request.levels = knobs[2] & 0x0F ? knobs[2] & 0x0F : D3DX_DEFAULT;
    request.filter = filters[(knobs[2] >> 4) % 6];
    request.mipFilter = filters[knobs[3] % 6];
    request.colourKey = knobs[3] & 0x80 ? 0xFF000000u : 0;
    request.maxWidth = 2048;
    request.maxHeight = 2048;
    TextureImage image;
    BuildTextureImage(picture, request, &image, &error);
    return 0;
}
