// The procedural painters of every picture the programs carry. Each is
// deterministic for its seed. Writers elsewhere in the asset tool encode the
// results into the stored formats (JPEG, DDS, BMP, icons).
//
// Planet and sky maps are equirectangular, twice as wide as high: u (x) runs
// along longitude, v (y) from the north pole (row 0) to the south pole.
// Neither has a seam at u = 0/1, and the first and last rows are uniform.
#pragma once

#include <cstdint>

#include <cstddef> // before image.h, which uses size_t

#include "tools/assetgen/image.h"

// The seed the asset tool paints with unless told otherwise.
constexpr uint32_t kDefaultSeed = 1;

// The planet's colour map and its tangent-space normal map, from one height field.
// The normal map encodes the normal with z up (flat = 128, 128, 255) in the
// frame the planet mesh gives each point: x along the tangent, which follows
// increasing u (east); y along the binormal cross(tangent, normal), which
// points north, toward decreasing v; z the outward normal. So ground rising to
// the east has red below 128 and ground rising to the north green below 128
// (normal_map.h).
struct PlanetMaps {
    Image colour; // RGB, alpha 255
    Image normal; // RGB = normal * 0.5 + 0.5, alpha 255
};
PlanetMaps PaintMars(uint32_t seed, int width, int height);

// The planet's maps from a user's own imagery (colour and height, any size,
// equirectangular), resampled to width x height. The height image's grey
// levels (the mean of R, G and B) 0..255 stand for kImageryLowKm..kImageryHighKm.
PlanetMaps PlanetFromImagery(const Image& colour, const Image& height, int width, int height_);
constexpr double kImageryLowKm = -8.0;
constexpr double kImageryHighKm = 21.0;

// The star sky with the Milky Way (RGB, alpha 255).
Image PaintStarSky(uint32_t seed, int width, int height);

// A view of the planet on its sky, as a camera would see it from orbit.
Image RenderPlanetView(const PlanetMaps& planet, const Image& sky, int width, int height);

// Loading screen: the picture (512 x 512, the planet on stars, "LOADING..." in
// orange letters) and the bar (256 x 16, orange segmented bar with end caps).
Image PaintLoadingPicture(const PlanetMaps& planet, const Image& sky);
Image PaintLoadingBar();

// Sun sprites. Each falls to black (and zero alpha) well inside its border.
Image PaintSunHalo();         // 256 x 256 RGBA: white core, blue glow, reddish rim
Image PaintLongRays();        // 512 x 512 RGB: seven long thin rays on black
Image PaintBroadRays();       // 256 x 256 RGB: ten broad soft rays on black
Image PaintSoftDisc();        // 128 x 128 RGB: soft bright disc on black
Image PaintRimmedDisc();      // 128 x 128 RGBA: bright-rimmed disc in the alpha channel
Image PaintSparkle(int i);    // 128 x 128 grey (R = G = B), i = 0..9: many-spiked star bursts
Image PaintFlareShape(int i); // 128 x 128 grey, i = 0..5: large soft glow, small soft dot,
                              // large soft disc, thin ring, rimmed disc with dark centre,
                              // thick soft ring

// Dialog picture (240 x 190) and preview picture (152 x 112), RGB.
Image PaintDialogPicture(const PlanetMaps& planet, const Image& sky);
Image PaintPreviewPicture(const PlanetMaps& planet, const Image& sky);

// Application icon at the given size (16, 32 or 48), RGBA: a small Mars with
// a transparent surround. The first form paints its own small planet with
// kDefaultSeed; the second uses the given maps.
Image PaintIcon(int size);
Image PaintIcon(const PlanetMaps& planet, int size);
