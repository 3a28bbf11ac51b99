// JPEG decoding through libjpeg-turbo, with its fatal errors turned into a
// return value instead of an exit.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

#include "d3dx/jpeg_file.h"
#include "d3dx/linux/jpeg_strips.h"

namespace {

struct ErrorTrap {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    const void* file; // the whole file, for the strip decoder
    size_t fileSize;
};

void OnFatal(j_common_ptr info) {
    ErrorTrap* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    longjmp(trap->jump, 1);
}

// Warnings (a corrupt entropy segment, data ending early) mean a damaged file:
// treat them as errors rather than hand back a half-grey picture.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0)
        OnFatal(info);
}

// Refuses a declared picture size that the file is too short to hold, before
// the decoder takes the picture's memory: a 40-byte header can claim
// 16384 x 16384. Arithmetic coding has no such floor, and the Windows decoder
// does not read it either, so such files are refused too.
void CheckDataCanHold(jpeg_decompress_struct* info) {
    ErrorTrap* trap = reinterpret_cast<ErrorTrap*>(info->err);
    if (info->arith_code) {
        std::snprintf(trap->message, JMSG_LENGTH_MAX, "arithmetic-coded files are not supported");
        longjmp(trap->jump, 1);
    }
    // The component with the most blocks (the header has set out each one's).
    size_t blocks = 0;
    for (int c = 0; c < info->num_components; ++c) {
        const jpeg_component_info& component = info->comp_info[c];
        blocks = std::max(blocks, size_t(component.width_in_blocks) * component.height_in_blocks);
    }
    size_t least = JpegLeastBytes(blocks, info->progressive_mode ? 1 : 2);
    if (info->src->bytes_in_buffer < least) {
        std::snprintf(trap->message, JMSG_LENGTH_MAX,
                      "picture size %u x %u needs at least %zu bytes of data, the file has %zu",
                      info->image_width, info->image_height, least, info->src->bytes_in_buffer);
        longjmp(trap->jump, 1);
    }
}

// Decodes into *picture; every libjpeg failure jumps back to ReadJpeg.
void Decode(jpeg_decompress_struct* info, Picture* picture) {
    jpeg_read_header(info, TRUE);
    if (info->image_width == 0 || info->image_height == 0 || info->image_width > 16384 ||
        info->image_height > 16384) {
        std::snprintf(reinterpret_cast<ErrorTrap*>(info->err)->message, JMSG_LENGTH_MAX,
                      "picture size %u x %u is out of range", info->image_width,
                      info->image_height);
        longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
    }
    CheckDataCanHold(info);
    info->out_color_space = JCS_EXT_BGRA; // the fourth byte comes out as 0xFF
    const ErrorTrap* whole = reinterpret_cast<ErrorTrap*>(info->err);
    if (DecodeJpegInStrips(*info, whole->file, whole->fileSize, picture))
        return; // the same rows, decoded on several threads
    jpeg_start_decompress(info);
    picture->format = PictureFormat::Bgra32;
    picture->width = int(info->output_width);
    picture->height = int(info->output_height);
    picture->levels.resize(1);
    PictureLevel& level = picture->levels[0];
    level.width = picture->width;
    level.height = picture->height;
    level.bytes.resize(size_t(level.width) * level.height * 4);
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = level.bytes.data() + size_t(info->output_scanline) * level.width * 4;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
}

} // namespace

bool ReadJpeg(const void* data, size_t size, Picture* out, std::string* error) {
    if (size < 4 || size > 0x7FFFFFFF) {
        if (error)
            *error = "JPEG: file too short or too large";
        return false;
    }
    // Nothing set between setjmp and a jump lives in this frame: the state
    // sits behind pointers fixed before setjmp.
    std::unique_ptr<jpeg_decompress_struct> info(new jpeg_decompress_struct());
    std::unique_ptr<ErrorTrap> trap(new ErrorTrap());
    std::unique_ptr<Picture> picture(new Picture());
    info->err = jpeg_std_error(&trap->manager);
    trap->manager.error_exit = OnFatal;
    trap->manager.emit_message = OnMessage;
    trap->file = data;
    trap->fileSize = size;
    jpeg_create_decompress(info.get());
    if (setjmp(trap->jump)) {
        jpeg_destroy_decompress(info.get());
        if (error)
            *error = std::string("JPEG: ") + trap->message;
        return false;
    }
    jpeg_mem_src(info.get(), static_cast<const unsigned char*>(data),
                 static_cast<unsigned long>(size));
    Decode(info.get(), picture.get());
    jpeg_destroy_decompress(info.get());
    *out = std::move(*picture);
    return true;
}
