// Reader of DirectX .X mesh files in the binary and the compressed binary
// (MSZIP) encodings with 32-bit floats: the first Mesh in the file, with its
// normals and texture coordinates, as flat arrays.
//
// Faces with more than three corners are split into fans. Normals are matched
// to vertices through the MeshNormals face list. Frame transforms are not
// applied (our meshes carry identity frames).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct XMesh {
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> normals;    // x, y, z per vertex; empty without MeshNormals
    std::vector<float> texCoords;  // u, v per vertex; empty without MeshTextureCoords
    std::vector<uint32_t> indices; // three vertex indices per triangle

    size_t VertexCount() const { return positions.size() / 3; }
    size_t FaceCount() const { return indices.size() / 3; }
};

// One compressed block as stored: its unpacked and packed sizes.
struct XBlockInfo {
    uint16_t unpackedSize = 0;
    uint16_t packedSize = 0;
};

// Unpacks a compressed binary .X file ("xof 0303bzip0032") into the plain
// binary form: the 16-byte header (with "bin " in place of "bzip") followed by
// the token stream. Checks every block and the total-size field. blocks may be
// null. Returns false with a message in *error on any fault.
bool UnpackXFile(const void* data, size_t size, std::vector<uint8_t>* unpacked, std::string* error,
                 std::vector<XBlockInfo>* blocks = nullptr);

// Reads the first mesh of a binary or compressed binary .X file. Returns false
// with a message in *error when the file is truncated or malformed, holds no
// mesh, or indexes outside its arrays; never reads past data + size.
bool ReadXFile(const void* data, size_t size, XMesh* out, std::string* error);
