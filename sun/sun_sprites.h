// The sun's sprite rows: which texture each quad shows, its size, colour and
// how fast it spins. CSun::Draw walks these groups in order; a row with two
// spins is drawn twice from one filled buffer.
#pragma once

#include <windows.h>

// Which of the sun's textures a sprite shows.
enum class SunTexture { LongRays, BroadRays, Halo, Disc, Star0, Star3, Star8 };

// What the sprite's size is multiplied by, besides the frame's sprite scale.
enum class SpriteScale {
    Glow,       // shrinks as the sun sinks behind the planet
    Visibility, // the limb disc: gone when the sun is hidden
    Full,       // always full size
};

// One draw's angle about the view axis: spin0 x factor + offset.
struct SpriteSpin {
    float factor;
    float offset;
};

struct SunSprite {
    SunTexture texture;
    float size;
    SpriteScale scale;
    DWORD rgb;     // red, green, blue in the low three bytes
    float alpha;   // before the group's weight; the byte is truncated
    int spinCount; // 1, or 2 for a second draw from the same buffer
    SpriteSpin spins[2];
};

// The glow: long rays, broad rays and the halo. Drawn over everything while
// the sun is visible (weighted by visibility), then depth tested as the corona.
extern const SunSprite kGlowSprites[5];
// The soft disc laid over the planet's own pixels beside the sun.
extern const SunSprite kLimbDiscSprite;
// The star bursts and the bright disc, each drawn twice, depth tested.
extern const SunSprite kStarSprites[4];
