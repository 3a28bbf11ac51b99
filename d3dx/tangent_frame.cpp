// Tangent frames of triangle meshes.
#include "d3dx/tangent_frame.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Computes a unit tangent and binormal for each vertex from the directions in which u and v grow
// across the triangles. ComputeTangentFrame checks the indices, has GroupVertices join duplicate
// vertices along seams, and adds each triangle's directions to sums held per group. A last pass
// fits those sums to each vertex's own normal. Grouping must precede the summing, because the sums
// are indexed by group number.
struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, float f) {
    return {a.x * f, a.y * f, a.z * f};
}
float Dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(V3 a) {
    return std::sqrt(Dot(a, a));
}
// A zero vector comes back as zero instead of NaN; callers rely on this to detect that no
// direction is left.
V3 Normalised(V3 a) {
    float l = Length(a);
    return l > 0.0f ? a * (1.0f / l) : V3{};
}

V3 Load3(const float* p, size_t i) {
    return {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
}

// Difference of two texture coordinates, taken the short way round when the
// texture wraps.
float CoordDelta(float a, float b, bool wrap) {
    // With wrap, going from 0.9 to 0.1 gives -0.8, which rounds to -1 and leaves 0.2.
    float d = b - a;
    if (wrap)
        d -= std::round(d);
    return d;
}

// Groups vertices that are one point of the surface: positions within a small
// tolerance (seam copies are computed from different angles and rarely agree
// to the bit), the same normal, and agreeing texture coordinates.
std::vector<uint32_t> GroupVertices(const TangentFrameInput& in) {
    std::vector<uint32_t> group(in.vertexCount);
    float extent = 0.0f;
    for (size_t i = 0; i < in.vertexCount * 3; ++i) {
        extent = std::max(extent, std::fabs(in.positions[i]));
    }
    // The tolerance scales with the largest coordinate: an extent of 100 gives 0.001 and cells of
    // 0.004. The lower bound keeps the cell size above zero when all positions are at the origin.
    const float tolerance = std::max(extent, 1e-6f) * 1e-5f;
    const float cell = tolerance * 4.0f;
    // Different cells may share a key. That costs only extra comparisons, as the candidates'
    // positions are checked below.
    auto key = [](int64_t x, int64_t y, int64_t z) {
        return uint64_t(x * 73856093) ^ uint64_t(y * 19349663) ^ uint64_t(z * 83492791);
    };
    std::unordered_multimap<uint64_t, uint32_t> cells;
    cells.reserve(in.vertexCount);
    for (size_t i = 0; i < in.vertexCount; ++i) {
        V3 p = Load3(in.positions, i);
        V3 n = Load3(in.normals, i);
        int64_t cx = int64_t(std::floor(p.x / cell)), cy = int64_t(std::floor(p.y / cell)),
                cz = int64_t(std::floor(p.z / cell));
        uint32_t found = uint32_t(i);
        // A cell is wider than the tolerance, so a match lies in the vertex's own cell or a direct
        // neighbour. The loops stop once found differs from i, which is certain after a match
        // because group numbers come from earlier vertices.
        for (int dx = -1; dx <= 1 && found == i; ++dx) {
            for (int dy = -1; dy <= 1 && found == i; ++dy) {
                for (int dz = -1; dz <= 1 && found == i; ++dz) {
                    auto range = cells.equal_range(key(cx + dx, cy + dy, cz + dz));
                    for (auto it = range.first; it != range.second; ++it) {
                        uint32_t j = it->second;
                        V3 q = Load3(in.positions, j);
                        V3 m = Load3(in.normals, j);
                        // Multiplying by both lengths lets the normals be of any length; the limit
                        // allows about 0.8 degrees between them.
                        if (std::fabs(p.x - q.x) > tolerance || std::fabs(p.y - q.y) > tolerance ||
                            std::fabs(p.z - q.z) > tolerance ||
                            Dot(n, m) < 0.9999f * Length(n) * Length(m)) {
                            continue;
                        }
                        float du = CoordDelta(in.texCoords[2 * i], in.texCoords[2 * j], in.wrap);
                        float dv =
                            CoordDelta(in.texCoords[2 * i + 1], in.texCoords[2 * j + 1], in.wrap);
                        if (std::fabs(du) > 1e-5f || std::fabs(dv) > 1e-5f)
                            continue;
                        // Takes over the group of j, not j itself, so that a chain of matches
                        // shares the number of its first vertex.
                        found = group[j];
                        break;
                    }
                }
            }
        }
        group[i] = found;
        cells.emplace(key(cx, cy, cz), uint32_t(i));
    }
    return group;
}

// Makes `v` perpendicular to the unit normal `n` and unit length; falls back to
// any perpendicular when nothing is left of it.
V3 Perpendicular(V3 v, V3 n) {
    // The normalised result has length 1 or 0, so the 0.5 test tells the two apart despite
    // rounding.
    V3 t = Normalised(v - n * Dot(n, v));
    if (Length(t) > 0.5f)
        return t;
    // Picks an axis that is not nearly parallel to n, since subtracting the part along n would
    // leave almost nothing.
    V3 axis = std::fabs(n.x) < 0.9f ? V3{1, 0, 0} : V3{0, 1, 0};
    return Normalised(axis - n * Dot(n, axis));
}

} // namespace

bool ComputeTangentFrame(const TangentFrameInput& in, std::vector<float>* tangents,
                         std::vector<float>* binormals) {
    tangents->clear();
    binormals->clear();
    // All indices are checked before any is used; on failure both outputs stay empty.
    for (size_t i = 0; i < in.triangleCount * 3; ++i) {
        if (in.indices[i] >= in.vertexCount)
            return false;
    }
    std::vector<uint32_t> group = GroupVertices(in);
    std::vector<V3> uSum(in.vertexCount), vSum(in.vertexCount);

    for (size_t f = 0; f < in.triangleCount; ++f) {
        const uint32_t* corner = in.indices + 3 * f;
        V3 p[3];
        float u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = Load3(in.positions, corner[k]);
            u[k] = in.texCoords[2 * corner[k]];
            v[k] = in.texCoords[2 * corner[k] + 1];
        }
        V3 e1 = p[1] - p[0], e2 = p[2] - p[0];
        float du1 = CoordDelta(u[0], u[1], in.wrap), dv1 = CoordDelta(v[0], v[1], in.wrap);
        float du2 = CoordDelta(u[0], u[2], in.wrap), dv2 = CoordDelta(v[0], v[2], in.wrap);
        float det = du1 * dv2 - du2 * dv1;
        if (det == 0.0f)
            continue; // no texture gradient on this triangle
        // Solves e1 = du1*U + dv1*V and e2 = du2*U + dv2*V for U and V. Normalising drops the size
        // of det, but its sign matters: on a mirrored triangle with du1 = -1, dv2 = 1 and the
        // other deltas 0, det is -1 and U points against e1.
        V3 faceU = Normalised((e1 * dv2 - e2 * dv1) * (1.0f / det));
        V3 faceV = Normalised((e2 * du1 - e1 * du2) * (1.0f / det));
        // Each corner contributes in proportion to its angle, so that long thin
        // triangles do not outweigh their neighbours.
        for (int k = 0; k < 3; ++k) {
            V3 a = Normalised(p[(k + 1) % 3] - p[k]), b = Normalised(p[(k + 2) % 3] - p[k]);
            // Rounding can push the dot product just past 1, where acos would return NaN.
            float angle = std::acos(std::min(1.0f, std::max(-1.0f, Dot(a, b))));
            uint32_t g = group[corner[k]];
            uSum[g] = uSum[g] + faceU * angle;
            vSum[g] = vSum[g] + faceV * angle;
        }
    }

    tangents->resize(in.vertexCount * 3);
    binormals->resize(in.vertexCount * 3);
    for (size_t i = 0; i < in.vertexCount; ++i) {
        V3 n = Normalised(Load3(in.normals, i));
        uint32_t g = group[i];
        // A group shares its sums, but each vertex uses its own normal. A vertex that no triangle
        // contributed to has zero sums and gets an arbitrary perpendicular.
        V3 t = Perpendicular(uSum[g], n);
        // Removing the parts along n and t makes b perpendicular to both while keeping the side on
        // which v grows, so mirrored textures keep their handedness. The cross product serves only
        // when nothing remains.
        V3 b = vSum[g] - n * Dot(n, vSum[g]) - t * Dot(t, vSum[g]);
        b = Length(b) > 0.0f ? Normalised(b) : Normalised(Cross(n, t));
        float* to = tangents->data() + 3 * i;
        float* bo = binormals->data() + 3 * i;
        to[0] = t.x, to[1] = t.y, to[2] = t.z;
        bo[0] = b.x, bo[1] = b.y, bo[2] = b.z;
    }
    return true;
}
