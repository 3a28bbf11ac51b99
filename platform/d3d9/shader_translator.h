// Translation of Direct3D 9 shader bytecode (vs_1_1, vs_2_0, ps_2_0) into GLSL
// 3.30 with the shader models' arithmetic: rcp, rsq and log of 0 give
// infinities, rsq, log and pow take |x|, lrp is unclamped, scalar
// instructions read the source's w selector, _sat clamps the result.
//
// Every vertex program writes the same varyings (v_color0, v_color1,
// v_tex0..v_tex7) so any vertex program links with any pixel program,
// translated or generated for the fixed-function pipeline. Anything the
// translator does not know (flow control, relative addressing, other
// versions, unknown opcodes or registers) is refused with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3d9gl {

struct ShaderInput {
    uint32_t reg;   // v# of the vertex program
    uint32_t usage; // D3DDECLUSAGE
    uint32_t usageIndex;
};

struct TranslatedShader {
    bool pixel = false;
    uint32_t version = 0;            // the version token
    size_t tokenCount = 0;           // tokens up to and including the end token
    std::string glsl;                // complete GLSL source
    std::vector<ShaderInput> inputs; // vertex programs: declared inputs
    uint32_t samplerMask = 0;        // pixel programs: samplers used
    // Pixel programs: samplers read only by plain texld, which the program can
    // filter anisotropically itself (anisotropic_filter.h).
    uint32_t ownFilterMask = 0;
    uint32_t constantCount = 1; // size of the constant array the GLSL declares
};

// Translates the token stream at `tokens` (at most `maxTokens` long, which bounds
// every read). False with a message in *error when the program is refused.
bool TranslateShader(const uint32_t* tokens, size_t maxTokens, TranslatedShader* out,
                     std::string* error);

// The varying declarations shared by all programs, for "out" (vertex) or "in" (pixel).
std::string VaryingDeclarations(const char* qualifier);

} // namespace d3d9gl
