// Tangent-space normal maps from an equirectangular height field.
//
// Convention (it must match the planet mesh and its surface program): at each
// texel the normal is written in the frame the mesh gives that point,
//   x: the tangent, along increasing u (east),
//   y: the binormal cross(tangent, normal), which points north (toward v = 0),
//   z: the outward surface normal,
// and encoded as RGB = round((n * 0.5 + 0.5) * 255), so flat ground is
// (128, 128, 255). Ground rising toward the east gives red below 128, ground
// rising toward the north gives green below 128.
#pragma once

#include <vector>

#include <cstddef> // before image.h, which uses size_t

#include "tools/assetgen/image.h"

// Heights in kilometres above a datum, one float a texel, rows top first.
struct HeightField {
    int width = 0;
    int height = 0;
    std::vector<float> km;

    HeightField() = default;
    HeightField(int w, int h) : width(w), height(h), km(size_t(w) * h, 0.0f) {}
    float& At(int x, int y) { return km[size_t(y) * width + x]; }
    float At(int x, int y) const { return km[size_t(y) * width + x]; }
};

// Mars' mean radius, which turns texel steps into kilometres of ground.
constexpr double kPlanetRadiusKm = 3390.0;

// Normal map of the height field. Slopes are steepened by `exaggeration` so
// that relief reads from orbit. Columns wrap at u = 0/1; the two pole rows are
// written flat, since the east and north axes turn all the way round a pole.
Image NormalMapFromHeight(const HeightField& field, double exaggeration);
