// Texture loading: D3DXCreateTextureFromResourceExA and its in-memory form.
// A JPEG, DDS or BMP picture becomes a texture of the requested size, level
// count, format and pool, with the top level resized by `filter` and every
// lower level made from the one above by `mipFilter`. The lower levels a DDS
// file stores are used as they are when their sizes match, and DXT5 blocks are
// copied, not re-encoded, when the file already holds them at the size asked
// for. Formats made: D3DFMT_DXT5, D3DFMT_A8R8G8B8 and D3DFMT_X8R8G8B8; grey,
// palettised and JPEG pictures come out opaque.
#pragma once

#include <windows.h>

#include <d3d9.h>

// Sizes and levels: take the file's (rounded up to a power of two), or as
// stored, or from the file.
#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_DEFAULT_NONPOW2 ((UINT)-2)
#define D3DX_FROM_FILE ((UINT)-3)
#define D3DFMT_FROM_FILE ((D3DFORMAT)-3)

// Filters (low byte) and their flags.
#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
#define D3DX_FILTER_MIRROR_U (1 << 16)
#define D3DX_FILTER_MIRROR_V (2 << 16)
#define D3DX_FILTER_MIRROR_W (4 << 16)
#define D3DX_FILTER_MIRROR (7 << 16)
#define D3DX_FILTER_DITHER (1 << 19)

enum D3DXIMAGE_FILEFORMAT {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

// What a picture file holds.
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// Palettes are for palettised texture formats, which we do not make; the type
// is the system's GDI one.
struct tagPALETTEENTRY;
typedef tagPALETTEENTRY PALETTEENTRY;

// Creates a texture from a picture file in memory. Width and height 0 or
// D3DX_DEFAULT take the file's size rounded up to a power of two (then kept
// within the device's maximum texture size); mipLevels 0 or D3DX_DEFAULT make
// the full chain down to 1 x 1. format D3DFMT_UNKNOWN keeps the file's (DXT5
// for DXT5 files, A8R8G8B8 otherwise). filter D3DX_DEFAULT is triangle,
// mipFilter D3DX_DEFAULT is box. Default-pool textures are filled through a
// system-memory copy and UpdateTexture. srcInfo (may be null) gets the file's
// description; palette is not written.
HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID srcData,
                                            UINT srcDataSize, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                            D3DCOLOR colourKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY* palette, LPDIRECT3DTEXTURE9* texture);

// The same from the RT_RCDATA resource `resource` of `module`.
HRESULT D3DXCreateTextureFromResourceExA(LPDIRECT3DDEVICE9 device, HMODULE module, LPCSTR resource,
                                         UINT width, UINT height, UINT mipLevels, DWORD usage,
                                         D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                         DWORD mipFilter, D3DCOLOR colourKey,
                                         D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                         LPDIRECT3DTEXTURE9* texture);
