// The sizes the sky and the planet ask for their large textures, from what the
// device reports it can hold.
#pragma once

#include <windows.h>

#include <d3d9.h>

struct TextureSize {
    UINT width;
    UINT height;
};

// The star map: 4096 x 2048, or 2048 x 2048 when the device's maximum texture
// width is below 4096. Free texture memory is not consulted.
TextureSize SkyTextureSize(IDirect3DDevice9* device);

// A planet map: as the star map, and also 2048 x 2048 when the device reports
// less than 100 MiB of free texture memory. Asked anew before every map, so
// the second map sees what the first one used up.
TextureSize PlanetTextureSize(IDirect3DDevice9* device);

// Sets the filter of a texture's automatic mip generation. Only a texture made
// with D3DUSAGE_AUTOGENMIPMAP has one; the loaded maps carry their own levels,
// and the runtime rejects (and reports) the call for them, so they are left
// alone: their pictures are the same either way.
void SetAutoGenFilter(IDirect3DTexture9* texture, D3DTEXTUREFILTERTYPE filter);
