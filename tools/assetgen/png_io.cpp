// PNG through libpng's simplified interface.
#include "tools/assetgen/png_io.h"

#include <png.h>

#include "tools/assetgen/file_io.h"
#include "tools/assetgen/jpeg_writer.h"

// Moves RGBA pictures between files and memory. Writing hands the pixels straight to libpng, while
// reading loads the whole file first so that its leading bytes can choose the decoder. Failures
// return false with a reason in *error.
bool WritePng(const std::string& path, const Image& image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
        *error = "cannot write " + path + ": " + png.message;
        return false;
    }
    return true;
}

bool ReadPicture(const std::string& path, Image* image, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, &bytes, error))
        return false;
    // FF D8 opens a JPEG stream. The size test comes first so that a very short file is not
    // indexed past its end.
    if (bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        if (!DecodeJpegFile(bytes, image)) {
            *error = path + " is not a readable JPEG file";
            return false;
        }
        return true;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        *error = path + " is neither PNG nor JPEG: " + png.message;
        return false;
    }
    // Set between the two calls because begin_read fills in the file's own format; this asks
    // finish_read to convert to RGBA.
    png.format = PNG_FORMAT_RGBA;
    *image = Image(int(png.width), int(png.height));
    if (!png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) {
        *error = "cannot read " + path + ": " + png.message;
        return false;
    }
    return true;
}
