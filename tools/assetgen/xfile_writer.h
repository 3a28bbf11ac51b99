// Compressed binary .X files ("xof 0303bzip0032") of the sphere meshes: the
// standard template declarations, one frame "Sphere01" with an identity
// transform, and a Mesh with MeshNormals and MeshTextureCoords.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/sphere_mesh.h"

// The plain binary token stream after the 16-byte header.
std::vector<uint8_t> EncodeSphereTokens(const std::vector<SphereVertex>& vertices);

// Packs a token stream into the compressed form: the header, the total size
// (header included) and MSZIP blocks of 32768 unpacked bytes, each "CK" and a
// raw deflate stream that has the previous block as its dictionary.
std::vector<uint8_t> PackXFile(const std::vector<uint8_t>& tokens);
