// Anisotropic filtering in the pixel programs (see anisotropic_filter.h).
#include "platform/d3d9/anisotropic_filter.h"

#include "platform/switches/switches.h"

namespace d3d9gl {

bool UseOwnAnisotropicFilter(int rendererMajor) {
    const int choice = ChoiceSwitch("HALVANE_D3D9_ANISOTROPY", {"gl", "own"});
    if (choice >= 0)
        return choice == 1;
    return rendererMajor > 0 && rendererMajor < 23;
}

std::string TexldGlsl(uint32_t samplers) {
    // The footprint's axes in texels decide the number of reads; the reads
    // themselves get the axes in coordinates, as textureGrad takes them,
    // each axis of length L widened to sqrt((1.6 L)^2 + 1.5^2) texels: the
    // GL's own filter averages past the pixel's footprint, most of all where
    // that footprint is small (anisotropic_filter.h). A footprint within one
    // texel both ways is read once: the GL magnifies there, and a full screen
    // had many such pixels, each costing several reads for no visible gain.
    // A ratio that is not a number (no footprint, or an infinite one) makes
    // one read or the most reads, never an unbounded loop.
    // The loop tests at its end (n is at least 1): a software GL that shades
    // a block of pixels at once decides at a loop's end whether any pixel is
    // still in it, so a test at the top costs every block one more pass of
    // (masked) reads than its longest footprint needs: at full screen on
    // llvmpipe 22.3 that pass was a sixth of the frame.
    std::string s =
        "uniform float u_anisotropy[16];\n"
        "vec4 d3d_anisotropic(sampler2D s, float anisotropy, vec2 uv) {\n"
        "    vec2 size = vec2(textureSize(s, 0));\n"
        "    vec2 dx = dFdx(uv), dy = dFdy(uv);\n"
        "    vec2 tx = dx * size, ty = dy * size;\n"
        "    float lx = dot(tx, tx), ly = dot(ty, ty);\n"
        "    bool xLonger = lx > ly;\n"
        "    vec2 longer = xLonger ? dx : dy, shorter = xLonger ? dy : dx;\n"
        "    float ratio = sqrt(max(lx, ly) / min(lx, ly));\n"
        "    float n = ratio >= 1.0 && max(lx, ly) > 1.0 ? min(ceil(ratio), anisotropy) : 1.0;\n"
        "    vec2 step = longer / n;\n"
        "    vec2 ts = step * size, tm = shorter * size;\n"
        "    vec2 along = step * sqrt(2.56 + 2.25 / max(dot(ts, ts), 1e-12));\n"
        "    vec2 across = shorter * sqrt(2.56 + 2.25 / max(dot(tm, tm), 1e-12));\n"
        "    vec4 sum = vec4(0.0);\n"
        "    float i = 0.0;\n"
        "    do {\n"
        "        sum += textureGrad(s, uv + longer * ((i + 0.5) / n - 0.5), along, across);\n"
        "        i += 1.0;\n"
        "    } while (i < n);\n"
        "    return sum / n;\n"
        "}\n";
    for (uint32_t i = 0; i < 16; ++i) {
        if (!(samplers >> i & 1))
            continue;
        const std::string n = std::to_string(i);
        s += "#ifdef D3D_OWN_FILTER_S" + n + "\n#define D3D_TEXLD_S" + n +
             "(uv) d3d_anisotropic(u_s" + n + ", u_anisotropy[" + n + "], uv)\n#else\n" +
             "#define D3D_TEXLD_S" + n + "(uv) texture(u_s" + n + ", uv)\n#endif\n";
    }
    return s;
}

std::string WithOwnFilter(const std::string& source, uint32_t samplers) {
    // Defines go after the #version line, which must come first.
    const size_t line = source.find('\n') + 1;
    std::string defines;
    for (uint32_t i = 0; i < 16; ++i)
        if (samplers >> i & 1)
            defines += "#define D3D_OWN_FILTER_S" + std::to_string(i) + "\n";
    return source.substr(0, line) + defines + source.substr(line);
}

} // namespace d3d9gl
