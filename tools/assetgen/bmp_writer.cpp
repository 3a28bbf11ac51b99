// BMP files: file header, BITMAPINFOHEADER, palette, rows bottom-up padded to
// four bytes.
#include "tools/assetgen/bmp_writer.h"

#include "tools/assetgen/file_io.h"

namespace {

// Builds 8-bit BMP files in memory. EncodeGreyBmp supplies a grey palette and takes the red bytes
// as indices, EncodePaletteBmp passes on the palette and indices it is given, and both finish in
// Encode. The order of the writes there is the file layout, so a field can't be moved or dropped
// without shifting what follows.
std::vector<uint8_t> Encode(int width, int height, const std::vector<uint32_t>& palette,
                            const std::vector<uint8_t>& index) {
    uint32_t stride = (uint32_t(width) + 3) & ~3u;
    uint32_t pixelOffset = 14 + 40 + uint32_t(palette.size()) * 4;
    uint32_t imageSize = stride * uint32_t(height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    PutU32(&out, pixelOffset + imageSize);
    PutU32(&out, 0);
    PutU32(&out, pixelOffset);
    PutU32(&out, 40);
    PutU32(&out, uint32_t(width));
    PutU32(&out, uint32_t(height)); // positive: bottom-up
    PutU16(&out, 1);
    PutU16(&out, 8);
    PutU32(&out, 0); // BI_RGB
    PutU32(&out, imageSize);
    PutU32(&out, 2835); // 72 dots an inch
    PutU32(&out, 2835);
    PutU32(&out, uint32_t(palette.size()));
    PutU32(&out, uint32_t(palette.size()));
    for (uint32_t rgb : palette)
        PutU32(&out, rgb & 0x00FFFFFF); // B, G, R, 0
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = &index[size_t(y) * width];
        out.insert(out.end(), row, row + width);
        out.insert(out.end(), stride - uint32_t(width), 0);
    }
    return out;
}

} // namespace

std::vector<uint8_t> EncodeGreyBmp(const Image& image) {
    std::vector<uint32_t> grey(256);
    // Equal red, green and blue in entry i let a pixel's grey value serve directly as its index.
    for (uint32_t i = 0; i < 256; ++i)
        grey[i] = i << 16 | i << 8 | i;
    // One index a pixel without row padding; Encode adds the padding, such as 2 bytes for a width
    // of 150.
    std::vector<uint8_t> index(size_t(image.width) * image.height);
    for (size_t i = 0; i < index.size(); ++i)
        index[i] = image.rgba[i * 4];
    return Encode(image.width, image.height, grey, index);
}

std::vector<uint8_t> EncodePaletteBmp(const PalettisedImage& image) {
    return Encode(image.width, image.height, image.palette, image.index);
}
