// Helpers for the round sprites of the sun and the lens flare: pictures that
// are functions of the position in the quad, supersampled, and a fade that
// takes every sprite to black well inside its border so quads show no edges.
#pragma once

#include <functional>

#include <cstddef> // before image.h, which uses size_t

#include "tools/assetgen/image.h"

// Light a sprite emits at one point: colour and coverage, 0..1 each.
struct SpriteSample {
    double r = 0, g = 0, b = 0, a = 1;
};

// Paints a size x size sprite; f gets x and y in [-1, 1] (y down, centre 0)
// and is averaged over 4 x 4 samples per texel (2 x 2 from 512 texels up).
Image PaintSprite(int size, const std::function<SpriteSample(double x, double y)>& f);
// Grey sprite (R = G = B, alpha 255) from a brightness function of x and y.
Image PaintGreySprite(int size, const std::function<double(double x, double y)>& f);

// 1 inside r = 0.80 of the half-size, 0 from r = 0.92 on.
double EdgeFade(double r);
