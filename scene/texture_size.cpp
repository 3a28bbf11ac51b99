// Texture sizing rules of the sky and the planet. A reduced texture keeps the
// height of 2048: it becomes square rather than half as tall.
#include "scene/texture_size.h"

#include <cstring>

namespace {

constexpr UINT kFullWidth = 4096;
constexpr UINT kReducedWidth = 2048;
constexpr UINT kHeight = 2048;
constexpr UINT kPlanetMinFreeMemory = 0x6400000; // 100 MiB

} // namespace

TextureSize SkyTextureSize(IDirect3DDevice9* device) {
    TextureSize size{kFullWidth, kHeight};
    D3DCAPS9 caps;
    std::memset(&caps, 0, sizeof(caps));
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth < kFullWidth)
        size.width = kReducedWidth;
    return size;
}

TextureSize PlanetTextureSize(IDirect3DDevice9* device) {
    TextureSize size{kFullWidth, kHeight};
    D3DCAPS9 caps;
    std::memset(&caps, 0, sizeof(caps));
    if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
        if (caps.MaxTextureWidth < kFullWidth)
            size.width = kReducedWidth;
        if (device->GetAvailableTextureMem() < kPlanetMinFreeMemory && size.width > kReducedWidth)
            size.width = kReducedWidth;
    }
    return size;
}

void SetAutoGenFilter(IDirect3DTexture9* texture, D3DTEXTUREFILTERTYPE filter) {
    D3DSURFACE_DESC desc;
    if (texture && SUCCEEDED(texture->GetLevelDesc(0, &desc)) &&
        (desc.Usage & D3DUSAGE_AUTOGENMIPMAP))
        texture->SetAutoGenFilterType(filter);
}
