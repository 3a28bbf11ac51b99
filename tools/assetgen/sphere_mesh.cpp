// Grid point (j, k): colatitude j * 180 / 64 from +Y, longitude k * 360 / 128
// from +Z toward -X, texture coordinates (k / 128, j / 64).
#include "tools/assetgen/sphere_mesh.h"

#include <cmath>

namespace {

// Sine and cosine of step / stepsPerTurn of a full turn, exact on the quarter
// turns so that poles, equator and seams get exact zeros.
void SinCos(int step, int stepsPerTurn, double* s, double* c) {
    if ((4 * step) % stepsPerTurn == 0) {
        static const double kSin[4] = {0, 1, 0, -1}, kCos[4] = {1, 0, -1, 0};
        int quarter = (4 * step / stepsPerTurn) % 4;
        *s = kSin[quarter];
        *c = kCos[quarter];
        return;
    }
    const double pi = 3.14159265358979323846;
    double angle = 2 * pi * step / stepsPerTurn;
    *s = std::sin(angle);
    *c = std::cos(angle);
}

SphereVertex GridPoint(float radius, int j, int k) {
    double s, c, sp, cp;
    SinCos(j, 2 * kSphereBands, &s, &c); // colatitude: 64 bands make half a turn
    SinCos(k, kSphereSegments, &sp, &cp);
    SphereVertex v;
    v.position[0] = float(radius * -s * sp);
    v.position[1] = float(radius * c);
    v.position[2] = float(radius * s * cp);
    for (int i = 0; i < 3; ++i)
        v.normal[i] = v.position[i] / radius;
    v.uv[0] = float(k) / kSphereSegments;
    v.uv[1] = float(j) / kSphereBands;
    return v;
}

} // namespace

std::vector<SphereVertex> BuildSphere(float radius) {
    std::vector<SphereVertex> vertices;
    vertices.reserve(size_t(kSphereTriangles) * 3);
    auto add = [&](int j, int k) { vertices.push_back(GridPoint(radius, j, k)); };
    for (int j = 0; j < kSphereBands; ++j) {
        for (int k = 0; k < kSphereSegments; ++k) {
            if (j == 0) {
                add(0, k); // the pole vertex of segment k
                add(1, k + 1);
                add(1, k);
            } else if (j == kSphereBands - 1) {
                add(kSphereBands, k);
                add(j, k);
                add(j, k + 1);
            } else {
                add(j, k);
                add(j + 1, k + 1);
                add(j + 1, k);
                add(j, k);
                add(j, k + 1);
                add(j + 1, k + 1);
            }
        }
    }
    return vertices;
}
