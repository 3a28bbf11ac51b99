// Binary .X tokens and their MSZIP packing through zlib.
#include "tools/assetgen/xfile_writer.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include <zlib.h>

#include "d3dx/xfile_format.h"
#include "tools/assetgen/file_io.h"

namespace {

using namespace xfile;

// Writes a sphere mesh as a binary .X token stream and compresses it. EncodeSphereTokens drives a
// TokenWriter, which appends to one byte vector: first the templates, then nested data objects
// whose values follow the declared member order. The writer does not check nesting, so an opened
// brace needs its own End. PackXFile then takes the finished stream and cuts it into linked
// compressed blocks.
class TokenWriter {
public:
    std::vector<uint8_t> out;

    void Token(uint16_t token) { PutU16(&out, token); }
    // The length goes in front and no terminating zero is written.
    void Name(const char* name) {
        Token(kName);
        PutU32(&out, uint32_t(std::strlen(name)));
        out.insert(out.end(), name, name + std::strlen(name));
    }
    void Integer(uint32_t value) {
        Token(kInteger);
        PutU32(&out, value);
    }
    // A GUID written as text, "3D82AB44-62DA-11CF-AB39-0020AF71E433".
    void Guid(const char* text) {
        Token(kGuid);
        // Reads digits at fixed offsets that step over the dashes, so the text must have exactly
        // the 8-4-4-4-12 layout without braces. std::stoul throws when it finds no hex digit.
        auto hex = [&](int at, int digits) {
            return uint32_t(std::stoul(std::string(text + at, size_t(digits)), nullptr, 16));
        };
        // The first three groups are written as numbers, the last eight bytes singly in text
        // order: "AB39-0020AF71E433" ends as AB 39 00 20 AF 71 E4 33.
        PutU32(&out, hex(0, 8));
        PutU16(&out, hex(9, 4));
        PutU16(&out, hex(14, 4));
        out.push_back(uint8_t(hex(19, 2)));
        out.push_back(uint8_t(hex(21, 2)));
        for (int i = 0; i < 6; ++i)
            out.push_back(uint8_t(hex(24 + 2 * i, 2)));
    }
    // The prefix counts the integers in the list, not the mesh items they describe; an item count
    // is itself one of the values.
    void Integers(const std::vector<uint32_t>& values) {
        Token(kIntegerList);
        PutU32(&out, uint32_t(values.size()));
        for (uint32_t v : values)
            PutU32(&out, v);
    }
    void Floats(const std::vector<float>& values) {
        Token(kFloatList);
        PutU32(&out, uint32_t(values.size()));
        // The floats are copied in the machine's own byte order, which on a little-endian machine
        // is the order the format uses.
        size_t at = out.size();
        out.resize(at + values.size() * 4);
        std::memcpy(out.data() + at, values.data(), values.size() * 4);
    }

    // Template members, as "DWORD nVertices;" and "array Vector vertices[nVertices];".
    void Member(uint16_t type, const char* name) {
        Token(type);
        Name(name);
        Token(kSemicolon);
    }
    void NamedMember(const char* type, const char* name) {
        Name(type);
        Name(name);
        Token(kSemicolon);
    }
    // A typeName takes precedence over type, so callers with a template as element pass 0 for
    // type. Without a countName the size is the literal count: "matrix" becomes an array of 16
    // floats, while "vertices" takes its size from the member nVertices.
    void Array(uint16_t type, const char* typeName, const char* name, const char* countName,
               uint32_t count = 0) {
        Token(kArray);
        if (typeName)
            Name(typeName);
        else
            Token(type);
        Name(name);
        Token(kOpenBracket);
        if (countName)
            Name(countName);
        else
            Integer(count);
        Token(kCloseBracket);
        Token(kSemicolon);
    }
    // Three dots in brackets declare an open template, one that accepts child objects of any kind.
    // Mesh and Frame need this for the objects nested in them below.
    void Open() {
        Token(kOpenBracket), Token(kDot), Token(kDot), Token(kDot), Token(kCloseBracket);
    }
    // Limits the child objects to the one named template, here Material inside MeshMaterialList.
    void Restrict(const char* name, const char* guid) {
        Token(kOpenBracket);
        Name(name);
        Guid(guid);
        Token(kCloseBracket);
    }
    // Leaves the brace open for the members that follow; End closes it.
    void BeginTemplate(const char* name, const char* guid) {
        Token(kTemplate);
        Name(name);
        Token(kOpenBrace);
        Guid(guid);
    }
    void End() { Token(kCloseBrace); }
};

// A template comes before those that use it as a member type, for example Vector and MeshFace
// before Mesh, and Matrix4x4 before FrameTransformMatrix. Readers recognise templates by GUID, so
// these values and the member order must stay as they are.
void WriteTemplates(TokenWriter& w) {
    w.BeginTemplate("Header", "3D82AB43-62DA-11CF-AB39-0020AF71E433");
    w.Member(kWord, "major");
    w.Member(kWord, "minor");
    w.Member(kDword, "flags");
    w.End();
    w.BeginTemplate("Vector", "3D82AB5E-62DA-11CF-AB39-0020AF71E433");
    w.Member(kFloat, "x");
    w.Member(kFloat, "y");
    w.Member(kFloat, "z");
    w.End();
    w.BeginTemplate("Coords2d", "F6F23F44-7686-11CF-8F52-0040333594A3");
    w.Member(kFloat, "u");
    w.Member(kFloat, "v");
    w.End();
    w.BeginTemplate("Matrix4x4", "F6F23F45-7686-11CF-8F52-0040333594A3");
    w.Array(kFloat, nullptr, "matrix", nullptr, 16);
    w.End();
    w.BeginTemplate("ColorRGBA", "35FF44E0-6C7C-11CF-8F52-0040333594A3");
    w.Member(kFloat, "red");
    w.Member(kFloat, "green");
    w.Member(kFloat, "blue");
    w.Member(kFloat, "alpha");
    w.End();
    w.BeginTemplate("ColorRGB", "D3E16E81-7835-11CF-8F52-0040333594A3");
    w.Member(kFloat, "red");
    w.Member(kFloat, "green");
    w.Member(kFloat, "blue");
    w.End();
    w.BeginTemplate("TextureFilename", "A42790E1-7810-11CF-8F52-0040333594A3");
    w.Member(kLpstr, "filename");
    w.End();
    w.BeginTemplate("Material", "3D82AB4D-62DA-11CF-AB39-0020AF71E433");
    w.NamedMember("ColorRGBA", "faceColor");
    w.Member(kFloat, "power");
    w.NamedMember("ColorRGB", "specularColor");
    w.NamedMember("ColorRGB", "emissiveColor");
    w.Open();
    w.End();
    w.BeginTemplate("MeshFace", "3D82AB5F-62DA-11CF-AB39-0020AF71E433");
    w.Member(kDword, "nFaceVertexIndices");
    w.Array(kDword, nullptr, "faceVertexIndices", "nFaceVertexIndices");
    w.End();
    w.BeginTemplate("MeshTextureCoords", "F6F23F40-7686-11CF-8F52-0040333594A3");
    w.Member(kDword, "nTextureCoords");
    w.Array(0, "Coords2d", "textureCoords", "nTextureCoords");
    w.End();
    w.BeginTemplate("MeshMaterialList", "F6F23F42-7686-11CF-8F52-0040333594A3");
    w.Member(kDword, "nMaterials");
    w.Member(kDword, "nFaceIndexes");
    w.Array(kDword, nullptr, "faceIndexes", "nFaceIndexes");
    w.Restrict("Material", "3D82AB4D-62DA-11CF-AB39-0020AF71E433");
    w.End();
    w.BeginTemplate("MeshNormals", "F6F23F43-7686-11CF-8F52-0040333594A3");
    w.Member(kDword, "nNormals");
    w.Array(0, "Vector", "normals", "nNormals");
    w.Member(kDword, "nFaceNormals");
    w.Array(0, "MeshFace", "faceNormals", "nFaceNormals");
    w.End();
    w.BeginTemplate("Mesh", "3D82AB44-62DA-11CF-AB39-0020AF71E433");
    w.Member(kDword, "nVertices");
    w.Array(0, "Vector", "vertices", "nVertices");
    w.Member(kDword, "nFaces");
    w.Array(0, "MeshFace", "faces", "nFaces");
    w.Open();
    w.End();
    w.BeginTemplate("FrameTransformMatrix", "F6F23F41-7686-11CF-8F52-0040333594A3");
    w.NamedMember("Matrix4x4", "frameMatrix");
    w.End();
    w.BeginTemplate("Frame", "3D82AB46-62DA-11CF-AB39-0020AF71E433");
    w.Open();
    w.End();
}

// Gives the face count, then for each face its corner count and three consecutive indices, as
// MeshFace declares. Two faces give 2, 3, 0, 1, 2, 3, 3, 4, 5. Indices simply run on because
// triangles share no vertices.
std::vector<uint32_t> FaceList(size_t faces) {
    std::vector<uint32_t> list{uint32_t(faces)};
    for (uint32_t f = 0; f < faces; ++f)
        list.insert(list.end(), {3, 3 * f, 3 * f + 1, 3 * f + 2});
    return list;
}

} // namespace

std::vector<uint8_t> EncodeSphereTokens(const std::vector<SphereVertex>& vertices) {
    TokenWriter w;
    WriteTemplates(w);
    // Must be a multiple of three; n / 3 below would leave surplus vertices without a face.
    size_t n = vertices.size();
    // The interleaved vertices are separated because the file keeps positions, normals and texture
    // coordinates in three different objects.
    std::vector<float> positions, normals, uvs;
    for (const SphereVertex& v : vertices) {
        positions.insert(positions.end(), v.position, v.position + 3);
        normals.insert(normals.end(), v.normal, v.normal + 3);
        uvs.insert(uvs.end(), v.uv, v.uv + 2);
    }
    w.Name("Frame");
    w.Name("Sphere01");
    w.Token(kOpenBrace);
    w.Name("FrameTransformMatrix");
    w.Token(kOpenBrace);
    w.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    w.End();
    w.Name("Mesh");
    w.Token(kOpenBrace);
    // Neighbouring members of one kind share a list: nVertices stands alone before the floats,
    // while nFaces and the faces after them form a single integer list.
    w.Integers({uint32_t(n)});
    w.Floats(positions);
    w.Integers(FaceList(n / 3));
    w.Name("MeshNormals");
    w.Token(kOpenBrace);
    w.Integers({uint32_t(n)});
    w.Floats(normals);
    // There is one normal for each vertex, in the same order, so the normals reuse the faces'
    // indices.
    w.Integers(FaceList(n / 3));
    w.End();
    w.Name("MeshTextureCoords");
    w.Token(kOpenBrace);
    w.Integers({uint32_t(n)});
    w.Floats(uvs);
    w.End();
    w.End(); // Mesh
    w.End(); // Frame
    return w.out;
}

std::vector<uint8_t> PackXFile(const std::vector<uint8_t>& tokens) {
    std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>("xof 0303bzip0032"),
                             reinterpret_cast<const uint8_t*>("xof 0303bzip0032") + kHeaderSize);
    // This is the size after unpacking, not that of the packed file: 40000 token bytes store 40000
    // plus the header size.
    PutU32(&out, uint32_t(tokens.size() + kHeaderSize));
    for (size_t start = 0; start < tokens.size(); start += kMszipBlock) {
        // Only the last block can be short: 40000 bytes make blocks of 32768 and 7232. An empty
        // stream makes none.
        size_t length = std::min<size_t>(kMszipBlock, tokens.size() - start);
        z_stream z{};
        // Negative window bits select raw deflate, without zlib's header and checksum, over a 32
        // KB window. A new stream is started for each block, so a block ends on its own.
        if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2");
        // The previous block is always a full one, since only the last may be short. The
        // dictionary has to be set before deflate is called, and a reader must likewise keep the
        // block it has just unpacked.
        if (start > 0) {
            size_t dictionaryStart = start - kMszipBlock;
            deflateSetDictionary(&z, tokens.data() + dictionaryStart, uInt(kMszipBlock));
        }
        // deflateBound makes room for the worst case, so one Z_FINISH call must reach the end of
        // the stream. The two extra bytes hold the "CK" mark.
        std::vector<uint8_t> packed(deflateBound(&z, uLong(length)) + 2);
        packed[0] = 'C';
        packed[1] = 'K';
        z.next_in = const_cast<Bytef*>(tokens.data() + start);
        z.avail_in = uInt(length);
        z.next_out = packed.data() + 2;
        z.avail_out = uInt(packed.size() - 2);
        if (deflate(&z, Z_FINISH) != Z_STREAM_END)
            throw std::runtime_error("deflate");
        // total_out leaves out the mark, which was written outside zlib's view.
        packed.resize(2 + z.total_out);
        deflateEnd(&z);
        if (packed.size() > 0xFFFF)
            throw std::runtime_error("MSZIP block does not fit its 16-bit size");
        // The unpacked length comes first, then the packed size, which includes the mark.
        PutU16(&out, uint32_t(length));
        PutU16(&out, uint32_t(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}
