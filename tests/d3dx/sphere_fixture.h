// The sphere our mesh resources hold, built in memory: 128 segments, 64 bands,
// every triangle with its own three vertices, separate seam vertices at u = 0
// and u = 1, and pole vertices that carry their segment's u.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

constexpr double kPi = 3.14159265358979323846;

struct SphereFixture {
    std::vector<float> positions, normals, texCoords;
    std::vector<uint32_t> indices;
    std::vector<int> gridJ, gridK; // grid point of each vertex

    explicit SphereFixture(float radius = 1.0f) {
        auto vertex = [&](int j, int k) {
            double theta = j * 180.0 / 64 * kPi / 180.0, phi = k * 360.0 / 128 * kPi / 180.0;
            float p[3] = {float(-std::sin(theta) * std::sin(phi)), float(std::cos(theta)),
                          float(std::sin(theta) * std::cos(phi))};
            for (float c : p)
                positions.push_back(c * radius);
            for (float c : p)
                normals.push_back(c);
            texCoords.push_back(float(k) / 128);
            texCoords.push_back(float(j) / 64);
            gridJ.push_back(j);
            gridK.push_back(k);
            indices.push_back(uint32_t(indices.size()));
        };
        for (int j = 0; j < 64; ++j) {
            for (int k = 0; k < 128; ++k) {
                if (j == 0) {
                    vertex(0, k), vertex(1, k + 1), vertex(1, k);
                } else if (j == 63) {
                    vertex(63, k), vertex(63, k + 1), vertex(64, k);
                } else {
                    vertex(j, k), vertex(j, k + 1), vertex(j + 1, k);
                    vertex(j, k + 1), vertex(j + 1, k + 1), vertex(j + 1, k);
                }
            }
        }
    }
    size_t VertexCount() const { return positions.size() / 3; }
    size_t FaceCount() const { return indices.size() / 3; }
};
