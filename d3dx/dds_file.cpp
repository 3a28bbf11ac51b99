// DDS reader: validates the header and copies each stored level.
#include "d3dx/dds_file.h"

#include "d3dx/byte_reader.h"
#include "d3dx/dds_format.h"

namespace {

// Reads a DDS file in one forward pass: the mark and header first, then the levels, largest first,
// which lie back to back behind it. The header is judged before any level is copied, and each
// level is checked against the bytes left just before its copy. The picture is assembled in a
// local and moved to *out at the end, so a failure leaves *out untouched, though *info may already
// be filled.
bool Fail(std::string* error, const std::string& message) {
    if (error)
        *error = "DDS: " + message;
    return false;
}

} // namespace

bool ReadDds(const void* data, size_t size, Picture* out, std::string* error, DdsHeaderInfo* info) {
    ByteReader in(data, size);
    uint32_t magic = 0, headerSize = 0, depth = 0, pfSize = 0;
    DdsHeaderInfo h;
    if (!in.U32(&magic) || magic != dds::kMagic)
        return Fail(error, "not a DDS file (no \"DDS \" mark)");
    // One check for the whole header: its size field has used 4 bytes, and the untested reads and
    // skips below use up exactly the other 120.
    if (!in.U32(&headerSize) || !in.Has(dds::kHeaderSize - 4))
        return Fail(error, "truncated header");
    if (headerSize != dds::kHeaderSize)
        return Fail(error, "header size is not 124");
    in.U32(&h.flags);
    in.U32(&h.height);
    in.U32(&h.width);
    in.U32(&h.pitchOrLinearSize);
    in.U32(&depth);
    in.U32(&h.mipMapCount);
    in.Skip(11 * 4);
    in.U32(&pfSize);
    in.U32(&h.pixelFormatFlags);
    in.U32(&h.fourCC);
    in.U32(&h.rgbBitCount);
    in.U32(&h.redMask);
    in.U32(&h.greenMask);
    in.U32(&h.blueMask);
    in.U32(&h.alphaMask);
    in.U32(&h.caps);
    in.U32(&h.caps2);
    in.Skip(3 * 4);
    // Filled before the values are judged, so a caller can still look at the header of a file that
    // is refused below.
    if (info)
        *info = h;

    if (pfSize != dds::kPixelFormatSize)
        return Fail(error, "pixel format size is not 32");
    if (h.width == 0 || h.height == 0 || h.width > 16384 || h.height > 16384)
        return Fail(error, "picture size " + std::to_string(h.width) + " x " +
                               std::to_string(h.height) + " is out of range");
    if (h.caps2 != 0)
        return Fail(error, "cube maps and volumes are not read");

    PictureFormat format;
    // The flags decide which fields count: fourCC matters only with kFourCC, the bit count and
    // masks only with kRgb. Without kAlphaPixels the alpha mask is ignored, so a 32-bit file
    // without alpha is also taken as Bgra32, its fourth byte copied as stored.
    if ((h.pixelFormatFlags & dds::kFourCC) && h.fourCC == dds::kFourCCDxt5) {
        format = PictureFormat::Dxt5;
    } else if ((h.pixelFormatFlags & dds::kRgb) && h.rgbBitCount == 32 && h.redMask == 0x00FF0000 &&
               h.greenMask == 0x0000FF00 && h.blueMask == 0x000000FF &&
               (h.alphaMask == 0xFF000000 || !(h.pixelFormatFlags & dds::kAlphaPixels))) {
        format = PictureFormat::Bgra32;
    } else {
        return Fail(error, "pixel format is neither DXT5 nor A8R8G8B8");
    }

    // The stored count is believed only when its flag is set and it is not zero; otherwise the
    // file has one level.
    uint32_t levels = (h.flags & dds::kMipMapCount) && h.mipMapCount > 0 ? h.mipMapCount : 1;
    uint32_t maxLevels = 1;
    // Counts the halvings of the longer side down to 1: 256 x 64 can have 9 levels. The limit also
    // bounds the resize of picture.levels below.
    for (uint32_t s = h.width > h.height ? h.width : h.height; s > 1; s >>= 1)
        ++maxLevels;
    if (levels > maxLevels)
        return Fail(error, std::to_string(levels) + " levels exceed the " +
                               std::to_string(maxLevels) + " a " + std::to_string(h.width) + " x " +
                               std::to_string(h.height) + " picture can have");

    Picture picture;
    picture.format = format;
    picture.width = int(h.width);
    picture.height = int(h.height);
    picture.levels.resize(levels);
    int w = picture.width, ht = picture.height;
    for (uint32_t level = 0; level < levels; ++level) {
        size_t bytes = PictureLevelBytes(format, w, ht);
        if (!in.Has(bytes))
            return Fail(error, "truncated at level " + std::to_string(level) + " (" +
                                   std::to_string(bytes) + " bytes needed, " +
                                   std::to_string(in.Remaining()) + " left)");
        PictureLevel& l = picture.levels[level];
        l.width = w;
        l.height = ht;
        l.bytes.assign(in.Here(), in.Here() + bytes);
        in.Skip(bytes);
        // Each side halves, rounding down, and stops at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1
        // x 1.
        w = w > 1 ? w / 2 : 1;
        ht = ht > 1 ? ht / 2 : 1;
    }
    *out = std::move(picture);
    return true;
}
