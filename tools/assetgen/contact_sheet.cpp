// Thumbnails in rows, each with its label. Pictures with alpha are shown
// twice: colour weighted by alpha over black, and the alpha as grey. The meshes are drawn as
// the wireframe of their front faces in the texture colour of their u, v.
#include "tools/assetgen/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <squish.h>

#include "d3dx/bmp_file.h"
#include "d3dx/dds_file.h"
#include "d3dx/jpeg_file.h"
#include "d3dx/xfile.h"
#include "tools/assetgen/file_io.h"
#include "tools/assetgen/image.h"
#include "tools/assetgen/label_font.h"
#include "tools/assetgen/png_io.h"

namespace {

// Reads the built asset files back and lays them out as labelled thumbnails on one PNG.
// WriteContactSheet calls the Add methods of Sheet in display order; each loads a file, decodes
// it, converts it to an RGBA Image and appends one or more tiles. Sheet::Write then places the
// tiles and draws them, so it has to come last. The first failure ends the run with a message and
// no sheet is written.
constexpr int kSheetWidth = 1720;
constexpr int kGap = 16;
constexpr int kLabelScale = 2;
// Seven font rows at scale 2 plus 8 pixels of space: 22 pixels under each picture.
constexpr int kLabelHeight = 7 * kLabelScale + 8;

struct Tile {
    Image image;
    std::string label;
};

// Swaps blue and red. The loop runs over the source bytes, so bgra must not hold more than width *
// height * 4 of them.
Image FromBgra(int width, int height, const std::vector<uint8_t>& bgra) {
    Image image(width, height);
    for (size_t i = 0; i < bgra.size(); i += 4) {
        image.rgba[i] = bgra[i + 2];
        image.rgba[i + 1] = bgra[i + 1];
        image.rgba[i + 2] = bgra[i];
        image.rgba[i + 3] = bgra[i + 3];
    }
    return image;
}

// Converts only the first level. DXT5 is unpacked by squish, which writes RGBA straight into the
// image, so the image must have its size beforehand; other formats go through BGRA.
bool PictureToImage(const Picture& picture, Image* image) {
    if (picture.levels.empty())
        return false;
    const PictureLevel& level = picture.levels[0];
    if (picture.format == PictureFormat::Dxt5) {
        *image = Image(level.width, level.height);
        squish::DecompressImage(image->rgba.data(), level.width, level.height, level.bytes.data(),
                                squish::kDxt5);
        return true;
    }
    std::vector<uint8_t> bgra;
    if (!PictureLevelToBgra(picture, 0, &bgra))
        return false;
    *image = FromBgra(level.width, level.height, bgra);
    return true;
}

// Fits image into maxWidth x maxHeight: box filter down, whole-pixel blocks up.
Image Fit(const Image& image, int maxWidth, int maxHeight) {
    // The smaller ratio keeps the proportions and fits both sides. A 4096 x 2048 map in a 512 x
    // 256 box gets 0.125, so each output pixel averages 8 x 8 source pixels.
    double scale = std::min(double(maxWidth) / image.width, double(maxHeight) / image.height);
    // Whole factors give source pixels blocks of equal size when enlarged. Factors between 1 and 2
    // stay fractional, so such a picture still fills its box.
    if (scale >= 2)
        scale = std::floor(scale);
    // At least one pixel a side, even for a very long and thin picture.
    int w = std::max(1, int(image.width * scale)), h = std::max(1, int(image.height * scale));
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The + 1 guarantees a source pixel when enlarging: at scale 3, x = 4 gives x0 = 1 and
            // (x + 1) / scale also cuts to 1, so x1 is raised to 2.
            int x0 = int(x / scale), x1 = std::max(x0 + 1, int((x + 1) / scale));
            int y0 = int(y / scale), y1 = std::max(y0 + 1, int((y + 1) / scale));
            x1 = std::min(x1, image.width);
            y1 = std::min(y1, image.height);
            int sum[4] = {0, 0, 0, 0}, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx, ++n)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += image.At(sx, sy)[c];
            // Each channel is averaged by itself, alpha included, so any weighting by alpha has to
            // be done before the picture gets here.
            for (int c = 0; c < 4; ++c)
                out.At(x, y)[c] = uint8_t(sum[c] / std::max(n, 1));
        }
    return out;
}

// Shows the colour as stored, whatever its alpha.
Image Opaque(const Image& image) {
    Image out = image;
    for (size_t i = 0; i < out.rgba.size(); i += 4)
        out.rgba[i + 3] = 255;
    return out;
}

// Colour weighted by alpha over black: how a blended sprite looks on the sky.
Image OverBlack(const Image& image) {
    Image out = image;
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        // The product is computed as int, so it can't overflow a byte: 200 at alpha 128 becomes
        // 25600 / 255 = 100.
        for (int c = 0; c < 3; ++c)
            out.rgba[i + c] = uint8_t(image.rgba[i + c] * image.rgba[i + 3] / 255);
        out.rgba[i + 3] = 255;
    }
    return out;
}

Image AlphaAsGrey(const Image& image) {
    Image out = image;
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = image.rgba[i + 3];
        out.rgba[i + 3] = 255;
    }
    return out;
}

// The front faces of the mesh as seen from a point above its equator, edges in
// the colour of the texture at their u, v.
Image DrawMesh(const XMesh& mesh, const Image& texture, int size) {
    Image out(size, size);
    for (size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    // The largest single coordinate stands for the radius, which fits a sphere centred on the
    // origin that touches an axis. Dividing by it draws the radius 100 and radius 1 meshes at the
    // same size.
    float radius = 0;
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        radius = std::max(radius, std::fabs(mesh.positions[i]));
    const float tilt = 0.35f, cosT = std::cos(tilt), sinT = std::sin(tilt);
    // Turns a vertex into pixel coordinates without perspective. The factor 0.45 leaves a margin
    // of 5% a side: at size 256, x from -1 to 1 lands between 12.8 and 243.2.
    auto project = [&](uint32_t v, float* sx, float* sy, float* depth) {
        float x = mesh.positions[v * 3] / radius, y = mesh.positions[v * 3 + 1] / radius,
              z = mesh.positions[v * 3 + 2] / radius;
        // Camera on -Z looking at +Z, raised a little so the north pole shows.
        float y2 = y * cosT + z * sinT, z2 = z * cosT - y * sinT;
        *sx = (x * 0.45f + 0.5f) * size;
        *sy = (0.5f - y2 * 0.45f) * size;
        *depth = z2;
    };
    // Steps along the longer axis by less than a pixel, so the line has no gaps. The + 1 keeps
    // steps above zero when both ends coincide.
    auto line = [&](float x0, float y0, float x1, float y1, const uint8_t* colour) {
        int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int s = 0; s <= steps; ++s) {
            int x = int(x0 + (x1 - x0) * s / steps), y = int(y0 + (y1 - y0) * s / steps);
            // Points outside are skipped one by one, so a line that leaves the picture is still
            // drawn where it is inside.
            if (x < 0 || y < 0 || x >= size || y >= size)
                continue;
            std::memcpy(out.At(x, y), colour, 3);
        }
    };
    for (size_t f = 0; f < mesh.FaceCount(); ++f) {
        float sx[3], sy[3], depth[3];
        for (int k = 0; k < 3; ++k)
            project(mesh.indices[f * 3 + k], &sx[k], &sy[k], &depth[k]);
        // Clockwise on screen (y down) is a positive signed area here: front-facing.
        float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sy[1] - sy[0]) * (sx[2] - sx[0]);
        // Faces seen edge-on have zero area and are dropped with the back faces.
        if (area <= 0)
            continue;
        // The first corner colours all three edges of the face.
        uint32_t v = mesh.indices[f * 3];
        // A u of exactly 1 would give texture.width, one past the last column, so it is held to
        // the last one.
        int tx = std::min(texture.width - 1, int(mesh.texCoords[v * 2] * texture.width));
        int ty = std::min(texture.height - 1, int(mesh.texCoords[v * 2 + 1] * texture.height));
        uint8_t colour[3];
        std::memcpy(colour, texture.At(tx, ty), 3);
        for (int k = 0; k < 3; ++k)
            line(sx[k], sy[k], sx[(k + 1) % 3], sy[(k + 1) % 3], colour);
    }
    return out;
}

// The first lines of a text file, in the label font.
Image DrawText(const std::vector<uint8_t>& text, int width, int height) {
    Image out(width, height);
    for (size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    std::string line;
    int y = 4;
    // Runs one step past the end and treats that as a line end, so a last line without one is
    // drawn too. At height 256 the y test allows 28 lines, the last at y = 247.
    for (size_t i = 0; i <= text.size() && y + 8 < height; ++i) {
        char c = i < text.size() ? char(text[i]) : '\n';
        if (c == '\r')
            continue;
        if (c == '\n') {
            // Cut to one character for every 6 pixels of width: 64 characters at width 384.
            DrawLabel(out, 4, y, line.substr(0, size_t(width / 6)), 1, 200, 220, 180);
            line.clear();
            y += 9;
        } else {
            line += c == '\t' ? ' ' : c;
        }
    }
    return out;
}

// Gathers tiles and draws them at the end. It keeps only a pointer to the caller's error string,
// which must outlive the sheet.
class Sheet {
public:
    Sheet(const std::string& dir, std::string* error) : dir(dir), error(error) {}

    bool Load(const std::string& name, std::vector<uint8_t>* bytes) {
        return ReadFileBytes(dir + "/" + name, bytes, error);
    }

    // The file name picks the reader: .jpg, then .dds, and everything else is read as BMP. The
    // member has the same name as the decoded type, hence the :: on the type.
    bool Picture(const std::string& name, Image* image) {
        std::vector<uint8_t> bytes;
        if (!Load(name, &bytes))
            return false;
        ::Picture picture;
        std::string readError;
        bool ok = name.find(".jpg") != std::string::npos
                      ? ReadJpeg(bytes.data(), bytes.size(), &picture, &readError)
                  : name.find(".dds") != std::string::npos
                      ? ReadDds(bytes.data(), bytes.size(), &picture, &readError)
                      : ReadBmpFile(bytes.data(), bytes.size(), &picture, &readError);
        if (!ok || !PictureToImage(picture, image)) {
            *error = name + ": " + readError;
            return false;
        }
        return true;
    }

    // Adds the picture of file `name`, fitted into the box, labelled.
    bool Add(const std::string& name, const std::string& label, int maxWidth, int maxHeight,
             bool alpha = false) {
        Image image;
        if (!Picture(name, &image))
            return false;
        // Alpha is applied before Fit averages, so the hidden colour of transparent pixels doesn't
        // bleed into the thumbnail.
        tiles.push_back(
            {Fit(alpha ? OverBlack(image) : Opaque(image), maxWidth, maxHeight), label});
        if (alpha)
            tiles.push_back({Fit(AlphaAsGrey(image), maxWidth, maxHeight), label + " ALPHA"});
        return true;
    }

    // The smaller mipmap levels of a DDS file side by side, each at twice the
    // size of the one after it, so the chain can be checked by eye.
    bool AddLevels(const std::string& name, const std::string& label) {
        std::vector<uint8_t> bytes;
        if (!Load(name, &bytes))
            return false;
        ::Picture picture;
        std::string readError;
        if (!ReadDds(bytes.data(), bytes.size(), &picture, &readError))
            return Fail(name + ": " + readError);
        const int height = 64;
        std::vector<Image> levels;
        int width = 0;
        // Starts at level 5, which for a 4096 x 2048 map is 128 x 64 and already fits the strip.
        for (size_t i = 5; i < picture.levels.size(); ++i) {
            const PictureLevel& level = picture.levels[i];
            Image image(level.width, level.height);
            // Unpacks as DXT5 without looking at the format, so only DXT5 files may be passed in.
            squish::DecompressImage(image.rgba.data(), level.width, level.height,
                                    level.bytes.data(), squish::kDxt5);
            // Enlarges each level towards the strip height of 64: a 64 x 32 level is doubled to
            // 128 x 64, and the 1 x 1 level becomes a 64 x 64 block.
            int scale = std::max(1, height / level.height);
            levels.push_back(Fit(Opaque(image), level.width * scale, level.height * scale));
            width += levels.back().width + 4;
        }
        // A file with no level 5 still gives a valid strip, one pixel wide.
        Image strip(std::max(width, 1), height);
        int x = 0;
        for (const Image& level : levels) {
            for (int y = 0; y < level.height; ++y)
                for (int lx = 0; lx < level.width; ++lx)
                    std::memcpy(strip.At(x + lx, y), level.At(lx, y), 4);
            x += level.width + 4;
        }
        tiles.push_back({strip, label});
        return true;
    }

    // Walks the icon directory by hand, a 6-byte header followed by 16-byte entries, and adds a
    // tile for each picture.
    bool AddIcon() {
        std::vector<uint8_t> bytes;
        if (!Load("101.ico", &bytes))
            return false;
        if (bytes.size() < 6)
            return Fail("101.ico: too short");
        int count = bytes[4] | bytes[5] << 8;
        for (int i = 0; i < count; ++i) {
            size_t entry = 6 + size_t(i) * 16;
            if (entry + 16 > bytes.size())
                return Fail("101.ico: truncated directory");
            // Copied with memcpy because the fields may not be aligned in the buffer. The file's
            // little-endian order is taken as the machine's own.
            uint32_t size, offset;
            std::memcpy(&size, &bytes[entry + 8], 4);
            std::memcpy(&offset, &bytes[entry + 12], 4);
            // The offset is tested first, so the subtraction can't wrap. The minimum of 40 bytes
            // covers the info header that is patched and read below.
            if (offset > bytes.size() || size > bytes.size() - offset || size < 40)
                return Fail("101.ico: bad entry");
            // The DIB counts colour and mask rows in its height: read the colour half.
            std::vector<uint8_t> dib(bytes.begin() + offset, bytes.begin() + offset + size);
            // A 32 x 32 icon stores a height of 64, which is halved to 32 in this copy before
            // ReadDib sees it.
            int32_t height;
            std::memcpy(&height, &dib[8], 4);
            height /= 2;
            std::memcpy(&dib[8], &height, 4);
            ::Picture picture;
            std::string readError;
            Image image;
            if (!ReadDib(dib.data(), dib.size(), &picture, &readError) ||
                !PictureToImage(picture, &image))
                return Fail("101.ico: " + readError);
            // Low byte of the header's bit count, enough for the 8 and 24 the build writes.
            int bits = dib[14];
            tiles.push_back({Fit(Opaque(image), 96, 96),
                             "101 " + std::to_string(image.width) + "/" + std::to_string(bits)});
        }
        return true;
    }

    bool AddMesh(const std::string& name, const std::string& label,
                 const std::string& textureName) {
        std::vector<uint8_t> bytes;
        if (!Load(name, &bytes))
            return false;
        XMesh mesh;
        std::string readError;
        if (!ReadXFile(bytes.data(), bytes.size(), &mesh, &readError))
            return Fail(name + ": " + readError);
        Image texture;
        // The texture is read from its asset file again, so the mesh is checked against the
        // encoded picture.
        if (!Picture(textureName, &texture))
            return false;
        tiles.push_back({DrawMesh(mesh, texture, 256), label});
        return true;
    }

    bool AddText(const std::string& name, const std::string& label) {
        std::vector<uint8_t> bytes;
        if (!Load(name, &bytes))
            return false;
        tiles.push_back({DrawText(bytes, 384, 256), label});
        return true;
    }

    // Places all tiles first, because the sheet's height is known only after the last row, then
    // draws them in a second pass.
    bool Write(const std::string& path) {
        // Flow layout: left to right, a new row when the width is used up.
        struct Place {
            int x, y;
        };
        // Entry t belongs to tiles[t]; both passes rely on the same order.
        std::vector<Place> places;
        int x = kGap, y = kGap, rowHeight = 0;
        for (const Tile& tile : tiles) {
            // The wider of picture and label counts, so a long label can't run into the next tile.
            int w = std::max(tile.image.width, LabelWidth(tile.label, kLabelScale));
            // The second test keeps a tile that is too wide from leaving an empty row when it
            // already stands at the left edge.
            if (x + w + kGap > kSheetWidth && x > kGap) {
                x = kGap;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            places.push_back({x, y});
            x += w + kGap;
            rowHeight = std::max(rowHeight, tile.image.height + kLabelHeight);
        }
        Image sheet(kSheetWidth, y + rowHeight + kGap);
        for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
            sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 48;
            sheet.rgba[i + 3] = 255;
        }
        for (size_t t = 0; t < tiles.size(); ++t) {
            const Tile& tile = tiles[t];
            const Place& p = places[t];
            // Runs from -1 to the size itself to draw a one-pixel border around the picture. The
            // gap around the tiles leaves room for it: the first tile at 16 has its border at 15.
            for (int ty = -1; ty <= tile.image.height; ++ty)
                for (int tx = -1; tx <= tile.image.width; ++tx) {
                    uint8_t* d = sheet.At(p.x + tx, p.y + ty);
                    bool border =
                        tx < 0 || ty < 0 || tx == tile.image.width || ty == tile.image.height;
                    if (border) {
                        d[0] = d[1] = d[2] = 110;
                    } else {
                        std::memcpy(d, tile.image.At(tx, ty), 3);
                    }
                }
            // Five pixels down clears the border line below the picture.
            DrawLabel(sheet, p.x, p.y + tile.image.height + 5, tile.label, kLabelScale, 255, 190,
                      90);
        }
        return WritePng(path, sheet, error);
    }

private:
    bool Fail(const std::string& message) {
        *error = message;
        return false;
    }

    std::string dir;
    std::string* error;
    std::vector<Tile> tiles;
};

} // namespace

bool WriteContactSheet(const std::string& assetDir, const std::string& pngPath,
                       std::string* error) {
    Sheet sheet(assetDir, error);
    // The order of the calls is the order on the sheet. The && chain stops at the first failure,
    // so the message of that file is not overwritten.
    bool ok =
        sheet.Add("410.dds", "410 COLOUR MAP DXT5", 512, 256) &&
        sheet.AddLevels("410.dds", "410 LEVELS 5-12") &&
        sheet.Add("412.jpg", "412 NORMAL MAP JPEG", 512, 256) &&
        sheet.Add("400.dds", "400 STAR SKY DXT5", 512, 256) &&
        sheet.AddMesh("501.x", "501 PLANET MESH", "410.dds") &&
        sheet.AddMesh("500.x", "500 SKY MESH", "400.dds") &&
        sheet.Add("235.jpg", "235 LOADING", 256, 256) && sheet.Add("234.jpg", "234 BAR", 512, 64) &&
        sheet.Add("110.bmp", "110 DIALOG", 240, 190) &&
        sheet.Add("247.bmp", "247 PREVIEW", 152, 112) &&
        sheet.Add("246.bmp", "246 PREVIEW", 152, 112) && sheet.AddIcon() &&
        sheet.Add("360.dds", "360 HALO", 256, 256, true) &&
        sheet.Add("361.jpg", "361 RAYS", 256, 256) && sheet.Add("362.jpg", "362 RAYS", 256, 256) &&
        sheet.Add("363.jpg", "363 DISC", 128, 128) &&
        sheet.Add("371.dds", "371 RIM DISC", 128, 128, true);
    // Testing ok in the condition skips the sprites after an earlier failure and ends the loop at
    // the first bad one.
    for (int id = 380; ok && id <= 395; ++id)
        ok = sheet.Add(std::to_string(id) + ".bmp", std::to_string(id), 128, 128);
    ok = ok && sheet.AddText("420.fx", "420 SHADER SOURCE");
    return ok && sheet.Write(pngPath);
}
