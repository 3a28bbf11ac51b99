// The run-time readers against damaged and hand-made files: every truncation
// of a valid file fails cleanly, specific corruptions fail with a message,
// and small .X fixtures exercise faces, normals and bad indices.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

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

// Fills every channel, alpha included, from a fixed seed, so each run builds the same samples. The
// byte comes from bits 16 to 23 because the low bits of such a generator repeat after very few
// steps.
Image Noise(int width, int height) {
    Image image(width, height);
    uint32_t s = 12345;
    for (uint8_t& b : image.rgba) {
        s = s * 214013 + 2531011;
        b = uint8_t(s >> 16);
    }
    return image;
}

// These four adapters give the readers one signature, so a sample can carry its own reader. The
// decoded result is dropped: callers look only at the return value and the message.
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

// A valid encoded file together with the reader that must accept it; the name only labels
// failures.
struct Sample {
    const char* name;
    std::vector<uint8_t> file;
    Reader read;
};

// Tests pick samples by position: 0 is the mipmapped DDS, 3 the palettised BMP, 4 the JPEG and 5
// the compressed .X. Inserting or reordering entries would send a format's damages to the wrong
// reader, so add new ones at the end.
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
        // For a file of 8000 bytes the step is 20: lengths 0 to 200 go one by one, then 220, 240
        // and so on to 7820, then one by one again to 7999. The full length is left out, as that
        // file is valid.
        for (size_t length = 0; length < s.file.size();
             length += length < 200 || length + 200 > s.file.size() ? 1 : step) {
            std::vector<uint8_t> cut(s.file.begin(), s.file.begin() + ptrdiff_t(length));
            cut.shrink_to_fit(); // so a read past the end lands outside the allocation
            std::string error;
            // ASSERT ends the whole test at the first accepted cut, which avoids hundreds of
            // reports for one broken check.
            ASSERT_FALSE(s.read(cut, &error))
                << s.name << " cut to " << length << " bytes was accepted";
            ASSERT_FALSE(error.empty()) << s.name << " cut to " << length;
        }
    }
}

TEST(Readers, FlippedBytesNeverCrash) {
    // Damage may or may not be detectable; it must never read or write out of bounds.
    for (const Sample& s : Samples()) {
        // The stride grows with the offset: every byte up to 16, every second one from there to
        // 32, every third after that. Headers are covered densely while long pixel data stays
        // quick.
        for (size_t at = 0; at < s.file.size(); at += 1 + at / 16) {
            std::vector<uint8_t> damaged = s.file;
            // XOR with a nonzero value changes the byte whatever it held. Each round starts from a
            // fresh copy, so just one byte is wrong at a time.
            damaged[at] ^= 0xA5;
            std::string error;
            // A damaged file may still be read, for instance when only a pixel changed. A refusal,
            // however, has to say why.
            if (!s.read(damaged, &error)) {
                EXPECT_FALSE(error.empty()) << s.name << " at " << at;
            }
        }
    }
}

// Copies in the machine's own byte order, which matches the little-endian fields of these formats
// on a little-endian machine. memcpy also allows unaligned offsets, such as 46 in a BMP. The
// caller keeps at + 4 within the file.
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    std::memcpy(&f[at], &v, 4);
}
void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
    std::memcpy(&f[at], &v, 2);
}

// A damage to a valid file and the words the reader's refusal must contain.
struct Damage {
    const char* message;
    // Edits the copy in place and may also lengthen it, as the appended block in the .X test does.
    std::function<void(std::vector<uint8_t>&)> apply;
};

// Each damage is applied to its own copy of the valid file, so damages never add up. Checking the
// message as well as the refusal proves that the intended check fired and not an earlier one.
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
    // Offsets count from the start of the file, with the four-byte magic included: 4 is the header
    // size, 16 the width, 28 the level count, 84 the four-character code and 112 the second caps
    // word. The 16 x 8 sample has five levels (16, 8, 4, 2, 1 wide), so 6 is one too many.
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
    // Offsets include the 14-byte file header: 10 is the pixel offset, 18 the width, 28 the bit
    // depth, 30 the compression and 46 the palette count. A row of 9 one-byte pixels is padded to
    // 12 bytes, so size - 12 is where the last stored row begins. Index 250 lies beyond a palette
    // limited to 200 colours.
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

TEST(JpegReader, RefusesSizesTheDataCannotHold) {
    // The frame header's height and width (big-endian, after the marker, its
    // length and the sample precision), raised far past what the few hundred
    // bytes of coded data can hold: refused before the picture is allocated.
    auto declare = [](uint16_t width, uint16_t height) {
        // The inner lambda captures by value because it runs after declare has returned, when
        // references to width and height would dangle.
        return [=](std::vector<uint8_t>& f) {
            for (size_t i = 0; i + 9 < f.size(); ++i) {
                // 0xC0 marks a baseline frame and 0xC2 a progressive one. Height comes before
                // width: 16384 is 0x4000, stored as 0x40, 0x00.
                if (f[i] == 0xFF && (f[i + 1] == 0xC0 || f[i + 1] == 0xC2)) {
                    f[i + 5] = uint8_t(height >> 8), f[i + 6] = uint8_t(height);
                    f[i + 7] = uint8_t(width >> 8), f[i + 8] = uint8_t(width);
                    return;
                }
            }
            // Without this a sample lacking a frame header would go to the reader undamaged, and
            // the failure would point at the wrong cause.
            ADD_FAILURE() << "no frame header";
        };
    };
    // A side of 16384 passes the range check and is refused for lack of data, while 16385 fails
    // the range check itself, so the two cases pin the limit from both sides.
    ExpectRefused(Samples()[4], {
                                    {"16384 x 16384 needs at least", declare(16384, 16384)},
                                    {"4096 x 512 needs at least", declare(4096, 512)},
                                    {"out of range", declare(16385, 16)},
                                });
}

TEST(XReader, RefusesDamagedBlocksAndSizes) {
    // After the 16-byte header come the total size at 16, then the first block: its unpacked size
    // at 20, its packed size at 22 and the "CK" mark at 24. The first block really unpacks to
    // 32768 bytes, so announcing 32767 makes its data one byte too long.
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
                           // One more block header: unpacked size 0x0100, packed size 2, and then
                           // only the mark. The blocks before it already reach the total, so the
                           // announced 256 bytes exceed it.
                           f.insert(f.end(), {0, 1, 2, 0, 'C', 'K'});
                       }},
                  });
}

// A binary .X file built token by token.
class XFixture {
public:
    // The header names the uncompressed binary form with 32-bit floats, so tokens follow directly,
    // with no block structure around them.
    XFixture() { Raw("xof 0303bin 0032", 16); }
    XFixture& Token(uint16_t t) { return Raw(&t, 2); }
    // A name is stored as its length and its characters, without the terminating zero.
    XFixture& Name(const char* name) {
        uint32_t n = uint32_t(std::strlen(name));
        return Token(xfile::kName).Raw(&n, 4).Raw(name, n);
    }
    // A list carries its own count, and one list may hold several fields in a row: {1, 4, 0, 1, 2,
    // 3} is one face, its four corners, and then their indices.
    XFixture& Ints(std::vector<uint32_t> v) {
        uint32_t n = uint32_t(v.size());
        return Token(xfile::kIntegerList).Raw(&n, 4).Raw(v.data(), n * 4);
    }
    XFixture& Floats(std::vector<float> v) {
        uint32_t n = uint32_t(v.size());
        return Token(xfile::kFloatList).Raw(&n, 4).Raw(v.data(), n * 4);
    }
    // Writes the type name and the brace without an instance name. Each Open needs its own Close,
    // unless a test wants an unfinished file.
    XFixture& Open(const char* type) { return Name(type).Token(xfile::kOpenBrace); }
    XFixture& Close() { return Token(xfile::kCloseBrace); }
    XFixture& Raw(const void* p, size_t n) {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p),
                     static_cast<const uint8_t*>(p) + n);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// A unit square in the plane z = 0, its four corners listed in order round the edge.
const std::vector<float> kQuad = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

TEST(XReader, SplitsPolygonsAndMatchesNormalsThroughTheirFaces) {
    XFixture x;
    // A template declaration ahead of the data has to be passed over without being taken for an
    // object.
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
    // The quad is split as a fan around its first corner: 0, 1, 2 and then 0, 2, 3.
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    // The normal face list is 1, 1, 0, 0, so corners 0 and 1 take the second normal (+z) and
    // corners 2 and 3 the first (-z). Pairing normals with vertices by position could not give
    // this result.
    EXPECT_EQ(mesh.normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, -1}));
    EXPECT_EQ(mesh.texCoords[5], 1.0f);
}

TEST(XReader, RefusesMeshesThatIndexOutsideTheirArrays) {
    struct Case {
        const char* what;
        // Writes only what goes inside the Mesh braces; the loop below opens and closes the
        // object.
        std::function<void(XFixture&)> body;
        const char* message;
    };
    const Case cases[] = {
        {"vertex index",
         [](XFixture& x) {
             // Four vertices have the indices 0 to 3, so 4 is the first one past the end.
             x.Ints({4}).Floats(kQuad).Ints({1, 3, 0, 1, 4});
         },
         "index past"},
        {"too few floats",
         [](XFixture& x) {
             // Five vertices need 15 floats, and the quad supplies 12.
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
             // The list holds a single normal, so index 1 in the last corner is already outside
             // it.
             x.Open("MeshNormals").Ints({1}).Floats({0, 0, 1}).Ints({1, 3, 0, 0, 1}).Close();
         },
         "MeshNormals"},
        {"texture coordinate count",
         [](XFixture& x) {
             x.Ints({4}).Floats(kQuad).Ints({1, 3, 0, 1, 2});
             // The three pairs are complete in themselves; what is wrong is that the mesh has four
             // vertices.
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
    // The file ends inside the Mesh, right after its vertices. Only the refusal is checked here,
    // not its wording.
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
    // The stored block's length 3 is followed by its complement 0xFFFC, and the check case spoils
    // that to 0xFEFC. In 0x07 the lowest bit is the final flag and the next two give type 3, which
    // deflate reserves.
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
        // The output starts out holding the dictionary, so with one 'd' in it a distance of 1 has
        // something to copy, and with none it reaches before the beginning.
        std::vector<uint8_t> out(c.dictionary, 'd');
        std::string error;
        bool ok = InflateRaw(c.stream.data(), c.stream.size(), &out, 0, c.maxOut, &error);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << error;
        if (!ok) {
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
    // The five bytes are present, but the dictionary is said to start at 5, the current end of the
    // output. A distance of 1 would step before that point and must be refused.
    std::vector<uint8_t> out(5, 'd');
    std::string error;
    EXPECT_FALSE(InflateRaw(backReference.data(), backReference.size(), &out, 5, 20, &error))
        << "the dictionary must not reach before dictionaryStart";
}

// Writes deflate's bit stream: fields least significant bit first, Huffman
// codes most significant bit first.
struct BitWriter {
    std::vector<uint8_t> bytes;
    // Bits written so far. A new byte is appended whenever this is a multiple of 8, so unused high
    // bits of the last byte stay zero.
    int used = 0;
    void Put(uint32_t value, int count) {
        for (int i = 0; i < count; ++i, ++used) {
            if (used % 8 == 0)
                bytes.push_back(0);
            bytes.back() |= uint8_t(((value >> i) & 1) << (used % 8));
        }
    }
    // Sends the code one bit at a time from the top; Put masks each shifted value down to its
    // lowest bit.
    void Code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i)
            Put(code >> i, 1);
    }
};

// The canonical codes of a set of code lengths.
std::vector<uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
    // Lengths must lie between 0 and 15, as they index these arrays directly.
    int count[16] = {}, next[16] = {};
    for (int length : lengths)
        count[length]++;
    // Length 0 means that a symbol is unused. Counting such symbols would shift the first code of
    // every length.
    count[0] = 0;
    // Finds the first code of each length. With 256 at one bit and 'a' and 257 at two, next[1] is
    // 0 and next[2] is (0 + 1) << 1 = 2, so 256 gets 0, 'a' gets 10 and 257 gets 11 in binary.
    for (int bits = 1, code = 0; bits < 16; ++bits)
        next[bits] = code = (code + count[bits - 1]) << 1;
    std::vector<uint32_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s])
            codes[s] = uint32_t(next[lengths[s]]++);
    return codes;
}

// One final dynamic block: its literal/length and distance code lengths
// (symbol -> length, the rest 0), sent through a code length code giving
// lengths 0-15 `lengthBits` bits each (4: complete; 5: half the patterns
// unused), then `symbols` (a length symbol is followed by its distance symbol).
std::vector<uint8_t> DynamicBlock(const std::map<int, int>& literalLengths,
                                  const std::map<int, int>& distanceLengths,
                                  const std::vector<int>& symbols, int lengthBits = 4) {
    // 258 entries reach as far as 257, the shortest length symbol, and deflate needs at least one
    // distance entry even if it is unused. Higher symbols in the maps extend the lists.
    std::vector<int> literals(258, 0), distances(1, 0);
    for (auto [symbol, length] : literalLengths) {
        if (symbol >= int(literals.size()))
            literals.resize(size_t(symbol) + 1, 0);
        literals[size_t(symbol)] = length;
    }
    for (auto [symbol, length] : distanceLengths) {
        if (symbol >= int(distances.size()))
            distances.resize(size_t(symbol) + 1, 0);
        distances[size_t(symbol)] = length;
    }
    BitWriter out;
    out.Put(1, 1); // final
    out.Put(2, 2); // dynamic
    // Deflate stores these counts less their minimum: 257 literal/length codes, 1 distance code
    // and 4 code length codes.
    out.Put(uint32_t(literals.size() - 257), 5);
    out.Put(uint32_t(distances.size() - 1), 5);
    out.Put(19 - 4, 4);
    // The order in which deflate sends the code length code's own lengths. Symbols 16 to 18 are
    // the repeat codes; they get length 0 here, so each length is sent singly.
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (int symbol : order)
        out.Put(symbol < 16 ? uint32_t(lengthBits) : 0, 3);
    // Sixteen equal lengths make the code for a length equal to the length itself. At 4 bits all
    // 16 patterns are used; at 5 bits only 16 of 32, which is the incomplete case.
    std::vector<int> lengthCode(16, lengthBits);
    std::vector<uint32_t> lengthCodes = CanonicalCodes(lengthCode);
    for (const std::vector<int>* set : {&literals, &distances})
        for (int length : *set)
            out.Code(lengthCodes[size_t(length)], lengthBits);
    std::vector<uint32_t> literalCodes = CanonicalCodes(literals);
    std::vector<uint32_t> distanceCodes = CanonicalCodes(distances);
    // Tells whether the next symbol is a distance. In {'a', 257, 0, 256} the 0 follows a length
    // symbol and so goes out in the distance code. No extra bits are written, so only symbols that
    // need none can be used.
    bool distanceNext = false;
    for (int symbol : symbols) {
        if (distanceNext)
            out.Code(distanceCodes[size_t(symbol)], distances[size_t(symbol)]);
        else
            out.Code(literalCodes[size_t(symbol)], literals[size_t(symbol)]);
        distanceNext = !distanceNext && symbol > 256;
    }
    return out.bytes;
}

TEST(Inflate, RefusesIncompleteCodesButASingleOneBitCode) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        bool ok;
        std::string output;
    };
    // A code is complete when its patterns use up the whole space: two one-bit codes do, while
    // three two-bit codes cover only three quarters. In the distance cases 'a' is followed by a
    // copy of length 3 at distance 1, which gives "aaaa".
    const Case cases[] = {
        {"complete codes", DynamicBlock({{'a', 1}, {256, 1}}, {}, {'a', 'a', 256}), true, "aa"},
        // Three of four two-bit patterns: the fourth is no code at all.
        {"incomplete literal/length code",
         DynamicBlock({{'a', 2}, {'b', 2}, {256, 2}}, {}, {'a', 'b', 256}), false, ""},
        {"single one-bit literal/length code", DynamicBlock({{256, 1}}, {}, {256}), true, ""},
        {"single two-bit literal/length code", DynamicBlock({{256, 2}}, {}, {256}), false, ""},
        {"single one-bit distance code",
         DynamicBlock({{'a', 2}, {257, 2}, {256, 1}}, {{0, 1}}, {'a', 257, 0, 256}), true, "aaaa"},
        {"incomplete distance code",
         DynamicBlock({{'a', 2}, {257, 2}, {256, 1}}, {{0, 2}, {1, 2}}, {'a', 257, 0, 256}), false,
         ""},
        {"incomplete code length code", DynamicBlock({{'a', 1}, {256, 1}}, {}, {'a', 256}, 5),
         false, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        std::string error;
        bool ok = InflateRaw(c.stream.data(), c.stream.size(), &out, 0, 100, &error);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << error;
        // Output is compared only on success; a refusal must instead call the stream malformed.
        if (ok)
            EXPECT_EQ(std::string(out.begin(), out.end()), c.output) << c.what;
        else
            EXPECT_NE(error.find("malformed"), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
