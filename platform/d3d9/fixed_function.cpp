// GLSL for the fixed-function pipeline.
#include "platform/d3d9/fixed_function.h"

#include <cstdio>

#include "platform/d3d9/shader_translator.h"

namespace d3d9gl {

namespace {

// Turns a packed ARGB value into a GLSL literal in RGBA order, each byte divided by 255. For
// example 0x80FF0000 gives vec4(1, 0, 0, 0.501960784). Whole numbers print without a decimal
// point, which the vec4 constructor accepts.
std::string Colour(DWORD argb) {
    char b[96];
    std::snprintf(b, sizeof b, "vec4(%.9g, %.9g, %.9g, %.9g)", double((argb >> 16) & 255) / 255.0,
                  double((argb >> 8) & 255) / 255.0, double(argb & 255) / 255.0,
                  double(argb >> 24) / 255.0);
    return b;
}

// Returns a GLSL expression, not a value. The names in it are the locals and uniforms that
// FixedPixelState::Source declares, so a rename must be made in both places.
std::string Argument(DWORD arg, int stage, const FixedStage& s) {
    std::string v;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        v = "diffuse";
        break;
    case D3DTA_CURRENT:
        v = "current";
        break;
    case D3DTA_TEXTURE:
        v = "tex" + std::to_string(stage);
        break;
    case D3DTA_TFACTOR:
        v = "u_tfactor";
        break;
    case D3DTA_SPECULAR:
        v = "specular";
        break;
    case D3DTA_TEMP:
        v = "temp";
        break;
    case D3DTA_CONSTANT:
        v = Colour(s.constant);
        break;
    default:
        v = "vec4(0.0)";
        break;
    }
    // Replication comes before the complement, and each wraps the text so far in parentheses.
    // Stage 0's texture with both flags becomes (vec4(1.0) - (tex0).aaaa).
    if (arg & D3DTA_ALPHAREPLICATE)
        v = "(" + v + ").aaaa";
    if (arg & D3DTA_COMPLEMENT)
        v = "(vec4(1.0) - " + v + ")";
    return v;
}

// The result of one operation on vec4 arguments a0, a1, a2.
std::string Operation(DWORD op, int stage) {
    const std::string tex = "tex" + std::to_string(stage);
    switch (op) {
    case D3DTOP_SELECTARG1:
        return "a1";
    case D3DTOP_SELECTARG2:
        return "a2";
    case D3DTOP_MODULATE:
        return "a1 * a2";
    case D3DTOP_MODULATE2X:
        return "2.0 * a1 * a2";
    case D3DTOP_MODULATE4X:
        return "4.0 * a1 * a2";
    case D3DTOP_ADD:
        return "a1 + a2";
    case D3DTOP_ADDSIGNED:
        return "a1 + a2 - vec4(0.5)";
    case D3DTOP_ADDSIGNED2X:
        return "2.0 * (a1 + a2 - vec4(0.5))";
    case D3DTOP_SUBTRACT:
        return "a1 - a2";
    case D3DTOP_ADDSMOOTH:
        return "a1 + a2 - a1 * a2";
    // GLSL's mix weights its second argument by the factor, so a1 is passed second: a factor of 1
    // gives a1 and 0 gives a2.
    case D3DTOP_BLENDDIFFUSEALPHA:
        return "mix(a2, a1, diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
        return "mix(a2, a1, " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA:
        return "mix(a2, a1, u_tfactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM:
        return "a1 + a2 * (1.0 - " + tex + ".a)";
    case D3DTOP_BLENDCURRENTALPHA:
        return "mix(a2, a1, current.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        return "vec4(a1.rgb + a1.a * a2.rgb, a1.a)";
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        return "vec4(a1.rgb * a2.rgb + vec3(a1.a), a1.a)";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        return "vec4((1.0 - a1.a) * a2.rgb + a1.rgb, a1.a)";
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        return "vec4((vec3(1.0) - a1.rgb) * a2.rgb + vec3(a1.a), a1.a)";
    // Colours in 0..1 stand for vector components in -1..1. Each side needs a doubling after the
    // 0.5 is taken off, and the two together make the 4. The colour (0.5, 0.5, 1.0) with itself
    // gives 4 * 0.25 = 1.
    case D3DTOP_DOTPRODUCT3:
        return "vec4(clamp(4.0 * dot(a1.rgb - vec3(0.5), a2.rgb - vec3(0.5)), 0.0, 1.0))";
    case D3DTOP_MULTIPLYADD:
        return "a0 + a1 * a2";
    case D3DTOP_LERP:
        return "a0 * a1 + (vec4(1.0) - a0) * a2";
    default:
        return "a1 * a2"; // premodulate and bump mapping are not drawn; they modulate
    }
}

// The text compares a with r, the names the alpha test block in FixedPixelState::Source declares.
// The default covers D3DCMP_ALWAYS and unknown values, so those discard nothing.
const char* Comparison(DWORD func) {
    switch (func) {
    case D3DCMP_NEVER:
        return "false";
    case D3DCMP_LESS:
        return "a < r";
    case D3DCMP_EQUAL:
        return "a == r";
    case D3DCMP_LESSEQUAL:
        return "a <= r";
    case D3DCMP_GREATER:
        return "a > r";
    case D3DCMP_NOTEQUAL:
        return "a != r";
    case D3DCMP_GREATEREQUAL:
        return "a >= r";
    default:
        return "true";
    }
}

} // namespace

// The key must cover every field that Source reads, or two states needing different shaders would
// share a key. No separators are needed while each field prints as one digit, as the flags and
// D3DMCS values do.
std::string FixedVertexState::Key() const {
    char b[64];
    std::snprintf(b, sizeof b, "fv%d%d%d%u%u", transformed, lighting, hasColour0, ambientSource,
                  diffuseSource);
    return b;
}

std::string FixedVertexState::Source() const {
    std::string s =
        "#version 330\nuniform mat4 u_wvp;\nuniform vec4 u_posfix;\nuniform vec4 u_viewport;\n"
        "uniform vec4 u_ambient;\n"
        "in vec4 a_position;\nin vec4 a_normal;\nin vec4 a_colour0;\nin vec4 a_colour1;\n";
    for (int i = 0; i < 8; ++i)
        s += "in vec4 a_tex" + std::to_string(i) + ";\n";
    s += VaryingDeclarations("out");
    s += "void main() {\n";
    // The 0.5 moves a whole coordinate to the pixel centre GL expects: with a 640 wide viewport at
    // 0, x = 0 gives 0.5 / 640 * 2 - 1 = -0.9984375. Y is flipped because Direct3D counts down
    // from the top. Multiplying by w cancels the later divide by w, yet keeps w for
    // perspective-correct interpolation. A zero in the w field is read as w = 1 to avoid dividing
    // by zero.
    if (transformed) {
        // Screen-space positions with 1/w: pixel centres at whole coordinates, as on the device.
        s +=
            "    float w = a_position.w == 0.0 ? 1.0 : 1.0 / a_position.w;\n"
            "    vec2 ndc = vec2((a_position.x + 0.5 - u_viewport.x) / u_viewport.z * 2.0 - 1.0,\n"
            "                    1.0 - (a_position.y + 0.5 - u_viewport.y) / u_viewport.w * 2.0);\n"
            "    gl_Position = vec4(ndc * w, (2.0 * a_position.z - 1.0) * w, w);\n";
    } else {
        // Direct3D clips depth to 0..w and GL to -w..w, hence 2z - w: z = 0 lands on -w and z = w
        // stays at w. The position fix is scaled by w so that it is a constant shift after the
        // divide.
        s += "    vec4 p = u_wvp * vec4(a_position.xyz, 1.0);\n"
             "    gl_Position = vec4(p.x + u_posfix.x * p.w, p.y + u_posfix.y * p.w, 2.0 * p.z - "
             "p.w, p.w);\n";
    }
    if (lighting && !transformed) {
        // No lights are ever enabled: the colour is the ambient term and the
        // alpha comes from the diffuse source.
        const std::string ambient =
            (ambientSource == D3DMCS_COLOR1 && hasColour0) ? "a_colour0.rgb" : "vec3(0.0)";
        // D3DMCS_COLOR1 means the vertex's diffuse colour, held in a_colour0. With another source,
        // or a vertex without that colour, the term becomes zero.
        const std::string alpha =
            (diffuseSource == D3DMCS_COLOR1 && hasColour0) ? "a_colour0.a" : "0.0";
        s += "    v_color0 = clamp(vec4(u_ambient.rgb * " + ambient + ", " + alpha +
             "), 0.0, 1.0);\n";
        s += "    v_color1 = vec4(0.0);\n";
    } else {
        s += "    v_color0 = a_colour0;\n    v_color1 = a_colour1;\n";
    }
    for (int i = 0; i < 8; ++i)
        s += "    v_tex" + std::to_string(i) + " = a_tex" + std::to_string(i) + ";\n";
    s += "}\n";
    return s;
}

// The alpha function enters the key only when the test is on, so states that differ in an unused
// function share one. Two stages, no specular and D3DCMP_GREATEREQUAL begin with fp2-7. The
// texture factor and alpha reference are uniforms and stay out, but a stage's constant is written
// into the source as a literal and has to be in.
std::string FixedPixelState::Key() const {
    std::string k = "fp" + std::to_string(stageCount) + (specular ? "s" : "-") +
                    (alphaTest ? std::to_string(alphaFunc) : std::string("-"));
    // Eleven unsigned numbers of up to ten digits, the separators and the bound flag need well
    // under 160 characters, so no stage is cut short. A truncated key could match another state's.
    char b[160];
    for (int i = 0; i < stageCount; ++i) {
        const FixedStage& s = stages[i];
        std::snprintf(b, sizeof b, ":%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%d", s.colourOp, s.colourArg0,
                      s.colourArg1, s.colourArg2, s.alphaOp, s.alphaArg0, s.alphaArg1, s.alphaArg2,
                      s.resultArg, s.texCoordIndex, s.constant, s.textureBound);
        k += b;
    }
    return k;
}

// Writes one main() that runs the stages in order, each reading what the last left in current and
// temp. Before stage 0, current is the diffuse colour.
std::string FixedPixelState::Source() const {
    std::string s = "#version 330\nuniform vec4 u_tfactor;\nuniform float u_alpharef;\n";
    for (int i = 0; i < stageCount; ++i)
        if (stages[i].textureBound)
            s += "uniform sampler2D u_s" + std::to_string(i) + ";\n";
    s += VaryingDeclarations("in");
    s += "out vec4 o_fragment;\nvoid main() {\n"
         "    vec4 diffuse = v_color0, specular = v_color1, current = diffuse, temp = vec4(0.0);\n"
         "    vec4 a0, a1, a2, r;\n";
    // stageCount must end before a stage whose colourOp is D3DTOP_DISABLE, since Operation has no
    // case for it and would modulate.
    for (int i = 0; i < stageCount; ++i) {
        const FixedStage& st = stages[i];
        const std::string n = std::to_string(i);
        // The mask keeps only the coordinate set, 0 to 7, and drops the generation flags Direct3D
        // puts in the upper bits, so 0x10002 reads v_tex2. An unbound stage has no sampler
        // declared and reads as white.
        if (st.textureBound)
            s += "    vec4 tex" + n + " = texture(u_s" + n + ", v_tex" +
                 std::to_string(st.texCoordIndex & 7) + ".xy);\n";
        else
            s += "    vec4 tex" + n + " = vec4(1.0);\n";
        s += "    a0 = " + Argument(st.colourArg0, i, st) +
             "; a1 = " + Argument(st.colourArg1, i, st) +
             "; a2 = " + Argument(st.colourArg2, i, st) + ";\n";
        // The parentheses are needed because Operation returns bare text: in a1 * a2.rgb the
        // suffix would apply to a2 alone.
        s += "    r.rgb = (" + Operation(st.colourOp, i) + ").rgb;\n";
        if (st.alphaOp == D3DTOP_DISABLE) {
            s += "    r.a = current.a;\n";
        } else {
            // The arguments can be reused because r.rgb is already computed. Here current still
            // holds the previous stage's result, as it is assigned only at the end of the stage.
            s += "    a0 = " + Argument(st.alphaArg0, i, st) +
                 "; a1 = " + Argument(st.alphaArg1, i, st) +
                 "; a2 = " + Argument(st.alphaArg2, i, st) + ";\n";
            s += "    r.a = (" + Operation(st.alphaOp, i) + ").a;\n";
        }
        // The dot product also replaces alpha, so this must follow the alpha operation, whose
        // result it overrides.
        if (st.colourOp == D3DTOP_DOTPRODUCT3)
            s += "    r.a = r.r;\n";
        // Clamping at each stage keeps overbright results from reaching the next: a MODULATE2X of
        // 0.8 and 0.8 gives 1.28 and is stored as 1.
        s += std::string("    ") +
             ((st.resultArg & D3DTA_SELECTMASK) == D3DTA_TEMP ? "temp" : "current") +
             " = clamp(r, 0.0, 1.0);\n";
    }
    if (specular)
        s += "    current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
    // Alpha is rounded to a whole number from 0 to 255 so that equality tests work, and u_alpharef
    // must be on that same scale. An alpha of 0.5 becomes floor(128.0) = 128. The inner braces let
    // the float r hide the vec4 r declared above.
    if (alphaTest)
        s += std::string("    { float a = floor(current.a * 255.0 + 0.5), r = u_alpharef; if (!(") +
             Comparison(alphaFunc) + ")) discard; }\n";
    s += "    o_fragment = current;\n}\n";
    return s;
}

} // namespace d3d9gl
