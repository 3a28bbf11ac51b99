// A ray-cast picture of the planet from orbit: the lit globe with its colour
// and normal maps, a thin dusty atmosphere at the limb and the star sky behind
// it. The loading picture, the dialog and preview pictures and the icon are
// all made with it.
#pragma once

#include <cstddef> // before image.h, which uses size_t

#include "tools/assetgen/image.h"
#include "tools/assetgen/paint/painters.h"
#include "tools/assetgen/paint/vec3.h"

struct PlanetCamera {
    double lookLon = -50, lookLat = 2; // the surface point at the centre of the view
    double distance = 3.3;             // from the planet's centre, in planet radii
    double fovYDegrees = 44;
    double offsetX = 0, offsetY = 0; // shift of the planet on the picture, in picture heights
    // Direction of the sun, as a point over the ground: up and to the left of
    // the view, the light people read relief by (craters lit from the lower
    // right look like domes).
    double sunLon = -105, sunLat = 28;
    double exposure = 1.2;       // brightness of the lit ground
    double skyGain = 1.3;        // brightness of the stars
    bool transparentSky = false; // alpha 0 off the planet instead of the sky
    // Light the ground as the program's surface pass does (a texel facing the
    // sun shows half its colour, the night side a few percent; no haze, no
    // tone curve), to judge the maps as the flight will show them.
    bool gameShading = false;
};

// Renders planet and sky to a width x height picture, 3 x 3 samples a pixel.
Image RenderPlanet(const PlanetMaps& planet, const Image& sky, int width, int height,
                   const PlanetCamera& camera);
