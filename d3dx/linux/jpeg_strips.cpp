// Decoding a large JPEG in horizontal strips on several threads.
//
// A baseline file whose coded data restarts (restart markers) at the start of
// whole MCU rows can be cut at those markers: each strip becomes a JPEG of its
// own, with the same tables, its own height, and its share of the coded data
// with the restart markers numbered again from 0. When no component is
// subsampled nothing reaches across a cut (no chroma upsampling), so the strips
// decode to exactly the rows of the whole picture. Anything else, or a strip
// that fails, leaves the picture to the decoder of the whole file.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "d3dx/linux/jpeg_strips.h"
#include "d3dx/parallel.h"

namespace {

// Below this many pixels one thread is quick enough.
constexpr size_t kStripMinimumPixels = 1 << 20;

struct StripTrap {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void StripFatal(j_common_ptr info) {
    longjmp(reinterpret_cast<StripTrap*>(info->err)->jump, 1);
}

// Warnings mean damaged data: the whole-file decoder reports them.
void StripMessage(j_common_ptr info, int level) {
    if (level < 0)
        StripFatal(info);
}

struct Layout {
    size_t frameHeight = 0;  // offset of the frame header's height field
    size_t codedBegin = 0;   // first byte of coded data after the scan header
    size_t codedEnd = 0;     // the end-of-image marker
    std::vector<size_t> rst; // offsets of the restart markers in the coded data
};

// Finds the frame header, the one scan and the restart markers; false for a
// layout this decoder does not cut.
bool ReadLayout(const uint8_t* data, size_t size, Layout* layout) {
    size_t at = 2; // after the start-of-image marker
    while (at + 4 <= size) {
        if (data[at] != 0xFF)
            return false;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > size)
            return false;
        if (marker == 0xC0 || marker == 0xC1) {
            layout->frameHeight = at + 5;
        } else if (marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                   marker != 0xCC) {
            return false; // progressive, lossless or arithmetic-coded
        } else if (marker == 0xDA) {
            layout->codedBegin = at + 2 + length;
            break;
        }
        at += 2 + length;
    }
    if (!layout->frameHeight || !layout->codedBegin)
        return false;
    for (size_t i = layout->codedBegin; i + 1 < size; ++i) {
        if (data[i] != 0xFF)
            continue;
        const uint8_t next = data[i + 1];
        if (next == 0x00 || next == 0xFF)
            continue; // a stuffed byte, or fill before a marker
        if (next >= 0xD0 && next <= 0xD7) {
            layout->rst.push_back(i);
            ++i;
            continue;
        }
        if (next != 0xD9)
            return false; // another scan or marker: not the one-scan layout
        layout->codedEnd = i;
        return true;
    }
    return false;
}

// Decodes one strip file into rows [firstRow, firstRow + rows) of the picture.
bool DecodeStrip(const std::vector<uint8_t>& file, int width, int firstRow, int rows,
                 uint8_t* pixels) {
    jpeg_decompress_struct info;
    StripTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = StripFatal;
    trap.manager.emit_message = StripMessage;
    jpeg_create_decompress(&info);
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    bool ok = int(info.output_width) == width && int(info.output_height) == rows;
    while (ok && info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + (size_t(firstRow) + info.output_scanline) * size_t(width) * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (ok)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return ok;
}

} // namespace

bool DecodeJpegInStrips(const jpeg_decompress_struct& header, const void* file, size_t size,
                        Picture* picture) {
    const uint8_t* data = static_cast<const uint8_t*>(file);
    const int width = int(header.image_width), height = int(header.image_height);
    if (ParallelThreads() < 2 || size_t(width) * size_t(height) < kStripMinimumPixels ||
        header.progressive_mode || header.arith_code || header.restart_interval == 0 ||
        header.comps_in_scan != header.num_components)
        return false;
    for (int c = 0; c < header.num_components; ++c)
        if (header.comp_info[c].h_samp_factor != 1 || header.comp_info[c].v_samp_factor != 1)
            return false;
    // Without subsampling an MCU is one 8 x 8 block of each component.
    const unsigned mcusWide = unsigned(width + 7) / 8, mcusHigh = unsigned(height + 7) / 8;
    if (header.restart_interval % mcusWide != 0)
        return false;
    const unsigned rowsPerInterval = header.restart_interval / mcusWide; // MCU rows
    const unsigned intervals = (mcusHigh + rowsPerInterval - 1) / rowsPerInterval;
    Layout layout;
    if (!ReadLayout(data, size, &layout) || layout.rst.size() + 1 != intervals)
        return false;

    Picture result;
    result.format = PictureFormat::Bgra32;
    result.width = width;
    result.height = height;
    result.levels.resize(1);
    PictureLevel& level = result.levels[0];
    level.width = width;
    level.height = height;
    level.bytes.resize(size_t(width) * size_t(height) * 4);
    uint8_t* pixels = level.bytes.data();

    std::vector<char> failed(intervals, 0);
    ForEachBand(int(intervals), 1, [&](int first, int end) {
        const int firstRow = int(unsigned(first) * rowsPerInterval * 8);
        const int endRow = std::min(height, int(unsigned(end) * rowsPerInterval * 8));
        std::vector<uint8_t> strip(data, data + layout.codedBegin);
        strip[layout.frameHeight] = uint8_t((endRow - firstRow) >> 8);
        strip[layout.frameHeight + 1] = uint8_t(endRow - firstRow);
        for (int k = first; k < end; ++k) {
            const size_t from = k == 0 ? layout.codedBegin : layout.rst[size_t(k) - 1] + 2;
            const size_t to = size_t(k) + 1 == intervals ? layout.codedEnd : layout.rst[size_t(k)];
            if (k > first) {
                strip.push_back(0xFF);
                strip.push_back(uint8_t(0xD0 + (k - first - 1) % 8));
            }
            strip.insert(strip.end(), data + from, data + to);
        }
        strip.push_back(0xFF);
        strip.push_back(0xD9);
        if (!DecodeStrip(strip, width, firstRow, endRow - firstRow, pixels))
            failed[size_t(first)] = 1;
    });
    for (char f : failed)
        if (f)
            return false;
    *picture = std::move(result);
    return true;
}
