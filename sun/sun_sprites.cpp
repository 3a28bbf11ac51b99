// The sun's sprite rows.
#include "sun/sun_sprites.h"

namespace {

// Constant rows that CSun::Draw walks in order. Colours leave the top byte zero because
// SpriteColour ORs the weighted alpha into it.
constexpr DWORD kRays = 0xCCB8AE;  // 204, 184, 174
constexpr DWORD kBroad = 0x4C2E27; // 76, 46, 39
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kWarm = 0xFFF3A6; // 255, 243, 166

} // namespace

// The number before the spins is how many DrawSprite draws, so it must match the list. Alpha is
// scaled by the pass's weight and truncated: 72 at 0.8 gives 57.
const SunSprite kGlowSprites[5] = {
    {SunTexture::LongRays, 20, SpriteScale::Glow, kRays, 72, 1, {{-1.2f, 0}}},
    {SunTexture::LongRays, 15, SpriteScale::Glow, kRays, 72, 1, {{1.1f, 0}}},
    {SunTexture::BroadRays, 40, SpriteScale::Glow, kBroad, 64, 1, {{-0.9f, 0}}},
    {SunTexture::BroadRays, 30, SpriteScale::Glow, kBroad, 64, 1, {{0.3f, 0}}},
    // The halo twice, turning against itself.
    {SunTexture::Halo, 30, SpriteScale::Glow, kWhite, 150, 2, {{1, 0}, {-0.7f, 0}}},
};

// Drawn twice, the second copy half a turn on.
const SunSprite kLimbDiscSprite = {
    SunTexture::Disc, 18, SpriteScale::Visibility, kWarm, 240, 2, {{1, 0}, {1, 3.1415f}}};

// Equal spins draw the same quad twice in place, which doubles its light under additive blending.
const SunSprite kStarSprites[4] = {
    {SunTexture::Star0, 11, SpriteScale::Glow, kWarm, 32, 2, {{1, 0}, {1, 0}}},
    {SunTexture::Star3, 9, SpriteScale::Full, kWarm, 32, 2, {{1.35f, 0}, {1.35f, 0}}},
    {SunTexture::Star8, 9, SpriteScale::Full, kWarm, 32, 2, {{1.8f, 0}, {1.8f, 0}}},
    {SunTexture::Disc, 16, SpriteScale::Full, kWarm, 255, 2, {{1, 0}, {1, 0}}},
};
