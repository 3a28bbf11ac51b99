// Tangents of the planet's sphere: unit length, perpendicular to the normal,
// along +u, smooth across the unshared triangles and continuous at the seam.
#include <gtest/gtest.h>

#include <cmath>

#include "d3dx/tangent_frame.h"
#include "tests/d3dx/sphere_fixture.h"

namespace {

struct Frames {
    std::vector<float> tangents, binormals;
};

Frames Compute(const SphereFixture& sphere, bool wrap) {
    TangentFrameInput input;
    input.positions = sphere.positions.data();
    input.normals = sphere.normals.data();
    input.texCoords = sphere.texCoords.data();
    input.vertexCount = sphere.VertexCount();
    input.indices = sphere.indices.data();
    input.triangleCount = sphere.FaceCount();
    input.wrap = wrap;
    Frames f;
    EXPECT_TRUE(ComputeTangentFrame(input, &f.tangents, &f.binormals));
    return f;
}

float Dot(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TEST(TangentFrame, SphereTangentsAreUnitPerpendicularAndAlongU) {
    SphereFixture sphere;
    Frames f = Compute(sphere, true);
    ASSERT_EQ(f.tangents.size(), sphere.positions.size());
    for (size_t i = 0; i < sphere.VertexCount(); ++i) {
        const float* t = &f.tangents[3 * i];
        const float* n = &sphere.normals[3 * i];
        EXPECT_NEAR(Dot(t, t), 1.0f, 1e-5f) << i;
        EXPECT_NEAR(Dot(t, n), 0.0f, 1e-5f) << i;
        // Increasing u is increasing longitude: d/dphi of the position.
        double phi = sphere.texCoords[2 * i] * 2 * kPi;
        float along[3] = {float(-std::cos(phi)), 0.0f, float(-std::sin(phi))};
        float limit = sphere.gridJ[i] == 0 || sphere.gridJ[i] == 64 ? 0.99f : 0.9995f;
        EXPECT_GT(Dot(t, along), limit) << "vertex " << i << " j " << sphere.gridJ[i];
        // The binormal runs along +v, from the north pole southward.
        const float* b = &f.binormals[3 * i];
        if (sphere.gridJ[i] > 0 && sphere.gridJ[i] < 64) {
            EXPECT_LT(b[1], 0.0f) << i;
        }
    }
}

TEST(TangentFrame, CopiesOfOneGridPointShareOneTangentAndTheSeamWraps) {
    SphereFixture sphere;
    Frames wrapped = Compute(sphere, true);
    Frames unwrapped = Compute(sphere, false);
    // The first copy of each interior grid point, k = 128 counted as k = 0.
    std::vector<int> first(65 * 128, -1);
    double seamGapUnwrapped = 0.0;
    int seamPairs = 0;
    for (size_t i = 0; i < sphere.VertexCount(); ++i) {
        int j = sphere.gridJ[i], k = sphere.gridK[i];
        if (j == 0 || j == 64)
            continue;
        int& slot = first[j * 128 + k % 128];
        if (slot < 0) {
            slot = int(i);
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(wrapped.tangents[3 * i + c], wrapped.tangents[3 * slot + c], 1e-6f)
                << "grid point " << j << ", " << k;
        }
        if ((k == 128) != (sphere.gridK[size_t(slot)] == 128)) {
            ++seamPairs;
            float d = 1.0f - Dot(&unwrapped.tangents[3 * i], &unwrapped.tangents[3 * slot]);
            seamGapUnwrapped = std::max(seamGapUnwrapped, double(d));
        }
    }
    EXPECT_GT(seamPairs, 63 * 2); // each seam point has copies on both sides
    // Without wrapping each side of the seam sees only its own triangles.
    EXPECT_GT(seamGapUnwrapped, 1e-5);
}

TEST(TangentFrame, RefusesIndicesOutsideTheVertices) {
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float texCoords[6] = {0, 0, 1, 0, 0, 1};
    const uint32_t indices[3] = {0, 1, 3};
    TangentFrameInput input;
    input.positions = positions;
    input.normals = normals;
    input.texCoords = texCoords;
    input.vertexCount = 3;
    input.indices = indices;
    input.triangleCount = 1;
    std::vector<float> t, b;
    EXPECT_FALSE(ComputeTangentFrame(input, &t, &b));
    EXPECT_TRUE(t.empty());
}

} // namespace
