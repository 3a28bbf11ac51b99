// Anisotropic filtering done by the translated pixel programs themselves, on
// a GL that rasterises in software.
//
// What it does: a pixel program's plain texld of sampler N is the macro
// D3D_TEXLD_SN, the GL's own read unless the source defines
// D3D_OWN_FILTER_SN. The device compiles that variant for a sampler whose
// minification or magnification filter is D3DTEXF_ANISOTROPIC with a
// D3DSAMP_MAXANISOTROPY above 1, sets u_anisotropy[N] to that limit and the
// GL's sampler to isotropic filtering. The read is then up to that many
// trilinear reads spread evenly along the longer axis of the pixel's
// footprint on the texture, each with the shorter axis as its footprint,
// averaged; one read where the footprint is within a texel both ways.
// Each axis of length L texels is widened to sqrt((1.6 L)^2 + 1.5^2): the
// GL's own filter on llvmpipe averages a weighted area reaching past the
// pixel, most of all where the footprint is small, and so the pictures stay
// within 50 dB of it (a box of the pixel's size gave 48.5-49.6 dB at
// 1280 x 720). Direct3D leaves the kernel to the implementation.
//
// Why: llvmpipe's own anisotropic filter costs the same at a limit of 2 as
// at 16, and in a 480 x 300 window the planet's normal map read through it
// was about half of the frame's processor time.
//
// Where it is used: samplers a program reads only with plain texld (texldb,
// texldp and the fixed-function stand-ins keep the GL's own filter), on a
// software GL whose own filter is the slow kind (UseOwnAnisotropicFilter).
// The number of reads is bounded by the limit whatever the
// footprint: a far-off or extrapolated coordinate reads the smallest level
// at most that many times.
//
// Who waits: nobody; it is shader code.
// Choosing it for a test: HALVANE_D3D9_ANISOTROPY=gl (the GL's own
// anisotropic filter, as on a hardware GL) or =own (the programs' reads on
// any software GL).
#pragma once

#include <cstdint>
#include <string>

namespace d3d9gl {

// Whether the programs filter anisotropically themselves on a software GL
// of this major version (0: a version the GL did not tell).
// HALVANE_D3D9_ANISOTROPY=own or =gl decides; without it, only where the
// GL's own filter is the slow kind: before version 23 it walks the whole
// footprint whatever the limit, and the own reads cost about a third less in
// a small window and as much at full screen; version 25 filters far more
// cheaply than the own reads, and by another kernel (below 50 dB of it).
bool UseOwnAnisotropicFilter(int rendererMajor);

// GLSL 3.30 of the reads of the samplers in `samplers` (a bit each): the
// uniform u_anisotropy, d3d_anisotropic(sampler2D, float anisotropy, vec2
// coordinates) and the D3D_TEXLD_SN macros.
std::string TexldGlsl(uint32_t samplers);

// `source` (GLSL beginning with its #version line) with the samplers in
// `samplers` read through d3d_anisotropic.
std::string WithOwnFilter(const std::string& source, uint32_t samplers);

} // namespace d3d9gl
