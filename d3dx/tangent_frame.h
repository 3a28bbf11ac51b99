// Per-vertex tangents of an indexed triangle mesh, the arithmetic behind
// D3DXComputeTangent, on plain arrays so that it can be tested without a
// device.
//
// The tangent of a vertex points along increasing u of its texture
// coordinates, the binormal along increasing v; both are unit length and made
// perpendicular to the vertex normal. Vertices that share a position and a
// normal and whose texture coordinates agree are treated as one point and get
// the same frame, so a mesh that stores every triangle with its own vertices is
// still smoothed. With wrapping, texture coordinates agree modulo 1: the u = 0
// and u = 1 copies of a seam vertex become one point, and the tangent runs on
// across the seam without a break.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TangentFrameInput {
    const float* positions = nullptr; // x, y, z per vertex
    const float* normals = nullptr;   // x, y, z per vertex
    const float* texCoords = nullptr; // u, v per vertex
    size_t vertexCount = 0;
    const uint32_t* indices = nullptr; // three per triangle
    size_t triangleCount = 0;
    bool wrap = false; // texture coordinates wrap in u and v
};

// Fills tangents and binormals (x, y, z per vertex). Returns false if an index
// is out of range (the outputs are then left empty).
bool ComputeTangentFrame(const TangentFrameInput& input, std::vector<float>* tangents,
                         std::vector<float>* binormals);
