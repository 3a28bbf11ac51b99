// The procedural painters of every picture the programs carry. Each is
// deterministic for its seed. Writers elsewhere in the asset tool encode the
// results into the stored formats (JPEG, DDS, BMP, icons).
//
// Planet and sky maps are equirectangular, twice as wide as high: u (x) runs
// along longitude, v (y) from the north pole (row 0) to the south pole.
#pragma once

#include <cstdint>

#include "tools/assetgen/image.h"

// The planet's colour map and its tangent-space normal map, from one height field.
// The normal map encodes the normal with z up (flat = 128, 128, 255); its x axis
// follows increasing u (east) and its y axis increasing v... the painter documents
// the exact convention beside its code.
struct PlanetMaps {
    Image colour; // RGB, alpha 255
    Image normal; // RGB = normal * 0.5 + 0.5, alpha 255
};
PlanetMaps PaintMars(uint32_t seed, int width, int height);

// The planet's maps from a user's own imagery (colour and height, any size),
// resampled to width x height.
PlanetMaps PlanetFromImagery(const Image& colour, const Image& height, int width, int height_);

// The star sky with the Milky Way (RGB, alpha 255).
Image PaintStarSky(uint32_t seed, int width, int height);

// A view of the planet on its sky, as a camera would see it from orbit.
Image RenderPlanetView(const PlanetMaps& planet, const Image& sky, int width, int height);

// Loading screen: the picture (512 x 512, the planet on stars, "LOADING..." in
// orange letters) and the bar (256 x 16, orange segmented bar with end caps).
Image PaintLoadingPicture(const PlanetMaps& planet, const Image& sky);
Image PaintLoadingBar();

// Sun sprites.
Image PaintSunHalo();      // 256 x 256 RGBA: white core, blue glow, reddish rim
Image PaintLongRays();     // 512 x 512 RGB: seven long thin rays on black
Image PaintBroadRays();    // 256 x 256 RGB: ten broad soft rays on black
Image PaintSoftDisc();     // 128 x 128 RGB: soft bright disc on black
Image PaintRimmedDisc();   // 128 x 128 RGBA: bright-rimmed disc in the alpha channel
Image PaintSparkle(int i); // 128 x 128 grey (R = G = B), i = 0..9: many-spiked star bursts
Image PaintFlareShape(int i); // 128 x 128 grey, i = 0..5: large soft glow, small soft dot,
                              // large soft disc, thin ring, rimmed disc with dark centre,
                              // thick soft ring

// Dialog picture (240 x 190) and preview picture (152 x 112), RGB.
Image PaintDialogPicture(const PlanetMaps& planet, const Image& sky);
Image PaintPreviewPicture(const PlanetMaps& planet, const Image& sky);

// Application icon at the given size (16, 32 or 48), RGBA.
Image PaintIcon(int size);
