// Texture levels made from decoded pictures: sizes, level counts, formats,
// filters, colour keys, the reuse of stored DXT5 blocks, and the same bytes
// whatever the number of threads.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "d3dx/dxt5_codec.h"
#include "d3dx/parallel.h"
#include "d3dx/texture_image.h"

namespace {

// A Bgra32 picture whose pixel (x, y) is (x, y, x + y, 255) in B, G, R, A.
Picture Gradient(int width, int height) {
    Picture p;
    p.format = PictureFormat::Bgra32;
    p.width = width;
    p.height = height;
    PictureLevel level;
    level.width = width;
    level.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            level.bytes.insert(level.bytes.end(),
                               {uint8_t(x), uint8_t(y), uint8_t(x + y), uint8_t(255)});
        }
    }
    p.levels.push_back(level);
    return p;
}

// A one-row picture of grey values.
Picture GreyRow(std::vector<uint8_t> values) {
    Picture p;
    p.format = PictureFormat::Bgra32;
    p.width = int(values.size());
    p.height = 1;
    PictureLevel level;
    level.width = p.width;
    level.height = 1;
    for (uint8_t v : values)
        level.bytes.insert(level.bytes.end(), {v, v, v, 255});
    p.levels.push_back(level);
    return p;
}

TextureImage Build(const Picture& picture, TextureRequest request) {
    TextureImage image;
    std::string error;
    EXPECT_TRUE(BuildTextureImage(picture, request, &image, &error)) << error;
    return image;
}

TEST(TextureImage, SizesAndLevelCountsFollowTheRequest) {
    struct Case {
        UINT width, height, levels, maxWidth;
        UINT expectWidth, expectHeight, expectLevels;
    } cases[] = {
        {D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, 128, 64, 8}, // rounded up, full chain
        {0, 0, 0, 0, 128, 64, 8},
        {D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 0, 0, 100, 50, 7},
        {64, 64, 1, 0, 64, 64, 1},
        {256, 32, 3, 0, 256, 32, 3},
        {16, 8, 40, 0, 16, 8, 5},                                    // no more than the full chain
        {D3DX_DEFAULT, D3DX_DEFAULT, D3DX_FROM_FILE, 0, 128, 64, 1}, // the file has one level
        {4096, 2048, 0, 2048, 2048, 2048, 12},                       // kept within the device
    };
    Picture picture = Gradient(100, 50);
    for (const Case& c : cases) {
        TextureRequest request;
        request.width = c.width;
        request.height = c.height;
        request.levels = c.levels;
        request.format = D3DFMT_A8R8G8B8;
        request.maxWidth = request.maxHeight = c.maxWidth;
        TextureImage image = Build(picture, request);
        EXPECT_EQ(image.width, c.expectWidth);
        EXPECT_EQ(image.height, c.expectHeight);
        ASSERT_EQ(image.levels.size(), c.expectLevels);
        for (UINT i = 0; i < c.expectLevels; ++i) {
            UINT w = std::max<UINT>(1, c.expectWidth >> i),
                 h = std::max<UINT>(1, c.expectHeight >> i);
            EXPECT_EQ(image.levels[i].size(), size_t(w) * h * 4) << "level " << i;
        }
    }
}

TEST(TextureImage, FormatsAreMadeAndUnknownOnesRefused) {
    Picture picture = Gradient(8, 8);
    TextureRequest request;
    request.format = D3DFMT_DXT5;
    TextureImage dxt = Build(picture, request);
    EXPECT_EQ(dxt.format, D3DFMT_DXT5);
    ASSERT_EQ(dxt.levels.size(), 4u);
    EXPECT_EQ(dxt.levels[0].size(), 4u * 16); // 2 x 2 blocks
    EXPECT_EQ(dxt.levels[3].size(), 16u);     // 1 x 1 still takes a block

    request.format = D3DFMT_UNKNOWN; // the file's kind: A8R8G8B8 for pixels
    EXPECT_EQ(Build(picture, request).format, D3DFMT_A8R8G8B8);

    Picture translucent = Gradient(4, 4);
    for (size_t i = 3; i < translucent.levels[0].bytes.size(); i += 4)
        translucent.levels[0].bytes[i] = 7;
    request.format = D3DFMT_X8R8G8B8;
    TextureImage opaque = Build(translucent, request);
    for (size_t i = 3; i < opaque.levels[0].size(); i += 4)
        EXPECT_EQ(opaque.levels[0][i], 255);

    TextureImage image;
    std::string error;
    request.format = D3DFMT_R5G6B5;
    EXPECT_FALSE(BuildTextureImage(picture, request, &image, &error));
    EXPECT_NE(error.find("is not one we make"), std::string::npos) << error;
    request.format = D3DFMT_A8R8G8B8;
    request.mipFilter = 9;
    EXPECT_FALSE(BuildTextureImage(picture, request, &image, &error));
    EXPECT_NE(error.find("unknown mip filter 9"), std::string::npos) << error;
}

TEST(TextureImage, FiltersResizeAsNamedAndWrapUnlessMirrored) {
    struct Case {
        DWORD filter;
        std::vector<uint8_t> source;
        UINT width;
        std::vector<uint8_t> expected; // grey of each output pixel
    } cases[] = {
        // Box: the average of each pair.
        {D3DX_FILTER_BOX, {0, 64, 128, 255}, 2, {32, 192}},
        // Point: one source pixel each.
        {D3DX_FILTER_POINT, {0, 64, 128, 255}, 2, {64, 255}},
        // Triangle: weights 1, 3, 3, 1 around each output pixel; off the left
        // edge it wraps to the last pixel, or mirrors back onto the first.
        {D3DX_FILTER_TRIANGLE, {0, 64, 128, 255}, 2, {72, 152}},
        {D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR_U, {0, 64, 128, 255}, 2, {40, 184}},
        // None: the overlap is copied, the rest is transparent black.
        {D3DX_FILTER_NONE, {10, 20}, 4, {10, 20, 0, 0}},
        // Linear upscaling halfway between two pixels.
        {D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR, {0, 200}, 4, {0, 50, 150, 200}},
    };
    for (const Case& c : cases) {
        TextureRequest request;
        request.width = c.width;
        request.height = 1;
        request.levels = 1;
        request.format = D3DFMT_A8R8G8B8;
        request.filter = c.filter;
        TextureImage image = Build(GreyRow(c.source), request);
        ASSERT_EQ(image.levels[0].size(), c.expected.size() * 4);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(image.levels[0][4 * i], c.expected[i], 1)
                << "filter " << c.filter << " pixel " << i;
        }
    }
}

TEST(TextureImage, MipLevelsComeFromTheLevelAboveWithTheMipFilter) {
    Picture checker = GreyRow({0, 255, 0, 255});
    checker.height = 2;
    checker.levels[0].height = 2;
    std::vector<uint8_t> second = {255, 255, 255, 255, 0, 0, 0, 255,
                                   255, 255, 255, 255, 0, 0, 0, 255};
    checker.levels[0].bytes.insert(checker.levels[0].bytes.end(), second.begin(), second.end());
    TextureRequest request;
    request.format = D3DFMT_A8R8G8B8;
    request.mipFilter = D3DX_DEFAULT; // box
    TextureImage box = Build(checker, request);
    ASSERT_EQ(box.levels.size(), 3u);
    EXPECT_NEAR(box.levels[1][0], 128, 1);
    EXPECT_NEAR(box.levels[2][0], 128, 1);
    request.mipFilter = D3DX_FILTER_POINT;
    TextureImage point = Build(checker, request);
    EXPECT_TRUE(point.levels[1][0] == 0 || point.levels[1][0] == 255);
}

// A Bgra32 picture of random bytes, alpha included.
Picture Noise(int width, int height, unsigned seed) {
    Picture p = Gradient(width, height);
    std::mt19937 random(seed);
    for (uint8_t& b : p.levels[0].bytes)
        b = uint8_t(random());
    return p;
}

// Every path that filters in bands of rows, on one thread and on several:
// halving with the box filter, resizing up and down with the others, mirrored
// or wrapped, and a chain made from the picture's own pixels (taken, not copied).
TEST(TextureImage, LevelsAreTheSameOnOneThreadAndOnSeveral) {
    struct Case {
        int width, height;
        UINT outWidth, outHeight;
        DWORD filter, mipFilter;
        D3DFORMAT format;
    } cases[] = {
        {1024, 512, 1024, 512, D3DX_DEFAULT, D3DX_DEFAULT,
         D3DFMT_A8R8G8B8}, // the normal map's path
        {1000, 300, 1024, 512, D3DX_FILTER_TRIANGLE, D3DX_FILTER_TRIANGLE, D3DFMT_X8R8G8B8},
        {700, 900, 256, 256, D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR, D3DX_FILTER_BOX,
         D3DFMT_A8R8G8B8},
        {300, 200, 256, 128, D3DX_FILTER_BOX, D3DX_FILTER_POINT, D3DFMT_DXT5},
    };
    for (const Case& c : cases) {
        const Picture picture = Noise(c.width, c.height, unsigned(c.width));
        TextureRequest request;
        request.width = c.outWidth;
        request.height = c.outHeight;
        request.levels = 0;
        request.format = c.format;
        request.filter = c.filter;
        request.mipFilter = c.mipFilter;
        SetParallelThreads(1);
        const TextureImage one = Build(picture, request);
        for (unsigned threads : {2u, 5u, 16u}) {
            SetParallelThreads(threads);
            const TextureImage several = Build(picture, request);
            ASSERT_EQ(one.levels.size(), several.levels.size());
            for (size_t i = 0; i < one.levels.size(); ++i)
                EXPECT_EQ(one.levels[i], several.levels[i])
                    << c.width << " x " << c.height << " level " << i << " on " << threads;
            Picture taken = picture;
            TextureImage fromTaken;
            std::string error;
            ASSERT_TRUE(BuildTextureImage(std::move(taken), request, &fromTaken, &error)) << error;
            EXPECT_EQ(fromTaken.levels, one.levels) << c.width << " x " << c.height;
            EXPECT_TRUE(taken.levels.empty()); // what was left of it is freed
        }
    }
    SetParallelThreads(0);
}

TEST(TextureImage, ColourKeyTurnsMatchingPixelsTransparentBlack) {
    Picture picture = GreyRow({10, 20, 10});
    TextureRequest request;
    request.width = D3DX_DEFAULT_NONPOW2;
    request.levels = 1;
    request.format = D3DFMT_A8R8G8B8;
    request.colourKey = 0xFF0A0A0A;
    TextureImage image = Build(picture, request);
    std::vector<uint8_t> expected = {0, 0, 0, 0, 20, 20, 20, 255, 0, 0, 0, 0};
    EXPECT_EQ(image.levels[0], expected);
}

TEST(TextureImage, StoredDxt5LevelsAreCopiedWhenTheSizesMatch) {
    Picture dxt;
    dxt.format = PictureFormat::Dxt5;
    dxt.width = 8;
    dxt.height = 8;
    for (int size = 8, n = 0; size >= 2; size /= 2, ++n) {
        std::vector<uint8_t> pixels(size_t(size) * size * 4, uint8_t(40 * n + 20));
        PictureLevel level;
        level.width = level.height = size;
        EncodeDxt5(pixels.data(), size, size, &level.bytes);
        level.bytes[12] ^= 0x01; // a mark the encoder would not make (same colour)
        dxt.levels.push_back(level);
    }
    TextureRequest request;
    request.format = D3DFMT_DXT5;
    request.filter = request.mipFilter = D3DX_FILTER_TRIANGLE;
    TextureImage image = Build(dxt, request);
    ASSERT_EQ(image.levels.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(image.levels[i], dxt.levels[i].bytes) << i;
    // Taken from the picture instead of copied, the levels are the same.
    Picture taken = dxt;
    TextureImage fromTaken;
    std::string error;
    ASSERT_TRUE(BuildTextureImage(std::move(taken), request, &fromTaken, &error)) << error;
    EXPECT_EQ(fromTaken.levels, image.levels);
    // The 1 x 1 level the file lacks is made from the 2 x 2 one.
    std::vector<uint8_t> last;
    DecodeDxt5(image.levels[3].data(), 1, 1, &last);
    EXPECT_NEAR(last[0], 100, 8);

    // At another size the blocks are made anew from the decoded pixels.
    request.width = request.height = 4;
    TextureImage smaller = Build(dxt, request);
    EXPECT_NE(smaller.levels[0], dxt.levels[1].bytes);
    std::vector<uint8_t> pixels;
    DecodeDxt5(smaller.levels[0].data(), 4, 4, &pixels);
    EXPECT_NEAR(pixels[0], 20, 8);
    // DXT5 pictures asked for as A8R8G8B8 are decoded.
    request.format = D3DFMT_A8R8G8B8;
    request.width = request.height = D3DX_DEFAULT;
    TextureImage decoded = Build(dxt, request);
    EXPECT_NEAR(decoded.levels[1][0], 60, 8);
}

TEST(Dxt5Codec, RoundTripsFlatBlocksExactlyAndGradientsClosely) {
    // Flat colour and alpha extremes survive exactly; a block's colours keep
    // the four-colour order (first endpoint above the second) when they differ.
    const int width = 10, height = 6; // not multiples of four
    std::vector<uint8_t> pixels(width * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(y * width + x) * 4];
            // Colours along a line through colour space, as DXT5 can hold them.
            int t = x + 4 * y;
            p[0] = uint8_t(t * 3);
            p[1] = uint8_t(255 - t * 3);
            p[2] = uint8_t(t * 2);
            p[3] = (x + y) % 2 ? 255 : 0;
        }
    }
    std::vector<uint8_t> blocks, back;
    EncodeDxt5(pixels.data(), width, height, &blocks);
    ASSERT_EQ(blocks.size(), 3u * 2 * 16);
    DecodeDxt5(blocks.data(), width, height, &back);
    ASSERT_EQ(back.size(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        int tolerance = i % 4 == 3 ? 0 : 16;
        EXPECT_NEAR(back[i], pixels[i], tolerance) << "byte " << i;
    }
    for (size_t b = 0; b < blocks.size(); b += 16) {
        uint16_t c0 = uint16_t(blocks[b + 8] | blocks[b + 9] << 8);
        uint16_t c1 = uint16_t(blocks[b + 10] | blocks[b + 11] << 8);
        EXPECT_GT(c0, c1) << "block " << b / 16;
    }
    std::vector<uint8_t> flat(16 * 4);
    for (size_t i = 0; i < flat.size(); i += 4)
        flat[i] = 0, flat[i + 1] = 0, flat[i + 2] = 255, flat[i + 3] = 128;
    EncodeDxt5(flat.data(), 4, 4, &blocks);
    DecodeDxt5(blocks.data(), 4, 4, &back);
    EXPECT_EQ(back, flat);
}

} // namespace
