// D3DXCreateTextureFromResourceExA: decode, make the levels, fill a texture.
#include "d3dx/texture_loader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "d3dx/parallel.h"
#include "d3dx/resource_prefetch.h"
#include "d3dx/results.h"
#include "d3dx/texture_image.h"

namespace {

// Copies the levels into a lockable texture, freeing each once it is copied.
HRESULT FillTexture(LPDIRECT3DTEXTURE9 texture, TextureImage& image, UINT levels) {
    for (UINT i = 0; i < levels; ++i) {
        UINT w = image.width >> i ? image.width >> i : 1;
        UINT h = image.height >> i ? image.height >> i : 1;
        size_t rowBytes = TextureRowBytes(image.format, w);
        UINT rows = TextureRowCount(image.format, h);
        D3DLOCKED_RECT locked;
        HRESULT hr = texture->LockRect(i, &locked, nullptr, 0);
        if (FAILED(hr))
            return hr;
        const uint8_t* from = image.levels[i].data();
        uint8_t* to = static_cast<uint8_t*>(locked.pBits);
        // A new texture's pages are first touched here: on several threads
        // the system makes them ready side by side. Bands of at least 1 MiB.
        const size_t pitch = size_t(locked.Pitch);
        const int rowsPerBand =
            int(std::max<size_t>(1, (size_t(1) << 20) / std::max<size_t>(pitch, 1)));
        ForEachBand(int(rows), rowsPerBand, [&](int begin, int end) {
            for (int row = begin; row < end; ++row)
                std::memcpy(to + size_t(row) * pitch, from + size_t(row) * rowBytes, rowBytes);
        });
        texture->UnlockRect(i);
        std::vector<uint8_t>().swap(image.levels[i]);
    }
    return D3D_OK;
}

// Temporaries of at least this many bytes are handed back to the system at once.
constexpr size_t kLargeTemporaries = 4 << 20;

} // namespace

HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID srcData,
                                            UINT srcDataSize, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                            D3DCOLOR colourKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY*, LPDIRECT3DTEXTURE9* texture) {
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!device || !srcData || srcDataSize == 0)
        return D3DERR_INVALIDCALL;

    Picture picture;
    D3DXIMAGE_INFO info;
    std::string error;
    bool decoded = false;
    if (!TakePrefetchedPicture(srcData, srcDataSize, &picture, &info, &error, &decoded))
        decoded = DecodePictureFile(srcData, srcDataSize, &picture, &info, &error);
    if (!decoded)
        return D3DXERR_INVALIDDATA;
    TextureRequest request;
    request.width = width;
    request.height = height;
    request.levels = mipLevels;
    request.format = format;
    request.filter = filter;
    request.mipFilter = mipFilter;
    request.colourKey = colourKey;
    D3DCAPS9 caps;
    std::memset(&caps, 0, sizeof caps);
    if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
        request.maxWidth = caps.MaxTextureWidth;
        request.maxHeight = caps.MaxTextureHeight;
    }
    TextureImage image;
    if (!BuildTextureImage(std::move(picture), request, &image, &error))
        return D3DERR_INVALIDCALL;
    size_t temporaries = 0;
    for (const std::vector<uint8_t>& level : image.levels)
        temporaries += level.size();

    UINT levels = UINT(image.levels.size());
    bool autoGenerate = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
    LPDIRECT3DTEXTURE9 result = nullptr;
    HRESULT hr = device->CreateTexture(image.width, image.height, autoGenerate ? 0 : levels, usage,
                                       image.format, pool, &result, nullptr);
    if (FAILED(hr))
        return hr;
    // The device may make fewer levels than asked; with automatic generation
    // only the top level is ours to fill.
    UINT fill = autoGenerate ? 1 : std::min(levels, UINT(result->GetLevelCount()));

    if (pool == D3DPOOL_DEFAULT && !(usage & D3DUSAGE_DYNAMIC)) {
        // Default-pool textures cannot be locked: fill a system-memory twin
        // and let the device copy it.
        LPDIRECT3DTEXTURE9 staging = nullptr;
        hr = device->CreateTexture(image.width, image.height, fill, 0, image.format,
                                   D3DPOOL_SYSTEMMEM, &staging, nullptr);
        if (SUCCEEDED(hr))
            hr = FillTexture(staging, image, fill);
        if (SUCCEEDED(hr))
            hr = device->UpdateTexture(staging, result);
        if (staging)
            staging->Release();
    } else {
        hr = FillTexture(result, image, fill);
    }
    image = TextureImage();
    if (temporaries >= kLargeTemporaries)
        ReturnFreeMemory();
    if (FAILED(hr)) {
        result->Release();
        return hr;
    }
    if (srcInfo)
        *srcInfo = info;
    *texture = result;
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromResourceExA(LPDIRECT3DDEVICE9 device, HMODULE module, LPCSTR resource,
                                         UINT width, UINT height, UINT mipLevels, DWORD usage,
                                         D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                         DWORD mipFilter, D3DCOLOR colourKey,
                                         D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                         LPDIRECT3DTEXTURE9* texture) {
    if (texture)
        *texture = nullptr;
    HRSRC found = resource ? FindResourceA(module, resource, RT_RCDATA) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return D3DXERR_INVALIDDATA;
    const DWORD size = SizeofResource(module, found);
    // The module's other large resources start being read now, while loading goes on.
    StartResourcePrefetch(module, data);
    HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(device, data, size, width, height, mipLevels,
                                                     usage, format, pool, filter, mipFilter,
                                                     colourKey, srcInfo, palette, texture);
    // The texture holds the pixels now; the file's bytes are read no more.
    ReleaseResourcePages(data, size);
    return hr;
}
