// The sphere of the sky and planet meshes: 128 longitude segments, 64
// latitude bands, three vertices of its own for every triangle, triangles
// band by band from the north pole, wound clockwise seen from outside.
#pragma once

#include <vector>

struct SphereVertex {
    float position[3];
    float normal[3]; // position / radius
    float uv[2];
};

constexpr int kSphereSegments = 128;
constexpr int kSphereBands = 64;
constexpr int kSphereTriangles =
    2 * kSphereSegments + (kSphereBands - 2) * 2 * kSphereSegments; // 16128

// Vertices of the sphere of the given radius; triangle i is 3i, 3i + 1, 3i + 2.
std::vector<SphereVertex> BuildSphere(float radius);
