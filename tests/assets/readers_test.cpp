// The run-time readers against damaged and hand-made files: every truncation
// of a valid file fails cleanly, specific corruptions fail with a message,
// and small .X fixtures exercise faces, normals and bad indices.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "d3dx/bmp_file.h"
#include "d3dx/dds_file.h"
#include "d3dx/inflate.h"
#include "d3dx/jpeg_file.h"
#include "d3dx/xfile.h"
#include "d3dx/xfile_format.h"
#include "tests/assets/test_support.h"
#include "tools/assetgen/bmp_writer.h"
#include "tools/assetgen/dds_writer.h"
#include "tools/assetgen/jpeg_writer.h"
#include "tools/assetgen/quantise.h"
#include "tools/assetgen/sphere_mesh.h"
#include "tools/assetgen/xfile_writer.h"

namespace {

using Reader = std::function<bool(const std::vector<uint8_t>&, std::string*)>;

Image Noise(int width, int height) {
    Image image(width, height);
    uint32_t s = 12345;
    for (uint8_t& b : image.rgba) {
        s = s * 214013 + 2531011;
        b = uint8_t(s >> 16);
    }
    return image;
}

bool ReadAsDds(const std::vector<uint8_t>& f, std::string* e) {
    Picture p;
    return ReadDds(f.data(), f.size(), &p, e);
}
bool ReadAsBmp(const std::vector<uint8_t>& f, std::string* e) {
    Picture p;
    return ReadBmpFile(f.data(), f.size(), &p, e);
}
bool ReadAsJpeg(const std::vector<uint8_t>& f, std::string* e) {
    Picture p;
    return ReadJpeg(f.data(), f.size(), &p, e);
}
bool ReadAsX(const std::vector<uint8_t>& f, std::string* e) {
    XMesh m;
    return ReadXFile(f.data(), f.size(), &m, e);
}

struct Sample {
    const char* name;
    std::vector<uint8_t> file;
    Reader read;
};

std::vector<Sample> Samples() {
    std::vector<SphereVertex> sphere = BuildSphere(1.0f);
    sphere.resize(1536); // four bands: fast, and still two blocks
    return {
        {"DXT5 mipmapped DDS", EncodeDdsDxt5Mipmapped(Noise(16, 8), Dxt5Quality::Fast), ReadAsDds},
        {"A8R8G8B8 DDS", EncodeDdsArgb(Noise(8, 8)), ReadAsDds},
        {"grey BMP", EncodeGreyBmp(Noise(7, 5)), ReadAsBmp},
        {"palettised BMP", EncodePaletteBmp(QuantiseImage(Noise(9, 4), 200)), ReadAsBmp},
        {"JPEG", EncodeJpeg(Noise(24, 16), 90), ReadAsJpeg},
        {"compressed .X", PackXFile(EncodeSphereTokens(sphere)), ReadAsX},
    };
}

TEST(Readers, ReadTheirValidSamples) {
    for (const Sample& s : Samples()) {
        std::string error;
        EXPECT_TRUE(s.read(s.file, &error)) << s.name << ": " << error;
    }
}

TEST(Readers, EveryTruncationFailsWithAMessage) {
    for (const Sample& s : Samples()) {
        // Every length near the start and the end, and a spread between.
        size_t step = std::max<size_t>(1, s.file.size() / 400);
        for (size_t length = 0; length < s.file.size();
             length += length < 200 || length + 200 > s.file.size() ? 1 : step) {
            std::vector<uint8_t> cut(s.file.begin(), s.file.begin() + ptrdiff_t(length));
            cut.shrink_to_fit(); // so a read past the end lands outside the allocation
            std::string error;
            ASSERT_FALSE(s.read(cut, &error))
                << s.name << " cut to " << length << " bytes was accepted";
            ASSERT_FALSE(error.empty()) << s.name << " cut to " << length;
        }
    }
}

TEST(Readers, FlippedBytesNeverCrash) {
    // Damage may or may not be detectable; it must never read or write out of bounds.
    for (const Sample& s : Samples()) {
        for (size_t at = 0; at < s.file.size(); at += 1 + at / 16) {
            std::vector<uint8_t> damaged = s.file;
            damaged[at] ^= 0xA5;
            std::string error;
            if (!s.read(damaged, &error)) {
                EXPECT_FALSE(error.empty()) << s.name << " at " << at;
            }
        }
    }
}

void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    std::memcpy(&f[at], &v, 4);
}
void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
    std::memcpy(&f[at], &v, 2);
}

// A damage to a valid file and the words the reader's refusal must contain.
struct Damage {
    const char* message;
    std::function<void(std::vector<uint8_t>&)> apply;
};

void ExpectRefused(const Sample& sample, const std::vector<Damage>& damages) {
    for (const Damage& damage : damages) {
        std::vector<uint8_t> file = sample.file;
        damage.apply(file);
        std::string error;
        EXPECT_FALSE(sample.read(file, &error))
            << sample.name << ": expected \"" << damage.message << "\"";
        EXPECT_NE(error.find(damage.message), std::string::npos) << sample.name << ": " << error;
    }
}

TEST(DdsReader, RefusesMalformedHeaders) {
    ExpectRefused(Samples()[0], {
                                    {"not a DDS file", [](auto& f) { f[0] = 'X'; }},
                                    {"header size", [](auto& f) { Put32(f, 4, 100); }},
                                    {"levels exceed", [](auto& f) { Put32(f, 28, 6); }},
                                    {"neither DXT5 nor A8R8G8B8",
                                     [](auto& f) { Put32(f, 84, 0x31545844); }}, // DXT1
                                    {"out of range", [](auto& f) { Put32(f, 16, 0); }},
                                    {"cube maps", [](auto& f) { Put32(f, 112, 0x200); }},
                                });
}

TEST(BmpReader, RefusesMalformedHeaders) {
    ExpectRefused(Samples()[3],
                  {
                      {"not a BMP file", [](auto& f) { f[1] = 'X'; }},
                      {"bits per pixel", [](auto& f) { Put16(f, 28, 4); }},
                      {"compressed", [](auto& f) { Put32(f, 30, 1); }},
                      {"palette of 300", [](auto& f) { Put32(f, 46, 300); }},
                      {"offset lies outside", [](auto& f) { Put32(f, 10, 0x7FFFFFFF); }},
                      {"out of range", [](auto& f) { Put32(f, 18, 0); }},
                      // The first pixel of the top row, stored last.
                      {"outside the palette", [](auto& f) { f[f.size() - 12] = 250; }},
                  });
}

TEST(XReader, RefusesDamagedBlocksAndSizes) {
    ExpectRefused(Samples()[5],
                  {
                      {"encodings are read", [](auto& f) { f[8] = 't'; }},
                      {"total size", [](auto& f) { Put32(f, 16, U32At(&f[16]) + 1); }},
                      {"total size", [](auto& f) { Put32(f, 16, U32At(&f[16]) - 1); }},
                      {"impossible", [](auto& f) { Put32(f, 16, 0x7FFFFFFF); }},
                      {"\"CK\"", [](auto& f) { f[24] = 'X'; }},
                      {"claims 0", [](auto& f) { Put16(f, 20, 0); }},
                      {"claims 40000", [](auto& f) { Put16(f, 20, 40000); }},
                      {"larger than announced", [](auto& f) { Put16(f, 20, 32767); }},
                      {"more than the total size",
                       [](auto& f) {
                           f.insert(f.end(), {0, 1, 2, 0, 'C', 'K'});
                       }},
                  });
}

// A binary .X file built token by token.
class XFixture {
public:
    XFixture() { Raw("xof 0303bin 0032", 16); }
    XFixture& Token(uint16_t t) { return Raw(&t, 2); }
    XFixture& Name(const char* name) {
        uint32_t n = uint32_t(std::strlen(name));
        return Token(xfile::kName).Raw(&n, 4).Raw(name, n);
    }
    XFixture& Ints(std::vector<uint32_t> v) {
        uint32_t n = uint32_t(v.size());
        return Token(xfile::kIntegerList).Raw(&n, 4).Raw(v.data(), n * 4);
    }
    XFixture& Floats(std::vector<float> v) {
        uint32_t n = uint32_t(v.size());
        return Token(xfile::kFloatList).Raw(&n, 4).Raw(v.data(), n * 4);
    }
    XFixture& Open(const char* type) { return Name(type).Token(xfile::kOpenBrace); }
    XFixture& Close() { return Token(xfile::kCloseBrace); }
    XFixture& Raw(const void* p, size_t n) {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p),
                     static_cast<const uint8_t*>(p) + n);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

const std::vector<float> kQuad = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

TEST(XReader, SplitsPolygonsAndMatchesNormalsThroughTheirFaces) {
    XFixture x;
    x.Token(xfile::kTemplate)
        .Name("Unused")
        .Token(xfile::kOpenBrace)
        .Token(xfile::kDword)
        .Name("n")
        .Token(xfile::kSemicolon)
        .Close();
    x.Open("Frame").Open("Mesh").Ints({4}).Floats(kQuad).Ints({1, 4, 0, 1, 2, 3});
    // Normals listed in another order than the vertices.
    x.Open("MeshNormals").Ints({2}).Floats({0, 0, -1, 0, 0, 1}).Ints({1, 4, 1, 1, 0, 0}).Close();
    x.Open("MeshTextureCoords").Ints({4}).Floats({0, 0, 1, 0, 1, 1, 0, 1}).Close();
    x.Open("MeshMaterialList").Ints({0, 0}).Close().Close().Close();
    XMesh mesh;
    std::string error;
    ASSERT_TRUE(ReadXFile(x.bytes.data(), x.bytes.size(), &mesh, &error)) << error;
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh.normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, -1}));
    EXPECT_EQ(mesh.texCoords[5], 1.0f);
}

TEST(XReader, RefusesMeshesThatIndexOutsideTheirArrays) {
    struct Case {
        const char* what;
        std::function<void(XFixture&)> body;
        const char* message;
    };
    const Case cases[] = {
        {"vertex index",
         [](XFixture& x) {
             x.Ints({4}).Floats(kQuad).Ints({1, 3, 0, 1, 4});
         },
         "index past"},
        {"too few floats",
         [](XFixture& x) {
             x.Ints({5}).Floats(kQuad).Ints({1, 3, 0, 1, 2});
         },
         "vertices"},
        {"face count",
         [](XFixture& x) {
             x.Ints({4}).Floats(kQuad).Ints({2, 3, 0, 1, 2});
         },
         "faces"},
        {"two corners",
         [](XFixture& x) {
             x.Ints({4}).Floats(kQuad).Ints({1, 2, 0, 1});
         },
         "faces"},
        {"normal index",
         [](XFixture& x) {
             x.Ints({4}).Floats(kQuad).Ints({1, 3, 0, 1, 2});
             x.Open("MeshNormals").Ints({1}).Floats({0, 0, 1}).Ints({1, 3, 0, 0, 1}).Close();
         },
         "MeshNormals"},
        {"texture coordinate count",
         [](XFixture& x) {
             x.Ints({4}).Floats(kQuad).Ints({1, 3, 0, 1, 2});
             x.Open("MeshTextureCoords").Ints({3}).Floats({0, 0, 1, 0, 1, 1}).Close();
         },
         "MeshTextureCoords"},
    };
    for (const Case& c : cases) {
        XFixture x;
        x.Open("Mesh");
        c.body(x);
        x.Close();
        XMesh mesh;
        std::string error;
        EXPECT_FALSE(ReadXFile(x.bytes.data(), x.bytes.size(), &mesh, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    XFixture unclosed;
    unclosed.Open("Frame").Open("Mesh").Ints({4}).Floats(kQuad);
    XMesh mesh;
    std::string error;
    EXPECT_FALSE(ReadXFile(unclosed.bytes.data(), unclosed.bytes.size(), &mesh, &error));
    XFixture none;
    none.Open("Frame").Close();
    EXPECT_FALSE(ReadXFile(none.bytes.data(), none.bytes.size(), &mesh, &error));
    EXPECT_NE(error.find("no Mesh"), std::string::npos) << error;
}

TEST(Inflate, RefusesStreamsThatBreakTheirBounds) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        size_t dictionary; // bytes already in the output
        size_t maxOut;
        bool ok;
    };
    // Fixed-code block: literal 'a' (0x61 -> code 0x91, 8 bits), then end of block.
    // A stored block of 3 bytes "xyz".
    const std::vector<uint8_t> stored = {0x01, 0x03, 0x00, 0xFC, 0xFF, 'x', 'y', 'z'};
    // Fixed codes: a match of length 3 at distance 1, then end: refers to the dictionary.
    const std::vector<uint8_t> backReference = {0x03, 0x02, 0x00};
    const Case cases[] = {
        {"stored block", stored, 0, 10, true},
        {"stored block over the limit", stored, 0, 2, false},
        {"stored length check", {0x01, 0x03, 0x00, 0xFC, 0xFE, 'x', 'y', 'z'}, 0, 10, false},
        {"block type 3", {0x07, 0x00}, 0, 10, false},
        {"back reference into the dictionary", backReference, 1, 10, true},
        {"back reference before the output", backReference, 0, 10, false},
        {"empty stream", {}, 0, 10, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(c.dictionary, 'd');
        std::string error;
        bool ok = InflateRaw(c.stream.data(), c.stream.size(), &out, 0, c.maxOut, &error);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << error;
        if (!ok) {
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
    std::vector<uint8_t> out(5, 'd');
    std::string error;
    EXPECT_FALSE(InflateRaw(backReference.data(), backReference.size(), &out, 5, 20, &error))
        << "the dictionary must not reach before dictionaryStart";
}

} // namespace
