// Texture and surface formats the layer stores, and how each maps to OpenGL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d9/gl_api.h"

namespace d3d9gl {

struct FormatInfo {
    bool compressed;       // 4 x 4 blocks (DXT1/3/5)
    uint32_t bytesPerUnit; // bytes per pixel, or per 4 x 4 block when compressed
    GLenum internalFormat; // GL storage (compressed formats: the S3TC enum)
    GLenum uploadFormat;   // GL pixel format of our memory layout (uncompressed)
    GLenum uploadType;
};

// Information for a Direct3D format; false for formats the layer does not store.
bool LookUpFormat(uint32_t d3dFormat, FormatInfo* info);

// Bytes of one row of pixels (or of 4 x 4 blocks) at that width.
uint32_t RowPitch(const FormatInfo& info, uint32_t width);

// Number of rows of memory (pixel rows, or block rows) at that height.
uint32_t RowCount(const FormatInfo& info, uint32_t height);

// Decodes DXT1, DXT3 or DXT5 blocks to RGBA8 (bytes r, g, b, a), for GLs
// without S3TC. `out` holds width x height pixels.
void DecompressBlocks(uint32_t d3dFormat, const uint8_t* blocks, uint32_t width, uint32_t height,
                      uint8_t* out);

// The same for the block rows [firstRow, endRow) alone (pixel rows 4 * firstRow
// up to 4 * endRow, within the height); `out` is the whole level.
void DecompressBlockRows(uint32_t d3dFormat, const uint8_t* blocks, uint32_t width, uint32_t height,
                         uint32_t firstRow, uint32_t endRow, uint8_t* out);

} // namespace d3d9gl
