// Sizes of stored picture rows and the expansion of palettised and 24-bit
// levels into 32-bit pixels.
#include "d3dx/picture.h"

// Computes the byte sizes of tightly packed picture rows and levels, and expands uncompressed
// levels to four bytes a pixel. The expansion uses the size functions to check that a level holds
// enough bytes before reading it.
size_t PictureRowBytes(PictureFormat format, int width) {
    switch (format) {
    case PictureFormat::Dxt5:
        // Partial blocks count as whole ones: a width of 5 needs 2 blocks, so 32 bytes.
        return size_t((width + 3) / 4) * 16;
    case PictureFormat::Bgra32:
        return size_t(width) * 4;
    case PictureFormat::Palette8:
        return size_t(width);
    case PictureFormat::Bgr24:
        return size_t(width) * 3;
    }
    return 0;
}

size_t PictureLevelBytes(PictureFormat format, int width, int height) {
    // Dxt5 rows are rows of blocks, so a height of 6 counts as 2.
    size_t rows = format == PictureFormat::Dxt5 ? size_t((height + 3) / 4) : size_t(height);
    return PictureRowBytes(format, width) * rows;
}

bool PictureLevelToBgra(const Picture& picture, size_t level, std::vector<uint8_t>* bgra) {
    if (level >= picture.levels.size() || picture.format == PictureFormat::Dxt5)
        return false;
    const PictureLevel& source = picture.levels[level];
    size_t pixels = size_t(source.width) * source.height;
    // The loops below read without further checks, so a short level is refused here, before bgra
    // is touched.
    if (source.bytes.size() < PictureLevelBytes(picture.format, source.width, source.height))
        return false;
    bgra->resize(pixels * 4);
    uint8_t* out = bgra->data();
    const uint8_t* in = source.bytes.data();
    switch (picture.format) {
    case PictureFormat::Bgra32:
        bgra->assign(in, in + pixels * 4);
        break;
    case PictureFormat::Bgr24:
        for (size_t i = 0; i < pixels; ++i) {
            out[i * 4 + 0] = in[i * 3 + 0];
            out[i * 4 + 1] = in[i * 3 + 1];
            out[i * 4 + 2] = in[i * 3 + 2];
            out[i * 4 + 3] = 255;
        }
        break;
    case PictureFormat::Palette8:
        for (size_t i = 0; i < pixels; ++i) {
            // An index past the end of the palette becomes opaque black.
            uint32_t colour = in[i] < picture.palette.size() ? picture.palette[in[i]] : 0xFF000000u;
            out[i * 4 + 0] = uint8_t(colour);
            out[i * 4 + 1] = uint8_t(colour >> 8);
            out[i * 4 + 2] = uint8_t(colour >> 16);
            out[i * 4 + 3] = uint8_t(colour >> 24);
        }
        break;
    case PictureFormat::Dxt5:
        return false;
    }
    return true;
}
