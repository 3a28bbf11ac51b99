// Decoding picture files and making texture levels.
#include "d3dx/texture_image.h"

#include <algorithm>
#include <cstring>

#include "d3dx/bmp_file.h"
#include "d3dx/dds_file.h"
#include "d3dx/dxt5_codec.h"
#include "d3dx/image_filter.h"
#include "d3dx/jpeg_file.h"

namespace {

// Rounds up by doubling: 300 gives 512, 256 stays 256 and 0 gives 1. The bound on p stops the
// shift at the top bit; beyond it p would become 0 and the loop would not end for a larger n.
UINT NextPowerOfTwo(UINT n) {
    UINT p = 1;
    while (p < n && p < 0x80000000u)
        p <<= 1;
    return p;
}

// The larger side alone decides the count, since the smaller one stays at 1 once it gets there:
// 256 x 64 halves eight times and has 9 levels.
UINT FullChain(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT size = std::max(width, height); size > 1; size >>= 1)
        ++levels;
    return levels;
}

bool FilterOf(DWORD flags, ImageFilter fallback, ImageFilter* out) {
    // The default value has all bits set, so it must be caught before the low byte is looked at;
    // 0xFF would be refused as an unknown filter.
    if (flags == D3DX_DEFAULT) {
        *out = fallback;
        return true;
    }
    // Only the low byte picks the filter. Flags in higher bits are ignored here, and the mirror
    // flags are read separately by BuildImage.
    switch (flags & 0xFF) {
    case 1:
        *out = ImageFilter::None;
        return true;
    case 2:
        *out = ImageFilter::Point;
        return true;
    case 3:
        *out = ImageFilter::Linear;
        return true;
    case 4:
        *out = ImageFilter::Triangle;
        return true;
    case 5:
        *out = ImageFilter::Box;
        return true;
    default:
        return false;
    }
}

// Turns a request for one side into a size. For a file side of 300, 0 or D3DX_DEFAULT gives 512,
// D3DX_DEFAULT_NONPOW2 or D3DX_FROM_FILE gives 300, and any other value is taken literally.
UINT ChooseSize(UINT asked, int fromFile, UINT limit) {
    UINT size = asked == 0 || asked == D3DX_DEFAULT ? NextPowerOfTwo(UINT(fromFile))
                : asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE ? UINT(fromFile)
                                                                           : asked;
    // The limit comes after the rounding, so 300 rounded to 512 under a limit of 256 ends as 256.
    // A limit of 0 means there is none.
    if (limit && size > limit)
        size = limit;
    return std::max<UINT>(size, 1);
}

// Level `i` of the picture as B, G, R, A pixels.
bool PictureBgra(const Picture& picture, size_t i, std::vector<uint8_t>* bgra) {
    const PictureLevel& level = picture.levels[i];
    if (picture.format == PictureFormat::Dxt5) {
        // The decoder is given only a pointer and the dimensions, so the length has to be checked
        // before the call.
        if (level.bytes.size() < PictureLevelBytes(PictureFormat::Dxt5, level.width, level.height))
            return false;
        DecodeDxt5(level.bytes.data(), level.width, level.height, bgra);
        return true;
    }
    return PictureLevelToBgra(picture, i, bgra);
}

// The picture's own level of exactly that size, if it stores one.
const PictureLevel* StoredLevel(const Picture& picture, size_t i, UINT width, UINT height) {
    // The index and the size must both match. If a 256 x 256 file is asked for at 128 x 128, level
    // 0 finds nothing, even though the file's level 1 has that size.
    if (i >= picture.levels.size())
        return nullptr;
    const PictureLevel& level = picture.levels[i];
    if (UINT(level.width) != width || UINT(level.height) != height)
        return nullptr;
    return &level;
}

} // namespace

size_t TextureRowBytes(D3DFORMAT format, UINT width) {
    // Partial blocks count as whole ones at 16 bytes each: a DXT5 row 5 pixels wide takes 2
    // blocks, 32 bytes. Other formats are counted as 4 bytes per pixel.
    return format == D3DFMT_DXT5 ? size_t((width + 3) / 4) * 16 : size_t(width) * 4;
}

UINT TextureRowCount(D3DFORMAT format, UINT height) {
    // A DXT5 level 1 or 2 pixels high still has one row of blocks.
    return format == D3DFMT_DXT5 ? (height + 3) / 4 : height;
}

bool DecodePictureFile(const void* data, size_t size, Picture* picture, D3DXIMAGE_INFO* info,
                       std::string* error) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    D3DXIMAGE_FILEFORMAT kind;
    bool ok;
    // Each test checks the size before it reads the bytes, so a very short input falls through to
    // the error.
    if (size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0) {
        kind = D3DXIFF_DDS;
        ok = ReadDds(data, size, picture, error);
    } else if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        kind = D3DXIFF_BMP;
        ok = ReadBmpFile(data, size, picture, error);
    } else if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        kind = D3DXIFF_JPG;
        ok = ReadJpeg(data, size, picture, error);
    } else {
        *error = "not a JPEG, DDS or BMP file";
        return false;
    }
    if (!ok)
        return false;
    // BuildImage reads level 0 without checking that it exists, so an empty picture has to be
    // stopped here.
    if (picture->levels.empty() || picture->width <= 0 || picture->height <= 0) {
        *error = "the picture holds no pixels";
        return false;
    }
    // The description is written only after the decode has succeeded; on failure the caller's
    // structure is left alone.
    if (info) {
        info->Width = UINT(picture->width);
        info->Height = UINT(picture->height);
        info->Depth = 1;
        info->MipLevels = UINT(picture->levels.size());
        switch (picture->format) {
        case PictureFormat::Dxt5:
            info->Format = D3DFMT_DXT5;
            break;
        case PictureFormat::Bgra32:
            // JPEG carries no alpha, so its 32-bit pixels are reported with an unused fourth byte.
            info->Format = kind == D3DXIFF_JPG ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
            break;
        case PictureFormat::Palette8:
            info->Format = D3DFMT_P8;
            break;
        case PictureFormat::Bgr24:
            info->Format = D3DFMT_R8G8B8;
            break;
        }
        info->ResourceType = D3DRTYPE_TEXTURE;
        info->ImageFileFormat = kind;
    }
    return true;
}

namespace {

// Takes level i's pixels out of *movable when they are the level as they
// stand (B, G, R, A bytes of the right size); false otherwise.
bool TakeLevel(Picture* movable, size_t i, UINT width, UINT height, std::vector<uint8_t>* pixels) {
    // A null movable comes from the const form of BuildTextureImage and makes the caller copy
    // instead.
    if (!movable || movable->format != PictureFormat::Bgra32 || i >= movable->levels.size())
        return false;
    PictureLevel& level = movable->levels[i];
    // The bytes become the level without further checks, so the length must be exact: 64 x 32
    // needs 8192 bytes, and a longer buffer is refused as well.
    if (UINT(level.width) != width || UINT(level.height) != height ||
        level.bytes.size() != size_t(width) * height * 4)
        return false;
    pixels->swap(level.bytes);
    // After the swap the level holds the caller's former buffer; this gives back its storage too.
    std::vector<uint8_t>().swap(level.bytes);
    return true;
}

// Both forms of BuildTextureImage: movable is the picture when its pixels may be taken.
bool BuildImage(const Picture& picture, Picture* movable, const TextureRequest& request,
                TextureImage* out, std::string* error) {
    *out = TextureImage();
    D3DFORMAT format = request.format;
    if (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE ||
        format == D3DFORMAT(D3DX_DEFAULT)) {
        // With no format named, DXT5 pictures stay DXT5 and everything else, palettised and 24-bit
        // pictures included, becomes A8R8G8B8.
        format = picture.format == PictureFormat::Dxt5 ? D3DFMT_DXT5 : D3DFMT_A8R8G8B8;
    }
    if (format != D3DFMT_DXT5 && format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) {
        *error = "texture format " + std::to_string(unsigned(format)) +
                 " is not one we make (DXT5, A8R8G8B8, X8R8G8B8)";
        return false;
    }
    ImageFilter filter, mipFilter;
    if (!FilterOf(request.filter, ImageFilter::Triangle, &filter)) {
        *error = "unknown filter " + std::to_string(request.filter);
        return false;
    }
    if (!FilterOf(request.mipFilter, ImageFilter::Box, &mipFilter)) {
        *error = "unknown mip filter " + std::to_string(request.mipFilter);
        return false;
    }
    // A lower level has to be made at half size from the one above, so no filtering is taken as
    // point sampling.
    if (mipFilter == ImageFilter::None)
        mipFilter = ImageFilter::Point;
    // D3DX_DEFAULT has the mirror bits set as well, so it is excluded first; otherwise a default
    // filter would turn mirroring on.
    bool mirrorU = request.filter != D3DX_DEFAULT && (request.filter & D3DX_FILTER_MIRROR_U);
    bool mirrorV = request.filter != D3DX_DEFAULT && (request.filter & D3DX_FILTER_MIRROR_V);
    bool mipMirrorU =
        request.mipFilter != D3DX_DEFAULT && (request.mipFilter & D3DX_FILTER_MIRROR_U);
    bool mipMirrorV =
        request.mipFilter != D3DX_DEFAULT && (request.mipFilter & D3DX_FILTER_MIRROR_V);

    UINT width = ChooseSize(request.width, picture.width, request.maxWidth);
    UINT height = ChooseSize(request.height, picture.height, request.maxHeight);
    UINT full = FullChain(width, height);
    UINT levels = request.levels == 0 || request.levels == D3DX_DEFAULT ? full
                  : request.levels == D3DX_FROM_FILE ? UINT(picture.levels.size())
                                                     : request.levels;
    // The count is held between 1 and the full chain: a 256 x 256 texture gets at most 9 levels,
    // even if 20 are asked for or the file stores more.
    levels = std::min(std::max<UINT>(levels, 1), full);

    out->format = format;
    out->width = width;
    out->height = height;
    out->levels.resize(levels);

    // Stored DXT5 blocks of the right size are taken as they are, level by
    // level, as long as nothing (a colour key) asks to change the pixels.
    bool copyBlocks =
        format == D3DFMT_DXT5 && picture.format == PictureFormat::Dxt5 && request.colourKey == 0;
    std::vector<uint8_t> previous; // DXT5 only: pixels of the level above, when made
    // Tells whether previous holds the pixels of the level directly above. It must be cleared
    // whenever a level is written without them.
    bool previousValid = false;
    for (UINT i = 0; i < levels; ++i) {
        // Each side is halved separately and stops at 1: level 7 of a 256 x 64 texture is 2 x 1.
        UINT w = std::max<UINT>(1, width >> i), h = std::max<UINT>(1, height >> i);
        std::vector<uint8_t>& target = out->levels[i];
        const PictureLevel* stored = StoredLevel(picture, i, w, h);
        const size_t blockBytes = PictureLevelBytes(PictureFormat::Dxt5, int(w), int(h));
        if (stored && copyBlocks && stored->bytes.size() >= blockBytes) {
            // A swap hands over the whole buffer, so it needs the exact length. With extra bytes
            // at the end, the assign below copies just the blocks that belong to the level.
            if (movable && stored->bytes.size() == blockBytes)
                target.swap(movable->levels[i].bytes); // the file's blocks as they are
            else
                target.assign(stored->bytes.begin(), stored->bytes.begin() + long(blockBytes));
            // The blocks were not decoded, so previous is out of date. If the next level has to be
            // made, it decodes these blocks first.
            previousValid = false;
            continue;
        }
        std::vector<uint8_t> pixels;
        // A colour key sends level 0 to the next branch even when its size matches, because its
        // pixels have to be compared there first.
        if (stored && (i > 0 || request.colourKey == 0)) {
            // Taking the pixels is tried first. A refusal leaves the picture untouched, so
            // PictureBgra can still read the level and convert it.
            if (!TakeLevel(movable, i, w, h, &pixels) && !PictureBgra(picture, i, &pixels)) {
                *error = "level " + std::to_string(i) + " of the picture is cut short";
                return false;
            }
        } else if (i == 0) {
            std::vector<uint8_t> source;
            if (!PictureBgra(picture, 0, &source)) {
                *error = "the picture's pixels are cut short";
                return false;
            }
            if (request.colourKey != 0) {
                // The key is applied before resizing, since filtering blends neighbours and the
                // blended pixels would no longer equal it. The match is exact and includes alpha:
                // the bytes 00 00 FF FF form 0xFFFF0000, and a match becomes transparent black.
                for (size_t p = 0; p < source.size(); p += 4) {
                    uint32_t argb = uint32_t(source[p]) | uint32_t(source[p + 1]) << 8 |
                                    uint32_t(source[p + 2]) << 16 | uint32_t(source[p + 3]) << 24;
                    if (argb == request.colourKey)
                        std::memset(&source[p], 0, 4);
                }
            }
            if (w == UINT(picture.width) && h == UINT(picture.height)) {
                pixels.swap(source); // no resizing: spare a copy of a large picture
            } else {
                ResizeImage(source.data(), picture.width, picture.height, filter, mirrorU, mirrorV,
                            int(w), int(h), &pixels);
            }
        } else {
            // Pixel levels filter from the level above as stored; DXT5 levels
            // from the pixels they were encoded from, or decoded blocks.
            const uint8_t* above = out->levels[i - 1].data();
            if (format == D3DFMT_DXT5) {
                // The level above was copied as blocks, so its pixels are decoded now, at that
                // level's own size. When it was encoded here, previous already has them.
                if (!previousValid) {
                    DecodeDxt5(out->levels[i - 1].data(), int(std::max<UINT>(1, width >> (i - 1))),
                               int(std::max<UINT>(1, height >> (i - 1))), &previous);
                }
                above = previous.data();
            }
            // The source size is that of level i - 1, worked out with the same floor of 1 as w and
            // h, and the request's mip filter and mirror flags apply instead of the top level's.
            ResizeImage(above, int(std::max<UINT>(1, width >> (i - 1))),
                        int(std::max<UINT>(1, height >> (i - 1))), mipFilter, mipMirrorU,
                        mipMirrorV, int(w), int(h), &pixels);
        }
        if (format == D3DFMT_X8R8G8B8) {
            // The unused byte is set to opaque before the level is stored, so the next level is
            // filtered from opaque pixels too.
            for (size_t p = 3; p < pixels.size(); p += 4)
                pixels[p] = 255;
        }
        if (format == D3DFMT_DXT5) {
            EncodeDxt5(pixels.data(), int(w), int(h), &target);
            // The uncompressed pixels are kept for the next level, so the loss from DXT5 encoding
            // does not add up down the chain. The swap must follow the encoding, which still reads
            // pixels.
            previous.swap(pixels);
            previousValid = true;
        } else {
            target.swap(pixels);
        }
    }
    return true;
}

} // namespace

// The picture stays intact: with no movable picture, BuildImage copies every level it uses.
bool BuildTextureImage(const Picture& picture, const TextureRequest& request, TextureImage* out,
                       std::string* error) {
    return BuildImage(picture, nullptr, request, out, error);
}

bool BuildTextureImage(Picture&& picture, const TextureRequest& request, TextureImage* out,
                       std::string* error) {
    // The same object is passed as the source and as the picture whose buffers may be taken, so a
    // level taken for the texture is empty in the picture afterwards.
    const bool built = BuildImage(picture, &picture, request, out, error);
    // Frees the levels that were not taken, on failure as well, so the caller must not expect
    // pixels here after the call.
    picture = Picture();
    return built;
}
