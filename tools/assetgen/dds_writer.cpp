// DDS encoding: the header as the loaders expect it, DXT5 blocks by libsquish
// one block row per task on all cores.
#include "tools/assetgen/dds_writer.h"

#include <squish.h>

#include "d3dx/dds_format.h"
#include "tools/assetgen/file_io.h"
#include "tools/assetgen/threads.h"

namespace {

// Carries the header fields the encoders set for themselves; WriteHeader supplies the rest. The
// encoders start from Header{}, so a field they leave alone, such as mipMapCount in a one-level
// file or the colour masks in a DXT5 one, is written as 0.
struct Header {
    uint32_t flags, width, height, pitchOrLinearSize, mipMapCount;
    uint32_t pfFlags, fourCC, bitCount, r, g, b, a;
    uint32_t caps;
};

std::vector<uint8_t> WriteHeader(const Header& h) {
    std::vector<uint8_t> out;
    PutU32(&out, dds::kMagic);
    PutU32(&out, dds::kHeaderSize);
    PutU32(&out, h.flags);
    // Height comes before width in the file, the reverse of the order in the struct.
    PutU32(&out, h.height);
    PutU32(&out, h.width);
    PutU32(&out, h.pitchOrLinearSize);
    PutU32(&out, 0); // depth
    PutU32(&out, h.mipMapCount);
    // These eleven reserved dwords keep the pixel format at its fixed place, 4 + 7 * 4 + 11 * 4 =
    // 76 bytes into the file. Pixels start at byte 128, so no field may be added or dropped here.
    for (int i = 0; i < 11; ++i)
        PutU32(&out, 0);
    PutU32(&out, dds::kPixelFormatSize);
    PutU32(&out, h.pfFlags);
    PutU32(&out, h.fourCC);
    PutU32(&out, h.bitCount);
    PutU32(&out, h.r);
    PutU32(&out, h.g);
    PutU32(&out, h.b);
    PutU32(&out, h.a);
    PutU32(&out, h.caps);
    for (int i = 0; i < 4; ++i)
        PutU32(&out, 0); // caps2, caps3, caps4, reserved
    return out;
}

int SquishFlags(Dxt5Quality quality) {
    switch (quality) {
    case Dxt5Quality::Fast:
        return squish::kDxt5 | squish::kColourRangeFit;
    case Dxt5Quality::Cluster:
        return squish::kDxt5 | squish::kColourClusterFit;
    case Dxt5Quality::Iterative:
        return squish::kDxt5 | squish::kColourIterativeClusterFit;
    }
    // Reached only by a value outside the enum; with no fit flag libsquish uses its default fit.
    return squish::kDxt5;
}

// Appends one compressed level to out, so the caller can put the header first and then call this
// once a level, largest first. A 4 x 4 block takes 16 bytes: 10 x 8 pixels are 3 blocks across, 48
// bytes a block row, and 2 block rows, 96 bytes in all.
void AppendDxt5(const Image& image, Dxt5Quality quality, std::vector<uint8_t>* out) {
    int flags = SquishFlags(quality);
    int blockRows = (image.height + 3) / 4;
    size_t rowBytes = size_t((image.width + 3) / 4) * 16;
    size_t start = out->size();
    // The full size is set before any task starts: growing the vector later could move it and
    // leave blocks dangling.
    out->resize(start + rowBytes * blockRows);
    uint8_t* blocks = out->data() + start;
    // The small levels at the end of a mipmap chain have fewer than four rows. Passing the real
    // height makes libsquish mask out the absent pixels instead of reading four rows.
    if (image.height < 4) {
        squish::CompressImage(image.rgba.data(), image.width, image.height, blocks, flags);
        return;
    }
    ForEachInParallel(blockRows, [&](int row) {
        // Task row reads pixel rows from row * 4 and writes its own rowBytes of output, so tasks
        // share no bytes and need no lock.
        squish::CompressImage(image.At(0, row * 4), image.width, 4, blocks + rowBytes * row, flags);
    });
}

// Describes the top level alone. EncodeDdsDxt5Mipmapped adds its flag and level count to the
// result and replaces caps.
Header Dxt5Header(const Image& image) {
    Header h{};
    h.flags = dds::kCaps | dds::kHeight | dds::kWidth | dds::kPixelFormat | dds::kLinearSize;
    h.width = uint32_t(image.width);
    h.height = uint32_t(image.height);
    h.pitchOrLinearSize = uint32_t(image.width) * uint32_t(image.height); // one byte a pixel
    h.pfFlags = dds::kFourCC;
    h.fourCC = dds::kFourCCDxt5;
    h.caps = dds::kCapsTexture;
    return h;
}

} // namespace

std::vector<uint8_t> EncodeDdsDxt5(const Image& image, Dxt5Quality quality) {
    std::vector<uint8_t> out = WriteHeader(Dxt5Header(image));
    AppendDxt5(image, quality, &out);
    return out;
}

std::vector<uint8_t> EncodeDdsDxt5Mipmapped(const Image& image, Dxt5Quality quality) {
    uint32_t levels = 1;
    // Counts halvings of the longer side down to 1. For 8 x 2, s runs 8, 4, 2 and levels ends at
    // 4: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
    for (int s = image.width > image.height ? image.width : image.height; s > 1; s >>= 1)
        ++levels;
    Header h = Dxt5Header(image);
    h.flags |= dds::kMipMapCount;
    h.mipMapCount = levels;
    h.caps = dds::kCapsComplex | dds::kCapsTexture | dds::kCapsMipMap;
    std::vector<uint8_t> out = WriteHeader(h);
    // A working copy, replaced by its half after each append, so every level is averaged from the
    // one before it and not from the full image.
    Image level = image;
    for (uint32_t i = 0; i < levels; ++i) {
        AppendDxt5(level, quality, &out);
        if (i + 1 < levels)
            level = HalveImage(level);
    }
    return out;
}

std::vector<uint8_t> EncodeDdsArgb(const Image& image) {
    Header h{};
    h.flags = dds::kCaps | dds::kHeight | dds::kWidth | dds::kPixelFormat | dds::kPitch;
    h.width = uint32_t(image.width);
    h.height = uint32_t(image.height);
    h.pitchOrLinearSize = uint32_t(image.width) * 4;
    h.pfFlags = dds::kRgb | dds::kAlphaPixels;
    h.bitCount = 32;
    // The masks apply to a little-endian dword, so red at 0x00FF0000 is the third byte in the
    // file. The push order B, G, R, A below must change together with these masks.
    h.r = 0x00FF0000;
    h.g = 0x0000FF00;
    h.b = 0x000000FF;
    h.a = 0xFF000000;
    h.caps = dds::kCapsTexture | dds::kCapsAlpha;
    std::vector<uint8_t> out = WriteHeader(h);
    out.reserve(out.size() + image.rgba.size());
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        out.push_back(image.rgba[i + 2]); // B
        out.push_back(image.rgba[i + 1]); // G
        out.push_back(image.rgba[i + 0]); // R
        out.push_back(image.rgba[i + 3]); // A
    }
    return out;
}

Image HalveImage(const Image& image) {
    int w = image.width > 1 ? image.width / 2 : 1;
    int h = image.height > 1 ? image.height / 2 : 1;
    // A side that is already 1 is sampled once instead of twice, which keeps At inside the image.
    // An odd side loses its last line: width 5 gives 2 pixels, read from columns 0 to 3.
    int sx = image.width > 1 ? 2 : 1, sy = image.height > 1 ? 2 : 1;
    Image half(w, h);
    ForEachInParallel(h, [&](int y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < sy; ++dy)
                    for (int dx = 0; dx < sx; ++dx)
                        sum += image.At(x * sx + dx, y * sy + dy)[c];
                int n = sx * sy;
                // Adding n / 2 rounds to nearest: 10, 11, 11, 11 sum to 43, and (43 + 2) / 4 is 11
                // where plain division gives 10.
                half.At(x, y)[c] = uint8_t((sum + n / 2) / n);
            }
        }
    });
    return half;
}
