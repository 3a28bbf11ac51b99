// Drawing: GL state from the recorded Direct3D state, the program for the
// current shaders or fixed-function stages, vertex input and the draw calls.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/anisotropic_filter.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/log.h"

namespace d3d9gl {

namespace {

// Maps a D3DBLEND value to a GL factor. `source` matters in two cases: the BOTH values, which give
// opposite factors for the two sides, and the default, where an unlisted value becomes GL_ONE as
// source and GL_ZERO as destination, so the pixel is simply replaced.
GLenum Blend(DWORD b, bool source) {
    switch (b) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BOTHSRCALPHA:
        return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_BOTHINVSRCALPHA:
        return source ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    case D3DBLEND_BLENDFACTOR:
        return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return source ? GL_ONE : GL_ZERO;
    }
}

// An unlisted value, zero included, falls back to D3D's add.
GLenum BlendOp(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// D3DCMP_ALWAYS has no case of its own; it shares the default with unlisted values, so a bad value
// lets every fragment pass.
GLenum Compare(DWORD c) {
    switch (c) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// D3DTADDRESS_WRAP and unlisted values both end in the default and repeat.
GLenum Address(DWORD a) {
    switch (a) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// Reads the bits of a DWORD as a float, the way Direct3D passes float states through DWORD
// setters: 0x3F800000 gives 1.0, not 1065353216.0. The memcpy avoids the aliasing trouble of a
// pointer cast.
float AsFloat(DWORD d) {
    float f;
    std::memcpy(&f, &d, 4);
    return f;
}

// Row-vector product a x b of Direct3D matrices.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
    return r;
}

// Turns a D3DDECLTYPE into the size, type and normalised arguments of glVertexAttribPointer. For
// an unsupported type it returns false and leaves size and type unset, so the caller must not use
// them. Integer types without normalisation reach the shader as whole floats: a UBYTE4 byte of 255
// arrives as 255.0, a UBYTE4N one as 1.0.
bool AttributeFormat(BYTE type, GLint* size, GLenum* glType, GLboolean* normalised) {
    *normalised = GL_FALSE;
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
        *size = 1;
        *glType = GL_FLOAT;
        return true;
    case D3DDECLTYPE_FLOAT2:
        *size = 2;
        *glType = GL_FLOAT;
        return true;
    case D3DDECLTYPE_FLOAT3:
        *size = 3;
        *glType = GL_FLOAT;
        return true;
    case D3DDECLTYPE_FLOAT4:
        *size = 4;
        *glType = GL_FLOAT;
        return true;
    // A D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA in place of a component count
    // makes GL swap the channels back to RGBA, and GL accepts it only with normalisation on.
    case D3DDECLTYPE_D3DCOLOR:
        *size = GL_BGRA;
        *glType = GL_UNSIGNED_BYTE;
        *normalised = GL_TRUE;
        return true;
    case D3DDECLTYPE_UBYTE4:
        *size = 4;
        *glType = GL_UNSIGNED_BYTE;
        return true;
    case D3DDECLTYPE_UBYTE4N:
        *size = 4;
        *glType = GL_UNSIGNED_BYTE;
        *normalised = GL_TRUE;
        return true;
    case D3DDECLTYPE_SHORT2:
        *size = 2;
        *glType = GL_SHORT;
        return true;
    case D3DDECLTYPE_SHORT4:
        *size = 4;
        *glType = GL_SHORT;
        return true;
    case D3DDECLTYPE_SHORT2N:
        *size = 2;
        *glType = GL_SHORT;
        *normalised = GL_TRUE;
        return true;
    case D3DDECLTYPE_SHORT4N:
        *size = 4;
        *glType = GL_SHORT;
        *normalised = GL_TRUE;
        return true;
    case D3DDECLTYPE_USHORT2N:
        *size = 2;
        *glType = GL_UNSIGNED_SHORT;
        *normalised = GL_TRUE;
        return true;
    case D3DDECLTYPE_USHORT4N:
        *size = 4;
        *glType = GL_UNSIGNED_SHORT;
        *normalised = GL_TRUE;
        return true;
    case D3DDECLTYPE_FLOAT16_2:
        *size = 2;
        *glType = GL_HALF_FLOAT;
        return true;
    case D3DDECLTYPE_FLOAT16_4:
        *size = 4;
        *glType = GL_HALF_FLOAT;
        return true;
    default:
        return false;
    }
}

// Converts a primitive count into a GL mode and the number of vertices (or indices) the draw
// reads: 10 triangles need 30 as a list but 12 as a strip or fan. Returns false with both outputs
// untouched for an unknown type.
bool Primitive(D3DPRIMITIVETYPE type, UINT count, GLenum* mode, GLsizei* vertices) {
    switch (type) {
    case D3DPT_POINTLIST:
        *mode = GL_POINTS;
        *vertices = GLsizei(count);
        return true;
    case D3DPT_LINELIST:
        *mode = GL_LINES;
        *vertices = GLsizei(count * 2);
        return true;
    case D3DPT_LINESTRIP:
        *mode = GL_LINE_STRIP;
        *vertices = GLsizei(count + 1);
        return true;
    case D3DPT_TRIANGLELIST:
        *mode = GL_TRIANGLES;
        *vertices = GLsizei(count * 3);
        return true;
    case D3DPT_TRIANGLESTRIP:
        *mode = GL_TRIANGLE_STRIP;
        *vertices = GLsizei(count + 2);
        return true;
    case D3DPT_TRIANGLEFAN:
        *mode = GL_TRIANGLE_FAN;
        *vertices = GLsizei(count + 2);
        return true;
    default:
        return false;
    }
}

// Fixed-function attribute slots.
struct Slot {
    // The GL attribute location; `usage` and `index` name the declaration element that feeds it.
    // BindVertexInput fills the same struct from a vertex shader's inputs.
    GLuint location;
    BYTE usage, index;
};
// These locations must match the names CurrentProgram binds for fixed-function programs: 0 to 3
// are a_position, a_normal, a_colour0 and a_colour1, and 4 to 11 are a_tex0 to a_tex7. Change one
// table and the other has to follow.
const Slot kFixedSlots[] = {
    {0, D3DDECLUSAGE_POSITION, 0}, {1, D3DDECLUSAGE_NORMAL, 0},    {2, D3DDECLUSAGE_COLOR, 0},
    {3, D3DDECLUSAGE_COLOR, 1},    {4, D3DDECLUSAGE_TEXCOORD, 0},  {5, D3DDECLUSAGE_TEXCOORD, 1},
    {6, D3DDECLUSAGE_TEXCOORD, 2}, {7, D3DDECLUSAGE_TEXCOORD, 3},  {8, D3DDECLUSAGE_TEXCOORD, 4},
    {9, D3DDECLUSAGE_TEXCOORD, 5}, {10, D3DDECLUSAGE_TEXCOORD, 6}, {11, D3DDECLUSAGE_TEXCOORD, 7},
};

} // namespace

// Collects the recorded state that shapes the generated vertex shader. Its Key() picks the cached
// program, so a state that changes the generated source has to be part of this struct; values that
// only change numbers go in as uniforms in Draw.
FixedVertexState Device::FixedVertex() const {
    FixedVertexState v;
    v.transformed = declaration && declaration->Find(D3DDECLUSAGE_POSITIONT, 0);
    v.lighting = renderStates[D3DRS_LIGHTING] != 0;
    // Vertex colour counts only when the declaration supplies it and D3DRS_COLORVERTEX allows it.
    v.hasColour0 =
        declaration && declaration->Find(D3DDECLUSAGE_COLOR, 0) && renderStates[D3DRS_COLORVERTEX];
    v.ambientSource = renderStates[D3DRS_AMBIENTMATERIALSOURCE];
    v.diffuseSource = renderStates[D3DRS_DIFFUSEMATERIALSOURCE];
    return v;
}

// The fragment-side counterpart of FixedVertex: gathers the texture stages and the alpha test and
// specular states that select a generated pixel shader.
FixedPixelState Device::FixedPixel() const {
    FixedPixelState p;
    for (int i = 0; i < 8; ++i) {
        const DWORD* s = stageStates[i];
        // The first disabled stage ends the cascade, whatever later stages hold. With stages 0 and
        // 1 active and stage 2 disabled, stageCount is 2 even if stage 3 has an operation set.
        if (s[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        FixedStage& f = p.stages[i];
        // The order of the values must follow the field order of FixedStage, since this is a
        // positional initialiser. The mask keeps the coordinate set number, 0 to 7, and drops the
        // flag bits Direct3D stores above it.
        f = {s[D3DTSS_COLOROP],           s[D3DTSS_COLORARG0], s[D3DTSS_COLORARG1],
             s[D3DTSS_COLORARG2],         s[D3DTSS_ALPHAOP],   s[D3DTSS_ALPHAARG0],
             s[D3DTSS_ALPHAARG1],         s[D3DTSS_ALPHAARG2], s[D3DTSS_RESULTARG],
             s[D3DTSS_TEXCOORDINDEX] & 7, s[D3DTSS_CONSTANT],  textures[i] != nullptr};
        p.stageCount = i + 1;
    }
    p.specular = renderStates[D3DRS_SPECULARENABLE] != 0;
    p.alphaTest = renderStates[D3DRS_ALPHATESTENABLE] != 0;
    p.alphaFunc = renderStates[D3DRS_ALPHAFUNC];
    return p;
}

// Returns a compiled shader object that the caller keeps, or 0 after logging the compiler's
// message with the whole source. A failed object is deleted here, so there is nothing to release
// on 0.
GLuint Device::CompileShader(GLenum type, const std::string& source, const char* call) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Fail(0, call, "the GL refused a generated shader: %s\n%s", log, source.c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

LinkedProgram* Device::CurrentProgram(const char* call, uint32_t ownFiltered, uint32_t* units) {
    std::string vertexKey, pixelKey;
    FixedVertexState fixedVertex;
    FixedPixelState fixedPixel;
    if (vertexShader) {
        vertexKey = "v" + std::to_string(vertexShader->id);
    } else {
        fixedVertex = FixedVertex();
        vertexKey = fixedVertex.Key();
    }
    if (pixelShader) {
        pixelKey = "p" + std::to_string(pixelShader->id);
        if (ownFiltered)
            pixelKey += "f" + std::to_string(ownFiltered);
        *units = pixelShader->translated.samplerMask;
    } else {
        fixedPixel = FixedPixel();
        pixelKey = fixedPixel.Key();
        *units = 0;
        for (int i = 0; i < fixedPixel.stageCount; ++i)
            if (fixedPixel.stages[i].textureBound)
                *units |= 1u << i;
    }
    const std::string key = vertexKey + "|" + pixelKey;
    auto found = programs.find(key);
    if (found != programs.end())
        return found->second.name ? &found->second : nullptr;

    auto shaderFor = [&](GLenum type, const std::string& cacheKey, const std::string& source,
                         GLuint* translatedSlot) -> GLuint {
        if (translatedSlot) {
            if (!*translatedSlot)
                *translatedSlot = CompileShader(type, source, call);
            return *translatedSlot;
        }
        auto cached = fixedShaders.find(cacheKey);
        if (cached != fixedShaders.end())
            return cached->second;
        GLuint s = CompileShader(type, source, call);
        if (s)
            fixedShaders[cacheKey] = s;
        return s;
    };
    GLuint vs = vertexShader
                    ? shaderFor(GL_VERTEX_SHADER, vertexKey, vertexShader->translated.glsl,
                                &vertexShader->glShader)
                    : shaderFor(GL_VERTEX_SHADER, vertexKey, fixedVertex.Source(), nullptr);
    GLuint ps = 0;
    if (!pixelShader)
        ps = shaderFor(GL_FRAGMENT_SHADER, pixelKey, fixedPixel.Source(), nullptr);
    else if (!ownFiltered)
        ps = shaderFor(GL_FRAGMENT_SHADER, pixelKey, pixelShader->translated.glsl,
                       &pixelShader->glShader);
    else
        ps = shaderFor(GL_FRAGMENT_SHADER, pixelKey,
                       WithOwnFilter(pixelShader->translated.glsl, ownFiltered),
                       &pixelShader->ownFilterShaders[ownFiltered]);
    LinkedProgram linked;
    if (vs && ps) {
        GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, ps);
        if (vertexShader) {
            for (const ShaderInput& in : vertexShader->translated.inputs)
                glBindAttribLocation(program, in.reg, ("a_v" + std::to_string(in.reg)).c_str());
        } else {
            const char* names[] = {"a_position", "a_normal", "a_colour0", "a_colour1"};
            for (GLuint i = 0; i < 4; ++i)
                glBindAttribLocation(program, i, names[i]);
            for (GLuint i = 0; i < 8; ++i)
                glBindAttribLocation(program, 4 + i, ("a_tex" + std::to_string(i)).c_str());
        }
        glBindFragDataLocation(program, 0, "o_fragment");
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            Fail(0, call, "the GL cannot link the program: %s", log);
            glDeleteProgram(program);
        } else {
            linked.name = program;
            linked.vertexConstants = glGetUniformLocation(program, "u_c");
            linked.pixelConstants = glGetUniformLocation(program, "u_pc");
            linked.positionFixup = glGetUniformLocation(program, "u_posfix");
            linked.worldViewProjection = glGetUniformLocation(program, "u_wvp");
            linked.textureFactor = glGetUniformLocation(program, "u_tfactor");
            linked.alphaReference = glGetUniformLocation(program, "u_alpharef");
            linked.viewport = glGetUniformLocation(program, "u_viewport");
            linked.ambient = glGetUniformLocation(program, "u_ambient");
            linked.anisotropy = glGetUniformLocation(program, "u_anisotropy");
            glUseProgram(program);
            for (int i = 0; i < 16; ++i) {
                GLint location = glGetUniformLocation(program, ("u_s" + std::to_string(i)).c_str());
                if (location >= 0)
                    glUniform1i(location, i);
            }
        }
    }
    LinkedProgram& stored = programs[key];
    stored = linked;
    return stored.name ? &stored : nullptr;
}

// Writes the recorded render states and viewport to GL in full at every draw, with no tracking of
// what changed. The state stays set afterwards, and glClear obeys the colour and depth masks as
// well, so other GL code cannot assume the defaults.
void Device::ApplyRenderStates() {
    const DWORD* rs = renderStates;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GLint h = GLint(presentation.BackBufferHeight);
    // Direct3D measures the viewport's Y down from the top, GL up from the bottom. With a back
    // buffer 600 high, Y 50 and Height 100 become a GL origin of 600 - 150 = 450.
    glViewport(GLint(viewport.X), h - GLint(viewport.Y + viewport.Height), GLsizei(viewport.Width),
               GLsizei(viewport.Height));
    glDepthRange(viewport.MinZ, viewport.MaxZ);

    // Without a depth buffer the test stays off whatever ZENABLE says. GL also writes no depth
    // while the test is disabled, so the depth mask below matters only when it is on.
    if (rs[D3DRS_ZENABLE] && depthBuffer) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(Compare(rs[D3DRS_ZFUNC]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);

    // Direct3D's front faces are clockwise on screen; GL keeps counter-clockwise
    // as front, so culling clockwise faces culls GL's back faces.
    glFrontFace(GL_CCW);
    if (rs[D3DRS_CULLMODE] == D3DCULL_CW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else if (rs[D3DRS_CULLMODE] == D3DCULL_CCW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }

    if (rs[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        // Unless separate alpha blending is on, the alpha channel takes the colour factors and the
        // colour operation.
        const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        const DWORD srcA = separate ? rs[D3DRS_SRCBLENDALPHA] : rs[D3DRS_SRCBLEND];
        const DWORD dstA = separate ? rs[D3DRS_DESTBLENDALPHA] : rs[D3DRS_DESTBLEND];
        GLenum src = Blend(rs[D3DRS_SRCBLEND], true), dst = Blend(rs[D3DRS_DESTBLEND], false);
        // The BOTH values set the two colour factors from SRCBLEND alone, so DESTBLEND is
        // overridden here.
        if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA)
            dst = GL_ONE_MINUS_SRC_ALPHA;
        if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA)
            dst = GL_SRC_ALPHA;
        glBlendFuncSeparate(src, dst, Blend(srcA, true), Blend(dstA, false));
        glBlendEquationSeparate(BlendOp(rs[D3DRS_BLENDOP]),
                                BlendOp(separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP]));
        // A D3DCOLOR is packed as ARGB and GL wants RGBA floats: 0x80FF0000 becomes red 1.0, green
        // 0, blue 0, alpha 128/255, about 0.5.
        const DWORD f = rs[D3DRS_BLENDFACTOR];
        glBlendColor(float((f >> 16) & 255) / 255.0f, float((f >> 8) & 255) / 255.0f,
                     float(f & 255) / 255.0f, float(f >> 24) / 255.0f);
    } else {
        glDisable(GL_BLEND);
    }
    // Bits 1, 2, 4 and 8 are red, green, blue and alpha, so 7 writes colour and leaves the stored
    // alpha alone.
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE,
                mask & 4 ? GL_TRUE : GL_FALSE, mask & 8 ? GL_TRUE : GL_FALSE);
    glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                     : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                               : GL_FILL);
    if (rs[D3DRS_MULTISAMPLEANTIALIAS])
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
}

float Device::SamplerAnisotropy(GLuint unit) const {
    const DWORD* s = samplerStates[unit];
    if (s[D3DSAMP_MINFILTER] != D3DTEXF_ANISOTROPIC && s[D3DSAMP_MAGFILTER] != D3DTEXF_ANISOTROPIC)
        return 1.0f;
    return std::max(1.0f, std::min(float(s[D3DSAMP_MAXANISOTROPY]), limits().maxAnisotropy));
}

void Device::ApplySamplers(uint32_t units, uint32_t ownFiltered) {
    for (GLuint unit = 0; unit < 16; ++unit) {
        if (!(units >> unit & 1))
            continue;
        Texture* t = textures[unit];
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, t ? t->Name() : 0);
        const DWORD* s = samplerStates[unit];
        const GLuint sampler = samplers[unit];
        glBindSampler(unit, sampler);
        const DWORD mag = s[D3DSAMP_MAGFILTER], min = s[D3DSAMP_MINFILTER],
                    mip = s[D3DSAMP_MIPFILTER];
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                            mag == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
        const bool linear = min != D3DTEXF_POINT;
        GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
        if (mip == D3DTEXF_POINT)
            minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        if (mip >= D3DTEXF_LINEAR)
            minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
        const float anisotropy = ownFiltered >> unit & 1 ? 1.0f : SamplerAnisotropy(unit);
        if (limits().maxAnisotropy > 1.0f)
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, anisotropy);
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, AsFloat(s[D3DSAMP_MIPMAPLODBIAS]));
        const float firstLevel =
            float(std::max<DWORD>(s[D3DSAMP_MAXMIPLEVEL], t ? t->GetLOD() : 0));
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, firstLevel);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(Address(s[D3DSAMP_ADDRESSU])));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(Address(s[D3DSAMP_ADDRESSV])));
        const DWORD b = s[D3DSAMP_BORDERCOLOR];
        const float border[4] = {float((b >> 16) & 255) / 255.0f, float((b >> 8) & 255) / 255.0f,
                                 float(b & 255) / 255.0f, float(b >> 24) / 255.0f};
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    }
    glActiveTexture(GL_TEXTURE0);
}

// Points the program's attributes at the vertex data, by matching each slot's usage and index with
// the declaration. Needs a non-null declaration and the device's vertex array bound, both of which
// Draw sees to. Returns false, after logging, for an unsupported element type or an element whose
// stream has no buffer.
bool Device::BindVertexInput(const char* call, bool userVertices, UINT userStride, GLuint welded) {
    // Holds 16 slots, so a translated shader must not list more inputs than that.
    Slot shaderSlots[16];
    const Slot* slots = kFixedSlots;
    size_t slotCount = sizeof kFixedSlots / sizeof kFixedSlots[0];
    if (vertexShader) {
        slotCount = 0;
        for (const ShaderInput& in : vertexShader->translated.inputs)
            shaderSlots[slotCount++] = {in.reg, BYTE(in.usage), BYTE(in.usageIndex)};
        slots = shaderSlots;
    }
    // Enabled arrays persist in the vertex array object, so those of the previous draw are
    // switched off first. An attribute left disabled reads the constant set by glVertexAttrib4f,
    // which is how elements absent from the declaration get their defaults.
    for (GLuint i = 0; i < 16; ++i)
        glDisableVertexAttribArray(i);
    if (!vertexShader) {
        glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f); // no diffuse colour: white
        glVertexAttrib4f(3, 0.0f, 0.0f, 0.0f, 0.0f); // no specular colour: black
        for (GLuint i = 4; i < 12; ++i)
            glVertexAttrib4f(i, 0.0f, 0.0f, 0.0f, 1.0f);
    } else {
        for (size_t i = 0; i < slotCount; ++i)
            glVertexAttrib4f(slots[i].location, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    for (size_t i = 0; i < slotCount; ++i) {
        const Slot& slot = slots[i];
        const D3DVERTEXELEMENT9* e = declaration->Find(slot.usage, slot.index);
        // Pre-transformed positions have a usage of their own, POSITIONT; the generated shader
        // takes them through the same location 0 as ordinary positions.
        if (!e && !vertexShader && slot.usage == D3DDECLUSAGE_POSITION)
            e = declaration->Find(D3DDECLUSAGE_POSITIONT, 0);
        if (!e)
            continue;
        GLint size;
        GLenum type;
        GLboolean normalised;
        if (!AttributeFormat(e->Type, &size, &type, &normalised)) {
            Fail(0, call, "vertex element type %u is not supported", e->Type);
            return false;
        }
        UINT stride, offset;
        if (userVertices) {
            // Vertices from user memory form stream 0 alone; elements of other streams stay on
            // their constant defaults.
            if (e->Stream != 0)
                continue;
            glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
            stride = userStride;
            offset = 0;
        } else {
            const Stream& s = streams[e->Stream];
            if (!s.buffer) {
                Fail(0, call, "stream %u has no vertex buffer", e->Stream);
                return false;
            }
            stride = s.stride;
            // The welded buffer already starts at the first vertex, so the stream offset is not
            // applied again, but the stride is unchanged. WeldedList gives a buffer only when the
            // whole declaration reads stream 0, so it can stand in for every element here.
            if (welded) {
                glBindBuffer(GL_ARRAY_BUFFER, welded);
                offset = 0;
            } else {
                s.buffer->buffer.Bind();
                offset = s.offset;
            }
        }
        glEnableVertexAttribArray(slot.location);
        // GL takes the buffer bound to GL_ARRAY_BUFFER at this moment, so the bind above has to
        // come first. The pointer is really a byte offset: stream offset 64 plus element offset 12
        // gives 76.
        glVertexAttribPointer(slot.location, size, type, normalised, GLsizei(stride),
                              reinterpret_cast<const void*>(uintptr_t(offset + e->Offset)));
    }
    return true;
}

HRESULT Device::Draw(const char* call, D3DPRIMITIVETYPE type, UINT count, const void* userVertices,
                     UINT userStride, UINT userVertexCount, bool indexed, INT baseVertex,
                     UINT startIndex, const void* userIndices, D3DFORMAT userIndexFormat) {
    GLenum mode;
    GLsizei vertices;
    if (!Primitive(type, count, &mode, &vertices))
        return Fail(D3DERR_INVALIDCALL, call, "primitive type %d", int(type));
    if (!declaration)
        return Fail(D3DERR_INVALIDCALL, call, "no vertex declaration or format is set");
    if (count == 0 || lost)
        return D3D_OK;
    MakeCurrent();
    glBindVertexArray(vertexArray);
    // The samplers the pixel program filters anisotropically itself.
    uint32_t ownFiltered = 0;
    if (ownAnisotropy && pixelShader)
        for (GLuint unit = 0; unit < 16; ++unit)
            if (pixelShader->translated.ownFilterMask >> unit & 1 && SamplerAnisotropy(unit) > 1.0f)
                ownFiltered |= 1u << unit;
    uint32_t units = 0;
    LinkedProgram* program = CurrentProgram(call, ownFiltered, &units);
    if (!program)
        return D3DERR_INVALIDCALL;
    glUseProgram(program->name);
    const float fixup[4] = {63.0f / 64.0f / float(viewport.Width),
                            -63.0f / 64.0f / float(viewport.Height), 0, 0};
    if (program->positionFixup >= 0)
        glUniform4fv(program->positionFixup, 1, fixup);
    if (program->vertexConstants >= 0 && vertexShader)
        glUniform4fv(program->vertexConstants, GLsizei(vertexShader->translated.constantCount),
                     &vertexConstants[0][0]);
    if (program->pixelConstants >= 0 && pixelShader)
        glUniform4fv(program->pixelConstants, GLsizei(pixelShader->translated.constantCount),
                     &pixelConstants[0][0]);
    if (program->worldViewProjection >= 0) {
        const D3DMATRIX wvp = Multiply(Multiply(world, view), projection);
        // Column-major upload of a row-major matrix: GLSL's matrix times a column
        // vector then equals the row vector times the Direct3D matrix.
        glUniformMatrix4fv(program->worldViewProjection, 1, GL_FALSE, &wvp.m[0][0]);
    }
    if (program->viewport >= 0)
        glUniform4f(program->viewport, float(viewport.X), float(viewport.Y), float(viewport.Width),
                    float(viewport.Height));
    if (program->ambient >= 0) {
        const DWORD a = renderStates[D3DRS_AMBIENT];
        glUniform4f(program->ambient, float((a >> 16) & 255) / 255.0f,
                    float((a >> 8) & 255) / 255.0f, float(a & 255) / 255.0f, 1.0f);
    }
    if (program->textureFactor >= 0) {
        const DWORD f = renderStates[D3DRS_TEXTUREFACTOR];
        glUniform4f(program->textureFactor, float((f >> 16) & 255) / 255.0f,
                    float((f >> 8) & 255) / 255.0f, float(f & 255) / 255.0f,
                    float(f >> 24) / 255.0f);
    }
    if (program->alphaReference >= 0)
        glUniform1f(program->alphaReference, float(renderStates[D3DRS_ALPHAREF] & 255));
    if (program->anisotropy >= 0) {
        float anisotropy[16];
        for (GLuint unit = 0; unit < 16; ++unit)
            anisotropy[unit] = SamplerAnisotropy(unit);
        glUniform1fv(program->anisotropy, 16, anisotropy);
    }
    ApplyRenderStates();
    ApplySamplers(units, ownFiltered);

    if (userVertices) {
        glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(userVertexCount) * userStride),
                     userVertices, GL_STREAM_DRAW);
    }
    const WeldCache::List welded = indexed && !userIndices
                                       ? WeldedList(type, count, startIndex, baseVertex)
                                       : WeldCache::List();
    if (!BindVertexInput(call, userVertices != nullptr, userStride, welded.vertices))
        return D3DERR_INVALIDCALL;
    if (!indexed) {
        glDrawArrays(mode, 0, vertices);
    } else if (userIndices) {
        const size_t indexSize = userIndexFormat == D3DFMT_INDEX32 ? 4 : 2;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(vertices) * indexSize), userIndices,
                     GL_STREAM_DRAW);
        glDrawElements(mode, vertices, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       nullptr);
    } else {
        const size_t indexSize = indices->format == D3DFMT_INDEX32 ? 4 : 2;
        if ((size_t(startIndex) + size_t(vertices)) * indexSize > indices->buffer.length)
            return Fail(D3DERR_INVALIDCALL, call, "indices %u + %d run past the index buffer",
                        startIndex, vertices);
        const GLenum indexType = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        if (welded.indices) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, welded.indices);
            glDrawElements(mode, vertices, indexType, nullptr);
        } else {
            indices->buffer.Bind();
            glDrawElementsBaseVertex(
                mode, vertices, indexType,
                reinterpret_cast<const void*>(uintptr_t(size_t(startIndex) * indexSize)),
                baseVertex);
        }
    }
    // A CPU rasteriser starts on queued work only when it is flushed. When
    // Present waits for the picture, hand it each large draw at once, so its
    // threads fill that draw's pixels while this thread transforms the next
    // one's vertices. When the presenting thread takes the frame, the whole
    // frame goes as one batch instead: its threads then work through it
    // without waiting for each other after every draw, while this thread
    // goes on with the next frame.
    const UINT kLargeDraw = 1024;
    if (limits().software && !spareColour && count >= kLargeDraw)
        glFlush();
    return D3D_OK;
}

// Returns an empty List when welding does not apply, which tells Draw to use the bound buffers.
// Relies on Draw having checked that a declaration is set.
WeldCache::List Device::WeldedList(D3DPRIMITIVETYPE type, UINT count, UINT startIndex,
                                   INT baseVertex) {
    if (!weldVertices || type != D3DPT_TRIANGLELIST || !streams[0].buffer || !indices)
        return WeldCache::List();
    // The welded buffer replaces stream 0 only; an element from another stream would no longer
    // line up with the renumbered vertices.
    for (const D3DVERTEXELEMENT9& e : declaration->elements)
        if (e.Stream != 0)
            return WeldCache::List();
    const UINT indexSize = indices->format == D3DFMT_INDEX32 ? 4 : 2;
    const Stream& s = streams[0];
    return welds.Find(s.buffer, s.buffer->buffer, s.offset, s.stride, indices, indices->buffer,
                      indexSize, startIndex, count, baseVertex);
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) {
    // The start vertex moves every stream's offset; draw from vertex 0 of the moved streams.
    Stream saved[16];
    // The saved copies put the program's own offsets back after the draw, whether it succeeded or
    // not. Start vertex 10 with a stride of 32 moves an offset by 320 bytes for this draw only.
    // Streams hold plain pointers, so copying them changes no reference counts.
    std::copy(std::begin(streams), std::end(streams), saved);
    for (Stream& s : streams)
        s.offset += startVertex * s.stride;
    HRESULT result = Draw("IDirect3DDevice9::DrawPrimitive", type, count, nullptr, 0, 0, false, 0,
                          0, nullptr, D3DFMT_UNKNOWN);
    std::copy(std::begin(saved), std::end(saved), streams);
    return result;
}

// The vertex range arguments are ignored, since GL can draw without them. The null check belongs
// here because Draw reads `indices` without testing it.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT, UINT,
                                     UINT startIndex, UINT count) {
    if (!indices)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::DrawIndexedPrimitive",
                    "no index buffer is set");
    return Draw("IDirect3DDevice9::DrawIndexedPrimitive", type, count, nullptr, 0, 0, true,
                baseVertex, startIndex, nullptr, D3DFMT_UNKNOWN);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                                UINT stride) {
    const char* call = "IDirect3DDevice9::DrawPrimitiveUP";
    GLenum mode;
    GLsizei n;
    // Primitive is called here for `n`, the number of vertices to copy from the caller's memory;
    // Draw works out the mode again for itself.
    if (!vertices || stride == 0 || !Primitive(type, count, &mode, &n))
        return Fail(D3DERR_INVALIDCALL, call, "null vertices, zero stride or bad primitive type");
    HRESULT result =
        Draw(call, type, count, vertices, stride, UINT(n), false, 0, 0, nullptr, D3DFMT_UNKNOWN);
    // Direct3D 9 leaves stream 0 unset after a user-memory draw, so the program must set it again
    // before its next buffered draw. This happens even if Draw fails, but not when the arguments
    // above are refused.
    streams[0] = Stream();
    return result;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                       UINT count, const void* indexData, D3DFORMAT indexFormat,
                                       const void* vertices, UINT stride) {
    const char* call = "IDirect3DDevice9::DrawIndexedPrimitiveUP";
    // Draw treats any format other than INDEX32 as 16-bit, so other formats are turned away here.
    if (!vertices || !indexData || stride == 0 ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return Fail(D3DERR_INVALIDCALL, call, "null data, zero stride or bad index format");
    // Indices count from the start of the caller's array, not from minIndex, so the upload covers
    // everything up to the last vertex used: minIndex 100 with 50 vertices copies 150.
    HRESULT result = Draw(call, type, count, vertices, stride, minIndex + vertexCount, true, 0, 0,
                          indexData, indexFormat);
    // As in DrawPrimitiveUP, with the index buffer unset as well; a following DrawIndexedPrimitive
    // fails until SetIndices is called again.
    streams[0] = Stream();
    indices = nullptr;
    return result;
}

} // namespace d3d9gl
