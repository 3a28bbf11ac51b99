// The device-free half of texture loading: decoding a picture file and making
// every level of the texture asked for, tightly packed, in its final format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "d3dx/picture.h"
#include "d3dx/texture_loader.h"

// What the caller asked D3DXCreateTextureFromFileInMemoryEx for, and the
// device's limits (0: none).
struct TextureRequest {
    UINT width = D3DX_DEFAULT;
    UINT height = D3DX_DEFAULT;
    UINT levels = D3DX_DEFAULT;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD filter = D3DX_DEFAULT;
    DWORD mipFilter = D3DX_DEFAULT;
    D3DCOLOR colourKey = 0;
    UINT maxWidth = 0;
    UINT maxHeight = 0;
};

// The levels of a texture, largest first, each in `format`, rows top first
// (rows of 4 x 4 blocks for DXT5).
struct TextureImage {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0;
    UINT height = 0;
    std::vector<std::vector<uint8_t>> levels;
};

// Decodes a JPEG, DDS or BMP file (told apart by their first bytes). info may
// be null. False with a message in *error for anything else or a bad file.
bool DecodePictureFile(const void* data, size_t size, Picture* picture, D3DXIMAGE_INFO* info,
                       std::string* error);

// Makes the levels of the requested texture from a decoded picture. False with
// a message in *error for a format, filter or size we cannot make.
bool BuildTextureImage(const Picture& picture, const TextureRequest& request, TextureImage* out,
                       std::string* error);

// The same, taking the picture's own pixels for a level that is made of them
// as they are, instead of copying them; what is left of the picture is freed.
bool BuildTextureImage(Picture&& picture, const TextureRequest& request, TextureImage* out,
                       std::string* error);

// Bytes of one row of a level (of blocks, for DXT5) and the number of rows.
size_t TextureRowBytes(D3DFORMAT format, UINT width);
UINT TextureRowCount(D3DFORMAT format, UINT height);
