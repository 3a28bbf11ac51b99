// .ico layout: ICONDIR, one ICONDIRENTRY a picture, then the pictures.
#include "tools/assetgen/icon_writer.h"

#include "tools/assetgen/file_io.h"
#include "tools/assetgen/quantise.h"

namespace {

// Builds one picture: a 40-byte header, the palette at 8 bits, the colour rows, then the mask.
// Both sets of rows run bottom to top, as a DIB with positive height requires. Any depth other
// than 8 takes the 24-bit branch.
std::vector<uint8_t> EncodePicture(const IconPicture& picture) {
    const Image& image = picture.image;
    int w = image.width, h = image.height;
    int bits = picture.bitsPerPixel;
    // Rows are padded to whole 4-byte units. A width of 17 at 24 bits is 408 bits, so 13 units or
    // 52 bytes: 51 of colour and 1 of padding. Its mask row takes 4 bytes.
    uint32_t colourStride = ((uint32_t(w) * bits + 31) / 32) * 4;
    uint32_t maskStride = ((uint32_t(w) + 31) / 32) * 4;
    // Transparent pixels are black in the colour rows, so the mask alone decides.
    Image opaque = image;
    for (size_t i = 0; i < opaque.rgba.size(); i += 4)
        if (opaque.rgba[i + 3] < 128)
            opaque.rgba[i] = opaque.rgba[i + 1] = opaque.rgba[i + 2] = 0;

    std::vector<uint8_t> out;
    PutU32(&out, 40);
    PutU32(&out, uint32_t(w));
    PutU32(&out, uint32_t(h) * 2); // colour rows and mask rows
    PutU16(&out, 1);
    PutU16(&out, uint32_t(bits));
    PutU32(&out, 0);
    PutU32(&out, (colourStride + maskStride) * uint32_t(h));
    PutU32(&out, 0);
    PutU32(&out, 0);
    PutU32(&out, 0);
    PutU32(&out, 0);
    if (bits == 8) {
        PalettisedImage reduced = QuantiseImage(opaque, 256);
        // The palette is filled up to 256 entries even when fewer colours are used, because a
        // colours-used field of 0 in the header means the full 256 at this depth.
        for (int i = 0; i < 256; ++i)
            PutU32(&out, i < int(reduced.palette.size()) ? reduced.palette[size_t(i)] : 0);
        for (int y = h - 1; y >= 0; --y) {
            for (int x = 0; x < w; ++x)
                out.push_back(reduced.index[size_t(y) * w + x]);
            out.insert(out.end(), colourStride - uint32_t(w), 0);
        }
    } else {
        for (int y = h - 1; y >= 0; --y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = opaque.At(x, y);
                out.push_back(p[2]);
                out.push_back(p[1]);
                out.push_back(p[0]);
            }
            out.insert(out.end(), colourStride - uint32_t(w) * 3, 0);
        }
    }
    // A set bit means transparent, with the leftmost pixel in the highest bit: x = 10 sets 0x20 in
    // byte 1. The threshold must match the one that blackened the colours above.
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < w; ++x)
            if (image.At(x, y)[3] < 128)
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

// Pictures are encoded first because each directory entry needs the size of its picture and the
// offset that follows from the sizes before it.
std::vector<uint8_t> EncodeIcon(const std::vector<IconPicture>& pictures) {
    std::vector<std::vector<uint8_t>> encoded;
    for (const IconPicture& picture : pictures)
        encoded.push_back(EncodePicture(picture));
    std::vector<uint8_t> out;
    PutU16(&out, 0);
    PutU16(&out, 1); // icon
    PutU16(&out, uint32_t(pictures.size()));
    // The first picture follows the 6-byte header and the 16-byte entries: with two pictures it
    // starts at 38, and the second at 38 plus the size of the first.
    uint32_t offset = 6 + 16 * uint32_t(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        const IconPicture& p = pictures[i];
        // The size field is one byte, and the format reads 0 as 256.
        out.push_back(uint8_t(p.image.width >= 256 ? 0 : p.image.width));
        out.push_back(uint8_t(p.image.height >= 256 ? 0 : p.image.height));
        out.push_back(0); // colour count: 0 for 256 colours and more
        out.push_back(0);
        PutU16(&out, 1);
        PutU16(&out, uint32_t(p.bitsPerPixel));
        PutU32(&out, uint32_t(encoded[i].size()));
        PutU32(&out, offset);
        offset += uint32_t(encoded[i].size());
    }
    // The same order as the entries, since the offsets were summed that way.
    for (const auto& e : encoded)
        out.insert(out.end(), e.begin(), e.end());
    return out;
}
