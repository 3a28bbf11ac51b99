// BMP and DIB reader: 8-bit palettised, 24-bit and 32-bit uncompressed rows,
// bottom-up or top-down, turned into rows top first.
#include "d3dx/bmp_file.h"

#include <cstdint>

#include "d3dx/byte_reader.h"

namespace {

// Both entry points end in ReadDibAt: ReadBmpFile checks the 14-byte file header, steps past it
// and passes on the row offset recounted from the DIB, while ReadDib passes 0. ReadDibAt takes the
// header fields in stored order, refuses the layouts it can't decode, loads the palette if there
// is one, then copies the rows into a single level. The picture is built in a local and moved to
// *out only at the end, so a failed read leaves *out as it was. Errors go through Fail, whose
// false is returned directly.
bool Fail(std::string* error, const std::string& message) {
    if (error)
        *error = "BMP: " + message;
    return false;
}

// Reads the DIB at data (size bytes). pixelOffset, when non-zero, is where the
// rows start counted from data (a BMP file header says so); otherwise they
// follow the palette.
bool ReadDibAt(const uint8_t* data, size_t size, size_t pixelOffset, Picture* out,
               std::string* error) {
    ByteReader in(data, size);
    uint32_t headerSize = 0, compression = 0, sizeImage = 0, colourCount = 0, important = 0;
    int32_t width = 0, height = 0, ppmX = 0, ppmY = 0;
    uint16_t planes = 0, bits = 0;
    if (!in.U32(&headerSize))
        return Fail(error, "truncated bitmap header");
    // The reads below follow the 40-byte layout; the older 12-byte header stores its sizes in 16
    // bits and would be misread.
    if (headerSize < 40)
        return Fail(error, "bitmap header of " + std::to_string(headerSize) + " bytes is not read");
    // The size field has already used 4 bytes of the header. This one check covers the ten reads
    // below, 36 bytes in all, which is why their results are not tested.
    if (!in.Has(headerSize - 4))
        return Fail(error, "truncated bitmap header");
    in.I32(&width);
    in.I32(&height);
    in.U16(&planes);
    in.U16(&bits);
    in.U32(&compression);
    in.U32(&sizeImage);
    in.I32(&ppmX);
    in.I32(&ppmY);
    in.U32(&colourCount);
    in.U32(&important);
    // Steps over whatever a header longer than 40 bytes adds, so that the palette is read from
    // right behind it.
    in.Seek(headerSize);

    if (planes != 1)
        return Fail(error, "plane count is not 1");
    if (compression != 0)
        return Fail(error, "compressed bitmaps are not read");
    bool topDown = height < 0;
    // Widened before the sign is turned, because the lowest 32-bit height has no positive
    // counterpart in 32 bits. A height of -64 means 64 rows stored top first.
    int64_t rows = topDown ? -int64_t(height) : int64_t(height);
    // The cap also bounds the size products further down: 16384 x 16384 pixels of 4 bytes are 2^30
    // bytes, which fits even a 32-bit size_t.
    if (width <= 0 || rows == 0 || width > 16384 || rows > 16384)
        return Fail(error, "picture size " + std::to_string(width) + " x " + std::to_string(rows) +
                               " is out of range");

    Picture picture;
    switch (bits) {
    case 8:
        picture.format = PictureFormat::Palette8;
        break;
    case 24:
        picture.format = PictureFormat::Bgr24;
        break;
    case 32:
        picture.format = PictureFormat::Bgra32;
        break;
    default:
        return Fail(error, std::to_string(bits) + " bits per pixel are not read");
    }

    if (bits == 8) {
        // A colour count of zero stands for the full 256 entries.
        uint32_t entries = colourCount == 0 ? 256 : colourCount;
        if (entries > 256)
            return Fail(error, "palette of " + std::to_string(entries) + " entries");
        if (!in.Has(size_t(entries) * 4))
            return Fail(error, "truncated palette");
        picture.palette.resize(entries);
        for (uint32_t i = 0; i < entries; ++i) {
            uint32_t quad = 0;
            in.U32(&quad);
            // An entry is stored as blue, green, red and a spare byte, so bytes 10 20 30 00 (hex)
            // read as 0x00302010. The spare byte is replaced by full alpha, giving 0xFF302010.
            picture.palette[i] = 0xFF000000u | (quad & 0x00FFFFFFu);
        }
    }

    size_t rowBytes = PictureRowBytes(picture.format, width);
    // Stored rows are padded to a multiple of four bytes: a row of 15 bytes takes 16 in the file.
    // The level keeps the 15 without padding.
    size_t stride = (rowBytes + 3) & ~size_t(3);
    size_t start = pixelOffset ? pixelOffset : in.Offset();
    // Must come before size - start is computed below, which would wrap around otherwise.
    if (start > size)
        return Fail(error, "pixel data offset lies past the end");
    size_t needed = stride * size_t(rows);
    if (size - start < needed)
        return Fail(error, "truncated pixel data (" + std::to_string(needed) + " bytes needed, " +
                               std::to_string(size - start) + " left)");

    PictureLevel level;
    level.width = width;
    level.height = int(rows);
    level.bytes.resize(rowBytes * size_t(rows));
    for (int64_t y = 0; y < rows; ++y) {
        // In a bottom-up picture of 4 rows, output row 0 comes from stored row 3.
        int64_t stored = topDown ? y : rows - 1 - y;
        const uint8_t* row = data + start + stride * size_t(stored);
        std::copy(row, row + rowBytes, level.bytes.begin() + ptrdiff_t(rowBytes * size_t(y)));
    }
    if (bits == 8) {
        // A palette may have fewer than 256 entries while a pixel byte can hold any value up to
        // 255; with 16 entries, a pixel of 16 is refused.
        for (uint8_t index : level.bytes)
            if (index >= picture.palette.size())
                return Fail(error, "pixel index outside the palette");
    }
    picture.width = width;
    picture.height = int(rows);
    picture.levels.push_back(std::move(level));
    *out = std::move(picture);
    return true;
}

} // namespace

bool ReadBmpFile(const void* data, size_t size, Picture* out, std::string* error) {
    ByteReader in(data, size);
    uint16_t mark = 0;
    uint32_t fileSize = 0, reserved = 0, pixelOffset = 0;
    if (!in.U16(&mark) || mark != 0x4D42)
        return Fail(error, "not a BMP file (no \"BM\" mark)");
    if (!in.U32(&fileSize) || !in.U32(&reserved) || !in.U32(&pixelOffset))
        return Fail(error, "truncated file header");
    // The lower bound keeps pixelOffset - 14 from wrapping, and both bounds together prove that
    // size is at least 14, which size - 14 relies on.
    if (pixelOffset < 14 || pixelOffset > size)
        return Fail(error, "pixel data offset lies outside the file");
    return ReadDibAt(static_cast<const uint8_t*>(data) + 14, size - 14, pixelOffset - 14, out,
                     error);
}

bool ReadDib(const void* data, size_t size, Picture* out, std::string* error) {
    return ReadDibAt(static_cast<const uint8_t*>(data), size, 0, out, error);
}
