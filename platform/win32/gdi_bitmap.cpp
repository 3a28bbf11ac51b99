// Bitmaps from the program's resources: LoadBitmapA, GetDIBits, DeleteObject.
#include "platform/win32/gdi_objects.h"

#include <cstring>
#include <memory>
#include <set>

namespace win32 {
namespace {

// Owns the bitmaps given out by LoadBitmapA. A handle is the bitmap's address, and it counts as
// valid just as long as that address is in this set.
std::set<Bitmap*> liveBitmaps;

// Assembles the value byte by byte, lowest first, so the data needs no alignment. The top byte is
// widened to unsigned before the shift, as 0x80 or more shifted by 24 would not fit a signed int.
uint32_t Read32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

// The handle is compared as an address and not read through, so a foreign or deleted handle can be
// looked up.
Bitmap* FindBitmap(HBITMAP bitmap) {
    auto* candidate = reinterpret_cast<Bitmap*>(bitmap);
    return liveBitmaps.count(candidate) ? candidate : nullptr;
}

// Checks the header and the sizes before it touches the output, so a false result leaves the
// bitmap as it was. Every accepted format ends up as the same top-down, three-byte pixels.
bool DecodePackedDib(const uint8_t* data, size_t size, Bitmap* out) {
    if (!data || size < 40)
        return false;
    uint32_t headerSize = Read32(data);
    if (headerSize < 40 || headerSize > size)
        return false;
    int32_t width = static_cast<int32_t>(Read32(data + 4));
    int32_t height = static_cast<int32_t>(Read32(data + 8));
    uint16_t bits = Read16(data + 14);
    uint32_t compression = Read32(data + 16);
    uint32_t colours = Read32(data + 32);
    if (compression != BI_RGB || width <= 0 || height == 0 || width > 16384 || height > 16384 ||
        height < -16384)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    // A positive height means that the last row of the picture is stored first; a negative one
    // means top-down rows.
    bool bottomUp = height > 0;
    int rows = bottomUp ? height : -height;
    // A colour count of 0 stands for the full palette of an indexed format, such as 16 entries at
    // 4 bits. At 24 and 32 bits the palette is not used for colours, but its entries still have to
    // be skipped to reach the pixels.
    size_t paletteEntries = bits <= 8 ? (colours ? colours : (1u << bits)) : colours;
    if (paletteEntries > 256 && bits <= 8)
        return false;
    size_t paletteOffset = headerSize;
    size_t pixelOffset = paletteOffset + paletteEntries * 4;
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, stored as
    // 16.
    size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    // The offset is compared first so that the unsigned subtraction after it cannot wrap around.
    if (pixelOffset > size || stride * rows > size - pixelOffset)
        return false;

    out->width = width;
    out->height = rows;
    out->pixels.assign(static_cast<size_t>(width) * rows * 3, 0);
    const uint8_t* palette = data + paletteOffset;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = data + pixelOffset + stride * (bottomUp ? rows - 1 - y : y);
        uint8_t* target = &out->pixels[static_cast<size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x, target += 3) {
            if (bits >= 24) {
                const uint8_t* p = row + x * (bits / 8);
                target[0] = p[0];
                target[1] = p[1];
                target[2] = p[2];
                continue;
            }
            // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 0 takes the
            // upper half; at 1 bit, x = 10 takes bit 5 of row[1].
            unsigned index = 0;
            if (bits == 8)
                index = row[x];
            else if (bits == 4)
                index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
            else
                index = (row[x / 8] >> (7 - x % 8)) & 1;
            if (index >= paletteEntries)
                continue; // stays black
            // A palette entry is blue, green, red and an unused byte, so its first three bytes
            // already have the order of the target.
            std::memcpy(target, palette + index * 4, 3);
        }
    }
    return true;
}

} // namespace win32

using namespace win32;

// The handle stays valid until it is passed to DeleteObject. If decoding fails, the unique_ptr
// frees the bitmap and no handle is registered.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    HRSRC found = FindResourceA(instance, name, RT_BITMAP);
    if (!found)
        return nullptr;
    HGLOBAL loaded = LoadResource(instance, found);
    const auto* data = static_cast<const uint8_t*>(LockResource(loaded));
    auto bitmap = std::make_unique<Bitmap>();
    if (!DecodePackedDib(data, SizeofResource(instance, found), bitmap.get()))
        return nullptr;
    // Inserted before release, so that the unique_ptr still owns the bitmap if the insertion
    // throws.
    liveBitmaps.insert(bitmap.get());
    return reinterpret_cast<HBITMAP>(bitmap.release());
}

// Works in two modes: without a pixel buffer it describes the bitmap in the header, with one it
// converts rows to the format the header asks for. Returns the number of rows, or 0 on failure.
int GetDIBits(HDC, HBITMAP handle, UINT startScan, UINT scanLines, LPVOID bits, LPBITMAPINFO info,
              UINT usage) {
    Bitmap* bitmap = FindBitmap(handle);
    if (!bitmap || !info || usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& header = info->bmiHeader;
    if (!bits) {
        // The positive height announces bottom-up rows, so passing this header back unchanged
        // yields them in that order.
        header.biWidth = bitmap->width;
        header.biHeight = bitmap->height;
        header.biPlanes = 1;
        header.biBitCount = 24;
        header.biCompression = BI_RGB;
        header.biSizeImage =
            static_cast<DWORD>(((bitmap->width * 24 + 31) / 32) * 4 * bitmap->height);
        return bitmap->height;
    }
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB ||
        (header.biBitCount != 24 && header.biBitCount != 32) || header.biWidth <= 0 ||
        header.biHeight == 0)
        return 0;
    int width = header.biWidth < bitmap->width ? header.biWidth : bitmap->width;
    bool bottomUp = header.biHeight > 0;
    int targetRows = bottomUp ? header.biHeight : -header.biHeight;
    int bytesPerPixel = header.biBitCount / 8;
    size_t stride = ((static_cast<size_t>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    int copied = 0;
    auto* out = static_cast<uint8_t*>(bits);
    // Scan lines count from the bottom of the picture for a bottom-up buffer.
    for (UINT line = 0; line < scanLines; ++line) {
        int scan = static_cast<int>(startScan + line);
        // Stops at the end of the picture or of the caller's format, whichever comes first, so the
        // result can be less than scanLines.
        if (scan >= bitmap->height || scan >= targetRows)
            break;
        // For a bottom-up buffer and a picture of 10 rows, scan 0 is source row 9.
        int sourceRow = bottomUp ? bitmap->height - 1 - scan : scan;
        // Placed by line, not by scan: the buffer starts with the row for startScan.
        uint8_t* target = out + stride * line;
        const uint8_t* source = &bitmap->pixels[static_cast<size_t>(sourceRow) * bitmap->width * 3];
        // Clears what the copy leaves out: the padding, the fourth byte of 32-bit pixels and
        // columns beyond the bitmap's width.
        std::memset(target, 0, stride);
        for (int x = 0; x < width; ++x)
            std::memcpy(target + x * bytesPerPixel, source + x * 3, 3);
        ++copied;
    }
    return copied;
}

// The stock brush is reported as deleted although nothing is freed, so callers may treat it like
// their own objects. Anything else that is not a live bitmap gives FALSE.
BOOL DeleteObject(HGDIOBJ object) {
    auto* bitmap = static_cast<Bitmap*>(object);
    if (!liveBitmaps.count(bitmap))
        return object == GetStockObject(BLACK_BRUSH);
    liveBitmaps.erase(bitmap);
    delete bitmap;
    return TRUE;
}
