// The asset tool's writers, each read back through the run-time readers:
// DDS kinds with their flags and levels, grey and palettised BMP files, the
// colour quantiser, icons, JPEG, MSZIP packing and CRLF line ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "d3dx/bmp_file.h"
#include "d3dx/dds_file.h"
#include "d3dx/dds_format.h"
#include "d3dx/jpeg_file.h"
#include "d3dx/xfile.h"
#include "tests/assets/test_support.h"
#include "tools/assetgen/asset_build.h"
#include "tools/assetgen/bmp_writer.h"
#include "tools/assetgen/dds_writer.h"
#include "tools/assetgen/icon_writer.h"
#include "tools/assetgen/jpeg_writer.h"
#include "tools/assetgen/quantise.h"
#include "tools/assetgen/sphere_mesh.h"
#include "tools/assetgen/xfile_writer.h"

namespace {

// A smooth picture with every channel varying: what the maps look like.
Image Gradient(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.At(x, y);
            // The divisor stays at 1 or more, so a one-pixel side does not divide by zero; on
            // longer sides the ramp reaches exactly 255 at the last pixel.
            p[0] = uint8_t(255 * x / std::max(1, width - 1));
            p[1] = uint8_t(255 * y / std::max(1, height - 1));
            p[2] = uint8_t(128 + 100 * std::sin(x * 0.05 + y * 0.03));
            // Alpha wraps at 256, so unlike the other channels it has sharp jumps: along the top
            // row x = 36 gives 252 and x = 37 gives 3.
            p[3] = uint8_t((x * 7 + y * 3) & 255);
        }
    return image;
}

TEST(DdsWriter, EachKindCarriesItsFlagsCapsAndLevels) {
    const uint32_t base = dds::kCaps | dds::kHeight | dds::kWidth | dds::kPixelFormat;
    // 16 x 8 pixels make 4 x 2 blocks of 16 bytes, hence the linear size of 128; the uncompressed
    // case expects the bytes of one row instead, 64.
    Image image = Gradient(16, 8);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        uint32_t flags, caps, pitchOrLinearSize;
        int levels;
        PictureFormat format;
    };
    const Case cases[] = {
        {"DXT5", EncodeDdsDxt5(image, Dxt5Quality::Fast), base | dds::kLinearSize,
         dds::kCapsTexture, 16 * 8, 1, PictureFormat::Dxt5},
        {"DXT5 mipmapped", EncodeDdsDxt5Mipmapped(image, Dxt5Quality::Fast),
         base | dds::kLinearSize | dds::kMipMapCount,
         dds::kCapsComplex | dds::kCapsTexture | dds::kCapsMipMap, 16 * 8, 5, PictureFormat::Dxt5},
        {"A8R8G8B8", EncodeDdsArgb(image), base | dds::kPitch, dds::kCapsTexture | dds::kCapsAlpha,
         16 * 4, 1, PictureFormat::Bgra32},
    };
    for (const Case& c : cases) {
        Picture picture;
        DdsHeaderInfo info;
        std::string error;
        ASSERT_TRUE(ReadDds(c.file.data(), c.file.size(), &picture, &error, &info))
            << c.name << ": " << error;
        EXPECT_EQ(info.flags, c.flags) << c.name;
        EXPECT_EQ(info.caps, c.caps) << c.name;
        EXPECT_EQ(info.pitchOrLinearSize, c.pitchOrLinearSize) << c.name;
        // A single-level file is expected to store 0 here, not 1.
        EXPECT_EQ(info.mipMapCount, c.levels > 1 ? uint32_t(c.levels) : 0u) << c.name;
        EXPECT_EQ(int(picture.levels.size()), c.levels) << c.name;
        EXPECT_EQ(picture.format, c.format) << c.name;
        int w = 16, h = 8;
        for (const PictureLevel& level : picture.levels) {
            EXPECT_EQ(level.width, w) << c.name;
            EXPECT_EQ(level.height, h) << c.name;
            // Each side halves but stops at 1: 16 x 8, 8 x 4, 4 x 2, 2 x 1, 1 x 1, which are the
            // five levels.
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
    }
}

TEST(DdsWriter, ArgbStoresBlueGreenRedAlphaBytes) {
    Image image(2, 1);
    const uint8_t pixels[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::copy(pixels, pixels + 8, image.rgba.begin());
    std::vector<uint8_t> file = EncodeDdsArgb(image);
    // Four bytes of magic and a 124-byte header come before the two four-byte pixels.
    ASSERT_EQ(file.size(), 128u + 8u);
    const uint8_t expected[8] = {30, 20, 10, 40, 70, 60, 50, 80};
    EXPECT_TRUE(std::equal(expected, expected + 8, file.begin() + 128));
}

TEST(DdsWriter, Dxt5KeepsColourAndAlphaClose) {
    Image image = Gradient(64, 32);
    for (Dxt5Quality quality : {Dxt5Quality::Fast, Dxt5Quality::Cluster}) {
        std::vector<uint8_t> file = EncodeDdsDxt5(image, quality);
        std::vector<uint8_t> decoded = DecodeDxt5(file.data() + 128, 64, 32);
        double error = 0;
        for (size_t i = 0; i < decoded.size(); ++i)
            error += std::abs(int(decoded[i]) - int(image.rgba[i]));
        // The mean runs over all four channels together, so one channel may be off by more than 4
        // if the others make up for it.
        EXPECT_LT(error / decoded.size(), 4.0) << "quality " << int(quality);
    }
}

TEST(DdsWriter, HalvingAveragesEachBlockOfFour) {
    Image image(2, 2);
    // The sum is 555, which shows up the rounding: plain division by 4 would give 138.
    const uint8_t values[4] = {0, 100, 200, 255};
    for (int i = 0; i < 4; ++i)
        std::fill(image.rgba.begin() + i * 4, image.rgba.begin() + i * 4 + 4, values[i]);
    Image half = HalveImage(image);
    ASSERT_EQ(half.width, 1);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.At(0, 0)[0], 139); // (555 + 2) / 4
    // A side of 1 must stay 1 when halved, not become 0.
    Image wide(4, 1);
    Image halfWide = HalveImage(wide);
    EXPECT_EQ(halfWide.width, 2);
    EXPECT_EQ(halfWide.height, 1);
}

TEST(BmpWriter, GreyFilesHaveTheGreyPaletteAndBottomUpRows) {
    Image image(5, 3); // odd width: rows are padded to four bytes
    // Row 2 is left as the constructor made it; the check on the first stored row needs it to be
    // 0.
    for (int x = 0; x < 5; ++x) {
        image.At(x, 0)[0] = 255; // top row white
        image.At(x, 1)[0] = uint8_t(x * 10);
    }
    std::vector<uint8_t> file = EncodeGreyBmp(image);
    // Two headers of 14 and 40 bytes, 256 palette entries of four bytes, then three rows of 5
    // pixels padded to 8.
    ASSERT_EQ(file.size(), 14u + 40 + 1024 + 8 * 3);
    EXPECT_EQ(U32At(&file[10]), 14u + 40 + 1024) << "pixel offset";
    EXPECT_EQ(int32_t(U32At(&file[22])), 3) << "positive height: bottom-up";
    EXPECT_EQ(U16At(&file[28]), 8);
    EXPECT_EQ(U32At(&file[46]), 256u) << "colours used";
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(U32At(&file[54 + i * 4]), i << 16 | i << 8 | i);
    const uint8_t* rows = &file[14 + 40 + 1024];
    EXPECT_EQ(rows[0], 0) << "the first stored row is the bottom one";
    EXPECT_EQ(rows[16], 255) << "the last stored row is the top one";

    Picture picture;
    std::string error;
    ASSERT_TRUE(ReadBmpFile(file.data(), file.size(), &picture, &error)) << error;
    EXPECT_EQ(picture.levels[0].bytes[0], 255) << "read back top first";
    // Rows come back without padding, so 5 + 3 is x = 3 in the second row, which was set to 30.
    EXPECT_EQ(picture.levels[0].bytes[5 + 3], 30);
}

TEST(Quantiser, FewColoursSurviveExactly) {
    Image image(16, 16);
    const uint32_t colours[5] = {0x000000, 0xC0602A, 0xFFFFFF, 0x203040, 0x7F7F7F};
    for (int i = 0; i < 256; ++i) {
        // 7 and 5 share no factor, so the index cycles through 0, 2, 4, 1, 3 and each colour is
        // used.
        uint32_t c = colours[(i * 7) % 5];
        image.rgba[i * 4] = uint8_t(c >> 16);
        image.rgba[i * 4 + 1] = uint8_t(c >> 8);
        image.rgba[i * 4 + 2] = uint8_t(c);
    }
    PalettisedImage reduced = QuantiseImage(image, 225);
    // The palette must hold just the colours in use, not be filled up to the limit.
    EXPECT_EQ(reduced.palette.size(), 5u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(reduced.palette[reduced.index[i]], colours[(i * 7) % 5]) << i;
}

TEST(Quantiser, ManyColoursKeepTheLimitAndStayClose) {
    Image image = Gradient(240, 190);
    // For 16 colours only the palette size is checked; the closeness bound applies from 225 up.
    for (int limit : {225, 255, 16}) {
        PalettisedImage reduced = QuantiseImage(image, limit);
        EXPECT_LE(int(reduced.palette.size()), limit);
        // Compare block means: dithering trades per-pixel error for correct local averages.
        double error = 0;
        int blocks = 0;
        // 190 is not a multiple of 4, so the last two rows fall outside the 47 rows of blocks and
        // are not compared.
        for (int by = 0; by + 4 <= 190; by += 4)
            for (int bx = 0; bx + 4 <= 240; bx += 4, ++blocks)
                for (int c = 0; c < 3; ++c) {
                    double want = 0, got = 0;
                    for (int y = by; y < by + 4; ++y)
                        for (int x = bx; x < bx + 4; ++x) {
                            want += image.At(x, y)[c];
                            // Palette entries are 0xRRGGBB, so shifts of 16, 8 and 0 pick the same
                            // channel as c = 0, 1 and 2 in the image.
                            got += (reduced.palette[reduced.index[size_t(y) * 240 + x]] >>
                                    (16 - 8 * c)) &
                                   255;
                        }
                    // Both sums cover 16 pixels, so this is the difference of the means; errors of
                    // opposite sign inside a block cancel out.
                    error += std::fabs(want - got) / 16;
                }
        // Three levels is about where banding starts to show on a smooth sky.
        if (limit >= 225) {
            EXPECT_LT(error / (blocks * 3), 3.0) << limit << " colours";
        }
    }
}

TEST(BmpWriter, PalettisedFilesReadBackAsThePicture) {
    PalettisedImage image = QuantiseImage(Gradient(152, 112), 255);
    std::vector<uint8_t> file = EncodePaletteBmp(image);
    EXPECT_EQ(U32At(&file[46]), image.palette.size()) << "colour count";
    Picture picture;
    std::string error;
    ASSERT_TRUE(ReadBmpFile(file.data(), file.size(), &picture, &error)) << error;
    ASSERT_EQ(picture.palette.size(), image.palette.size());
    // Entries read back carry 255 in the top byte, so the expected side sets it too.
    for (size_t i = 0; i < image.palette.size(); ++i)
        EXPECT_EQ(picture.palette[i], 0xFF000000u | image.palette[i]);
    // These bytes are palette indices, not colours. Comparing whole vectors also checks the row
    // order and the size.
    EXPECT_EQ(picture.levels[0].bytes, image.index);
}

TEST(IconWriter, EntriesPointAtDoubleHeightDibsWithMasks) {
    std::vector<IconPicture> pictures;
    for (int bits : {8, 24})
        for (int size : {16, 32, 48}) {
            Image image = Gradient(size, size);
            // Overwriting Gradient's alpha in two rows makes their mask bits known in advance.
            for (int x = 0; x < size; ++x)
                image.At(x, 0)[3] = 0; // top row transparent
            for (int x = 0; x < size; ++x)
                image.At(x, 1)[3] = 255; // second row opaque
            pictures.push_back({image, bits});
        }
    std::vector<uint8_t> file = EncodeIcon(pictures);
    ASSERT_EQ(U16At(&file[2]), 1);
    ASSERT_EQ(U16At(&file[4]), 6);
    // A six-byte header and six 16-byte entries put the first picture at offset 102.
    uint32_t expectedOffset = 6 + 16 * 6;
    for (int i = 0; i < 6; ++i) {
        const uint8_t* e = &file[6 + 16 * i];
        int size = pictures[size_t(i)].image.width, bits = pictures[size_t(i)].bitsPerPixel;
        EXPECT_EQ(e[0], size);
        EXPECT_EQ(U16At(e + 6), bits);
        uint32_t bytes = U32At(e + 8), offset = U32At(e + 12);
        EXPECT_EQ(offset, expectedOffset);
        expectedOffset += bytes;
        // This has to stop the test before the reads below, which go through a bare pointer into
        // the file.
        ASSERT_LE(offset + bytes, file.size());
        const uint8_t* dib = &file[offset];
        // The doubled height counts the colour rows and the mask rows stored after them.
        EXPECT_EQ(int32_t(U32At(dib + 8)), size * 2);
        // Rows round up to 32 bits: 48 pixels at 24 bits take 144 bytes, and their mask row takes
        // 8 rather than 6.
        uint32_t colourStride = ((uint32_t(size) * bits + 31) / 32) * 4,
                 maskStride = ((uint32_t(size) + 31) / 32) * 4;
        uint32_t palette = bits == 8 ? 1024 : 0;
        // For 16 pixels at 8 bits this is 40 + 1024 + (16 + 4) * 16 = 1384.
        EXPECT_EQ(bytes, 40 + palette + (colourStride + maskStride) * size);
        // The mask is bottom-up too: its last row is the picture's top row.
        const uint8_t* mask = dib + 40 + palette + colourStride * size;
        // A set mask bit means transparent; the one byte read covers the first eight pixels of the
        // row.
        EXPECT_EQ(mask[maskStride * (size - 1)], 0xFF) << "transparent top row";
        EXPECT_EQ(mask[maskStride * (size - 2)], 0x00) << "opaque second row";
    }
    // The pictures follow each other without gaps, and the last must end where the file does.
    EXPECT_EQ(expectedOffset, file.size());
}

TEST(JpegWriter, WritesBaselineFullChromaThatReadsBack) {
    Image image = Gradient(64, 48);
    std::vector<uint8_t> file = EncodeJpeg(image, 95);
    // Walk the markers to the frame header.
    size_t i = 2;
    // The walk begins after the two-byte start marker. A segment's big-endian length counts itself
    // but not its marker, so a length of 16 moves 18 bytes on. A progressive frame (C2) stops the
    // walk as well, so that it fails the baseline check below.
    while (i + 4 < file.size() && !(file[i] == 0xFF && file[i + 1] >= 0xC0 && file[i + 1] <= 0xC2))
        i += 2 + (size_t(file[i + 2]) << 8 | file[i + 3]);
    // The last field read below is at i + 17. A walk that ran out without finding a frame also
    // ends here.
    ASSERT_LT(i + 18, file.size());
    EXPECT_EQ(file[i + 1], 0xC0) << "baseline frame";
    ASSERT_EQ(file[i + 9], 3) << "three components";
    // Each component takes three bytes; the one read here holds its two sampling factors, both 1.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(file[i + 11 + 3 * c], 0x11) << "component " << c << " at full resolution";

    Picture picture;
    std::string error;
    ASSERT_TRUE(ReadJpeg(file.data(), file.size(), &picture, &error)) << error;
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 48);
    double difference = 0;
    const std::vector<uint8_t>& bgra = picture.levels[0].bytes;
    for (size_t p = 0; p < 64 * 48; ++p) {
        // The picture is stored blue first, so 2 - c lines up with the image's red, green and
        // blue.
        for (int c = 0; c < 3; ++c)
            difference += std::abs(int(bgra[p * 4 + 2 - c]) - int(image.rgba[p * 4 + c]));
        // JPEG carries no alpha, so the result must be opaque whatever alpha the source had.
        EXPECT_EQ(bgra[p * 4 + 3], 255);
    }
    EXPECT_LT(difference / (64 * 48 * 3), 2.0);
}

TEST(XFileWriter, PacksAnyLengthIntoFullBlocks) {
    // Lengths on and off the block edge: 0 gives no blocks, 1 and 32768 give one, 65536 gives two,
    // and 100000 gives four, the last holding 1696 bytes.
    for (size_t length : {size_t(0), size_t(1), size_t(32768), size_t(65536), size_t(100000)}) {
        std::vector<uint8_t> tokens(length);
        // Only bits 13 to 20 of the product are kept, so the tokens are the same with a 32-bit or
        // 64-bit size_t.
        for (size_t i = 0; i < length; ++i)
            tokens[i] = uint8_t((i * 2654435761u) >> 13); // poorly compressible
        std::vector<uint8_t> file = PackXFile(tokens);
        std::vector<uint8_t> unpacked;
        std::vector<XBlockInfo> blocks;
        std::string error;
        ASSERT_TRUE(UnpackXFile(file.data(), file.size(), &unpacked, &error, &blocks))
            << length << ": " << error;
        // The stored size counts the 16 header bytes, as the unpacked output does; the block count
        // below is worked out from the tokens alone.
        EXPECT_EQ(U32At(&file[16]), length + 16);
        EXPECT_EQ(blocks.size(), (length + 32767) / 32768) << length;
        ASSERT_EQ(unpacked.size(), length + 16);
        EXPECT_TRUE(std::equal(tokens.begin(), tokens.end(), unpacked.begin() + 16)) << length;
    }
}

TEST(XFileWriter, LaterBlocksUseThePreviousBlockAsDictionary) {
    // The second block repeats the first: with the dictionary it packs to almost nothing.
    std::vector<uint8_t> tokens(65536);
    // The copy lies exactly 32768 bytes back, the furthest a deflate match can reach, so the whole
    // window is needed.
    for (size_t i = 0; i < 32768; ++i)
        tokens[i] = tokens[i + 32768] = uint8_t((i * 2654435761u) >> 13);
    std::vector<uint8_t> file = PackXFile(tokens);
    std::vector<uint8_t> unpacked;
    std::vector<XBlockInfo> blocks;
    std::string error;
    ASSERT_TRUE(UnpackXFile(file.data(), file.size(), &unpacked, &error, &blocks)) << error;
    ASSERT_EQ(blocks.size(), 2u);
    // A deflate match covers up to 258 bytes, so 128 matches are enough for the repeated block.
    EXPECT_LT(blocks[1].packedSize, 1000);
    EXPECT_TRUE(std::equal(tokens.begin(), tokens.end(), unpacked.begin() + 16));
}

TEST(XFileWriter, SphereMeshHasTheStatedCountsAndLayout) {
    std::vector<SphereVertex> vertices = BuildSphere(1.0f);
    EXPECT_EQ(vertices.size(), 48384u);
    std::vector<uint8_t> file = PackXFile(EncodeSphereTokens(vertices));
    XMesh mesh;
    std::string error;
    ASSERT_TRUE(ReadXFile(file.data(), file.size(), &mesh, &error)) << error;
    // 16128 * 3 = 48384, the vertex count above, so there are three stored vertices for each face.
    EXPECT_EQ(mesh.FaceCount(), 16128u);
    ASSERT_EQ(mesh.VertexCount(), vertices.size());
    for (size_t v = 0; v < vertices.size(); ++v) {
        // Floats are compared exactly: packing and reading must not change a value.
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(mesh.positions[v * 3 + k], vertices[v].position[k]);
        for (int k = 0; k < 2; ++k)
            ASSERT_EQ(mesh.texCoords[v * 2 + k], vertices[v].uv[k]);
    }
}

TEST(ShaderText, LineEndsBecomeCrlf) {
    struct Case {
        std::string in, out;
    };
    // An existing CRLF is not doubled, a lone CR counts as a line end, and a last line without an
    // end does not gain one.
    const Case cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"\n\n", "\r\n\r\n"},
        {"", ""},
        {"\xC0\xE1\n", "\xC0\xE1\r\n"}, // Windows-1251 text passes through untouched
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out = ToCrlf(std::vector<uint8_t>(c.in.begin(), c.in.end()));
        EXPECT_EQ(std::string(out.begin(), out.end()), c.out);
    }
}

TEST(AssetCatalogue, BuildWritesTheFilesThePackingExpects) {
    // Sets ignore order and repeats, so only a name present on one side alone fails the test.
    std::set<std::string> written;
    for (const std::string& name : AssetFileNames())
        written.insert(name);
    std::set<std::string> packed;
    std::istringstream list(HALVANE_ASSET_NAMES);
    // Names are split at commas and not trimmed, so a space after a comma would become part of the
    // name.
    for (std::string name; std::getline(list, name, ',');)
        packed.insert(name);
    EXPECT_EQ(written, packed);
}

} // namespace
