// Direct3D 9 shader bytecode to GLSL.
#include "platform/d3d9/shader_translator.h"

#include <d3d9.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "platform/d3d9/anisotropic_filter.h"

namespace d3d9gl {

namespace {

// A decoded parameter token. ReadParam sets swizzle and modifier only for sources, and mask and
// saturate only for destinations, so the other pair keeps these defaults. The default swizzle 0xE4
// is binary 11 10 01 00, which read from the low bits up selects x, y, z, w unchanged.
struct Param {
    uint32_t type = 0, index = 0;
    uint32_t swizzle = 0xE4; // source: 2 bits per component
    uint32_t modifier = 0;   // source modifier
    uint32_t mask = 0xF;     // destination write mask
    bool saturate = false;
};

// Parse fills these and Generate and Body read them. Which fields carry data depends on the
// opcode: dcl uses declToken and dst, def uses dst and literal, and both leave sourceCount at 0.
// texkill keeps its register in dst although it reads it.
struct Instruction {
    uint32_t opcode = 0;
    uint32_t control = 0; // bits 16-23 of the instruction token
    Param dst;
    Param src[4];
    int sourceCount = 0;
    uint32_t declToken = 0; // dcl
    float literal[4] = {};  // def
};

// Parameters after the opcode token: destination (if any) and sources.
struct Shape {
    bool known;
    bool hasDst;
    int sources;
};

// Parse needs these counts to find the next instruction, so an opcode missing here cannot be
// stepped over and the program is refused. The matrix opcodes count two sources because only the
// first row register is encoded; Body works out the others. dcl and def never get here, as Parse
// gives them fixed lengths.
Shape ShapeOf(uint32_t opcode) {
    switch (opcode) {
    case D3DSIO_NOP:
        return {true, false, 0};
    case D3DSIO_MOV:
    case D3DSIO_RCP:
    case D3DSIO_RSQ:
    case D3DSIO_EXP:
    case D3DSIO_LOG:
    case D3DSIO_LIT:
    case D3DSIO_FRC:
    case D3DSIO_EXPP:
    case D3DSIO_LOGP:
    case D3DSIO_ABS:
    case D3DSIO_NRM:
        return {true, true, 1};
    case D3DSIO_ADD:
    case D3DSIO_SUB:
    case D3DSIO_MUL:
    case D3DSIO_DP3:
    case D3DSIO_DP4:
    case D3DSIO_MIN:
    case D3DSIO_MAX:
    case D3DSIO_SLT:
    case D3DSIO_SGE:
    case D3DSIO_DST:
    case D3DSIO_M4x4:
    case D3DSIO_M4x3:
    case D3DSIO_M3x4:
    case D3DSIO_M3x3:
    case D3DSIO_M3x2:
    case D3DSIO_POW:
    case D3DSIO_CRS:
    case D3DSIO_TEX:
        return {true, true, 2};
    case D3DSIO_MAD:
    case D3DSIO_LRP:
    case D3DSIO_CMP:
    case D3DSIO_DP2ADD:
        return {true, true, 3};
    // texkill encodes its one register in destination form, so the write mask comes with it, yet
    // the register is read and nothing is written to it.
    case D3DSIO_TEXKILL:
        return {true, true, 0};
    default:
        return {false, false, 0};
    }
}

// Used only to word the refusal in Parse, for example "mova 46 (token 9) is not supported".
// Opcodes without a name of their own fall back to the plain word and are told apart by the
// number.
const char* OpcodeName(uint32_t opcode) {
    switch (opcode) {
    case D3DSIO_LOOP:
    case D3DSIO_REP:
    case D3DSIO_IF:
    case D3DSIO_IFC:
    case D3DSIO_CALL:
    case D3DSIO_CALLNZ:
        return "flow control";
    case D3DSIO_MOVA:
        return "mova";
    case D3DSIO_SINCOS:
        return "sincos";
    default:
        return "opcode";
    }
}

// Direct3D splits the register type over two bit fields: the low three bits sit at 28-30 and the
// high two at 11-12. A sampler, type 10, is stored as 2 in the upper field and 1 in the lower one,
// giving 2 | 8. Reading one field alone would confuse it with type 2, a constant.
uint32_t RegisterType(uint32_t token) {
    return ((token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT) |
           ((token & D3DSP_REGTYPE_MASK2) >> D3DSP_REGTYPE_SHIFT2);
}

class Translator {
public:
    // Keeps the pointers without copying, so the tokens, the result and the error string must
    // outlive Run. The sets and counters only grow, so one Translator serves one program.
    Translator(const uint32_t* t, size_t n, TranslatedShader* o, std::string* e)
        : tokens(t), maxTokens(n), out(o), error(e) {}

    // Checks the version, then parses the whole program before generating any text. Every failure
    // goes through Refuse, so a false return leaves a message in error. Fields of out are filled
    // as they become known and may be partly set after a failure; glsl is assigned last.
    bool Run() {
        // The shortest possible program is a version token followed by an end token, so fewer than
        // two tokens cannot be valid.
        if (maxTokens < 2 || !tokens)
            return Refuse("empty token stream");
        const uint32_t version = tokens[0];
        // The upper half of the version token tells the shader kind and the lower half holds major
        // and minor. 0xFFFE0200 is a vertex shader with major 2 and minor 0, while 0xFFFF0200 is
        // the pixel shader of the same version.
        const uint32_t kind = version & 0xFFFF0000u;
        major = D3DSHADER_VERSION_MAJOR(version);
        minor = D3DSHADER_VERSION_MINOR(version);
        if (kind == 0xFFFE0000u) {
            pixel = false;
            if (!((major == 1 && minor == 1) || (major == 2 && minor == 0)))
                return Refuse("vertex shader version %u.%u is not supported", major, minor);
        } else if (kind == 0xFFFF0000u) {
            pixel = true;
            if (!(major == 2 && minor == 0))
                return Refuse("pixel shader version %u.%u is not supported", major, minor);
        } else {
            return Refuse("0x%08X is not a version token", version);
        }
        out->pixel = pixel;
        out->version = version;
        if (!Parse())
            return false;
        if (!Generate())
            return false;
        return true;
    }

private:
    // Returns false in all cases, so callers can report and leave in one statement. Messages
    // longer than 255 characters are cut by snprintf.
    template <class... A>
    bool Refuse(const char* format, A... args) {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, format, args...);
        *error = buffer;
        return false;
    }

    // Does no bounds check of its own: Parse must first make sure that the instruction's last
    // token lies inside the stream.
    bool ReadParam(size_t at, bool destination, Param* p) {
        const uint32_t t = tokens[at];
        if (!(t & 0x80000000u))
            return Refuse("token %zu is not a parameter token", at);
        p->type = RegisterType(t);
        p->index = t & D3DSP_REGNUM_MASK;
        // Refusing relative addressing is also what makes constantCount reliable. Every constant
        // index is then known while translating, so the uniform array can be cut to the highest
        // one read.
        if (t & D3DSHADER_ADDRMODE_RELATIVE)
            return Refuse("relative addressing (token %zu) is not supported", at);
        if (destination) {
            p->mask = (t & D3DSP_WRITEMASK_ALL) >> 16;
            uint32_t mod = t & D3DSP_DSTMOD_MASK;
            p->saturate = (mod & D3DSPDM_SATURATE) != 0;
            // Partial precision and centroid are accepted but have no effect on the generated
            // code; saturate is the only result modifier that is kept. An unknown bit is refused
            // rather than ignored.
            if (mod &
                ~uint32_t(D3DSPDM_SATURATE | D3DSPDM_PARTIALPRECISION | D3DSPDM_MSAMPCENTROID))
                return Refuse("unknown result modifier in token %zu", at);
            if (t & D3DSP_DSTSHIFT_MASK)
                return Refuse("result shift (token %zu) is not supported", at);
        } else {
            p->swizzle = (t & D3DSP_SWIZZLE_MASK) >> D3DSP_SWIZZLE_SHIFT;
            p->modifier = (t & D3DSP_SRCMOD_MASK) >> D3DSP_SRCMOD_SHIFT;
            // These numbers are the D3DSPSM values shifted down, and the list has to match the
            // switch in Source. 9 and 10, which divide by z or w, have no translation there and
            // stop here.
            switch (p->modifier) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
            case 7:
            case 8:
            case 11:
            case 12:
                break;
            default:
                return Refuse("source modifier %u (token %zu) is not supported", p->modifier, at);
            }
        }
        return true;
    }

    // Turns the token stream into instructions and checks structure only; whether a register may
    // be read or written is decided later, when Body asks for its name. Each pass of the loop
    // handles one instruction or comment, and only an end token finishes it successfully.
    bool Parse() {
        size_t at = 1;
        while (true) {
            if (at >= maxTokens)
                return Refuse("no end token within %zu tokens", maxTokens);
            const uint32_t token = tokens[at];
            const uint32_t opcode = token & D3DSI_OPCODE_MASK;
            if (opcode == D3DSIO_END) {
                // Counts the version and end tokens too, so a program whose end token is at index
                // 20 has 21 tokens.
                out->tokenCount = at + 1;
                return true;
            }
            // Comments have to be recognised before the flag tests below, because their size field
            // covers the bit that marks co-issue. The size leaves out the comment token itself,
            // hence the added 1. A size pointing past the stream is caught by the check at the top
            // of the loop.
            if (opcode == D3DSIO_COMMENT) {
                at += 1 + ((token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT);
                continue;
            }
            if (token & 0x80000000u)
                return Refuse("token %zu: parameter where an instruction was expected", at);
            if (token & (D3DSI_COISSUE | D3DSHADER_INSTRUCTION_PREDICATED))
                return Refuse("token %zu: co-issue and predication are not supported", at);
            Instruction ins;
            ins.opcode = opcode;
            ins.control = (token >> 16) & 0xFF;
            size_t length;
            // dcl is followed by a usage or texture type token and a register; def by a register
            // and four floats. Neither count includes the instruction token.
            if (opcode == D3DSIO_DCL) {
                length = 2;
            } else if (opcode == D3DSIO_DEF) {
                length = 5;
            } else {
                Shape shape = ShapeOf(opcode);
                if (!shape.known)
                    return Refuse("%s %u (token %zu) is not supported", OpcodeName(opcode), opcode,
                                  at);
                length = (shape.hasDst ? 1 : 0) + size_t(shape.sources);
                ins.sourceCount = shape.sources;
            }
            // From version 2 on, the instruction token carries its own length, which must agree
            // with the expected one or the following tokens would be misread. Version 1 tokens
            // have no such field, so there the table is the only source.
            if (major >= 2) {
                size_t encoded = (token & D3DSI_INSTLENGTH_MASK) >> D3DSI_INSTLENGTH_SHIFT;
                if (encoded != length)
                    return Refuse("instruction %u at token %zu has length %zu, expected %zu",
                                  opcode, at, encoded, length);
            }
            // at + length is the index of the instruction's last token. With 10 tokens, an
            // instruction at 7 of length 3 would end at index 10 and is refused; at length 2 it
            // ends at 9 and passes, and the next round then reports the absent end token.
            if (at + length >= maxTokens)
                return Refuse("instruction at token %zu runs past the end", at);
            const size_t first = at + 1;
            if (opcode == D3DSIO_DCL) {
                ins.declToken = tokens[first];
                if (!ReadParam(first + 1, true, &ins.dst))
                    return false;
            } else if (opcode == D3DSIO_DEF) {
                if (!ReadParam(first, true, &ins.dst))
                    return false;
                // The four floats are copied as raw bits and do not go through ReadParam, since a
                // negative value has the top bit set just as a parameter token does.
                std::memcpy(ins.literal, &tokens[first + 1], sizeof ins.literal);
            } else if (opcode == D3DSIO_TEXKILL) {
                if (!ReadParam(first, true, &ins.dst))
                    return false;
            } else if (opcode != D3DSIO_NOP) {
                if (!ReadParam(first, true, &ins.dst))
                    return false;
                for (int i = 0; i < ins.sourceCount; ++i)
                    if (!ReadParam(first + 1 + size_t(i), false, &ins.src[i]))
                        return false;
            }
            if (opcode == D3DSIO_TEX && !pixel)
                return Refuse("texld in a vertex shader");
            if ((opcode == D3DSIO_CMP || opcode == D3DSIO_DP2ADD || opcode == D3DSIO_TEXKILL) &&
                !pixel)
                return Refuse("pixel-shader instruction %u in a vertex shader", opcode);
            instructions.push_back(ins);
            at = first + length;
        }
    }

    // ---- Names ----

    bool SourceName(const Param& p, std::string* name) {
        char b[32];
        switch (p.type) {
        case D3DSPR_TEMP:
            if (p.index >= 32)
                break;
            // Reads are recorded as well as writes, so a temporary that is read but never written
            // still gets a declaration, starting at zero.
            temps.insert(p.index);
            std::snprintf(b, sizeof b, "r%u", p.index);
            *name = b;
            return true;
        case D3DSPR_INPUT:
            if (p.index >= 16)
                break;
            std::snprintf(b, sizeof b, pixel ? "v_color%u" : "a_v%u", p.index);
            if (pixel && p.index >= 2)
                break;
            if (!pixel)
                usedInputs.insert(p.index);
            *name = b;
            return true;
        case D3DSPR_CONST:
            if (p.index >= (pixel ? 32u : 256u))
                break;
            // The count is raised before looking at def, so a constant set inside the program
            // widens the array too. Reading only c0 and c95 gives a count of 96, even if c95 is
            // defined by the program.
            constantCount = std::max(constantCount, p.index + 1);
            // A constant the program defines is read from a local, so a value set from outside for
            // the same index has no effect on it. This relies on Generate having collected every
            // def before Body runs.
            if (defined.count(p.index)) {
                std::snprintf(b, sizeof b, "k%u", p.index);
            } else {
                std::snprintf(b, sizeof b, pixel ? "u_pc[%u]" : "u_c[%u]", p.index);
            }
            *name = b;
            return true;
        case D3DSPR_TEXTURE: // t# in pixel shaders; a0 in vertex shaders is refused
            if (!pixel || p.index >= 8)
                break;
            std::snprintf(b, sizeof b, "v_tex%u", p.index);
            *name = b;
            return true;
        default:
            break;
        }
        return Refuse("register type %u index %u cannot be read", p.type, p.index);
    }

    // The counterpart of SourceName for writes. Every name returned stands for a vec4 local in
    // main, including fog, point size and depth, so any write mask is valid GLSL. The real GL
    // outputs are assigned from these locals at the end of main.
    bool DestinationName(const Param& p, std::string* name) {
        char b[32];
        switch (p.type) {
        case D3DSPR_TEMP:
            if (p.index >= 32)
                break;
            temps.insert(p.index);
            std::snprintf(b, sizeof b, "r%u", p.index);
            *name = b;
            return true;
        case D3DSPR_RASTOUT:
            if (pixel || p.index > 2)
                break;
            *name = p.index == 0 ? "o_pos" : p.index == 1 ? "o_fog" : "o_psize";
            return true;
        case D3DSPR_ATTROUT:
            if (pixel || p.index > 1)
                break;
            std::snprintf(b, sizeof b, "o_d%u", p.index);
            *name = b;
            return true;
        case D3DSPR_TEXCRDOUT:
            if (pixel || p.index > 7)
                break;
            std::snprintf(b, sizeof b, "o_t%u", p.index);
            *name = b;
            return true;
        case D3DSPR_COLOROUT:
            if (!pixel || p.index != 0)
                break;
            *name = "o_c0";
            return true;
        case D3DSPR_DEPTHOUT:
            if (!pixel || p.index != 0)
                break;
            *name = "o_depth";
            writesDepth = true;
            return true;
        default:
            break;
        }
        return Refuse("register type %u index %u cannot be written", p.type, p.index);
    }

    // Takes two bits per component, lowest first. 0xE4 gives ".xyzw" and 0x55, the replicated y,
    // gives ".yyyy". All four letters are written out each time, so the result is a vec4.
    static std::string Swizzle(uint32_t swizzle) {
        std::string s = ".";
        for (int i = 0; i < 4; ++i)
            s += "xyzw"[(swizzle >> (2 * i)) & 3];
        return s;
    }

    // Builds the operand as a vec4 expression: name, swizzle, then modifier. Each modified form is
    // wrapped in parentheses or a call, so Body can paste it next to an operator or add a suffix
    // such as ".xyz" without changing its meaning.
    bool Source(const Param& p, std::string* expr) {
        std::string name;
        if (!SourceName(p, &name))
            return false;
        std::string v = name + Swizzle(p.swizzle);
        switch (p.modifier) {
        case 0:
            *expr = v;
            break;
        case 1:
            *expr = "(-" + v + ")";
            break;
        case 2:
            *expr = "(" + v + " - vec4(0.5))";
            break;
        case 3:
            *expr = "(-(" + v + " - vec4(0.5)))";
            break;
        case 4:
            *expr = "(2.0 * " + v + " - vec4(1.0))";
            break;
        case 5:
            *expr = "(-(2.0 * " + v + " - vec4(1.0)))";
            break;
        case 6:
            *expr = "(vec4(1.0) - " + v + ")";
            break;
        case 7:
            *expr = "(2.0 * " + v + ")";
            break;
        case 8:
            *expr = "(-2.0 * " + v + ")";
            break;
        case 11:
            *expr = "abs(" + v + ")";
            break;
        case 12:
            *expr = "(-abs(" + v + "))";
            break;
        default:
            return Refuse("source modifier %u", p.modifier);
        }
        return true;
    }

    // The value a scalar source reads when it is a def constant read without a
    // modifier (its w selector picks the component); NaN otherwise.
    float LiteralComponent(const Param& p) const {
        if (p.type != D3DSPR_CONST || p.modifier != 0 || !defined.count(p.index))
            return std::nanf("");
        const uint32_t component = (p.swizzle >> 6) & 3;
        float value = std::nanf("");
        for (const Instruction& ins : instructions)
            if (ins.opcode == D3DSIO_DEF && ins.dst.index == p.index)
                value = ins.literal[component];
        return value;
    }

    // ---- Code ----

    bool Body(std::ostringstream& code) {
        for (const Instruction& ins : instructions) {
            if (ins.opcode == D3DSIO_DCL || ins.opcode == D3DSIO_DEF || ins.opcode == D3DSIO_NOP)
                continue;
            std::string s[4];
            for (int i = 0; i < ins.sourceCount; ++i) {
                if (ins.opcode == D3DSIO_TEX && i == 1)
                    continue;
                if (!Source(ins.src[i], &s[i]))
                    return false;
            }
            if (ins.opcode == D3DSIO_TEXKILL) {
                std::string name;
                if (!SourceName(ins.dst, &name))
                    return false;
                code << "    if (any(lessThan(" << name << ", vec4(0.0)) && bvec4("
                     << ((ins.dst.mask & 1) ? "true" : "false") << ", "
                     << ((ins.dst.mask & 2) ? "true" : "false") << ", "
                     << ((ins.dst.mask & 4) ? "true" : "false") << ", "
                     << ((ins.dst.mask & 8) ? "true" : "false") << "))) discard;\n";
                continue;
            }
            std::string r;
            auto w = [&](int i) { return s[i] + ".w"; };
            switch (ins.opcode) {
            case D3DSIO_MOV:
                r = s[0];
                break;
            case D3DSIO_ADD:
                r = s[0] + " + " + s[1];
                break;
            case D3DSIO_SUB:
                r = s[0] + " - " + s[1];
                break;
            case D3DSIO_MUL:
                r = s[0] + " * " + s[1];
                break;
            case D3DSIO_MAD:
                r = s[0] + " * " + s[1] + " + " + s[2];
                break;
            case D3DSIO_RCP:
                r = "vec4(d3d_rcp(" + w(0) + "))";
                break;
            case D3DSIO_RSQ:
                r = "vec4(d3d_rsq(" + w(0) + "))";
                break;
            case D3DSIO_DP3:
                r = "vec4(dot(" + s[0] + ".xyz, " + s[1] + ".xyz))";
                break;
            case D3DSIO_DP4:
                r = "vec4(dot(" + s[0] + ", " + s[1] + "))";
                break;
            case D3DSIO_MIN:
                r = "d3d_min(" + s[0] + ", " + s[1] + ")";
                break;
            case D3DSIO_MAX:
                r = "d3d_max(" + s[0] + ", " + s[1] + ")";
                break;
            case D3DSIO_SLT:
                r = "vec4(lessThan(" + s[0] + ", " + s[1] + "))";
                break;
            case D3DSIO_SGE:
                r = "vec4(greaterThanEqual(" + s[0] + ", " + s[1] + "))";
                break;
            case D3DSIO_EXP:
                r = "vec4(exp2(" + w(0) + "))";
                break;
            case D3DSIO_LOG:
                r = "vec4(d3d_log(" + w(0) + "))";
                break;
            case D3DSIO_EXPP:
                r = "d3d_expp(" + w(0) + ")";
                break;
            case D3DSIO_LOGP:
                r = "d3d_logp(" + w(0) + ")";
                break;
            case D3DSIO_LIT:
                r = "d3d_lit(" + s[0] + ")";
                break;
            case D3DSIO_DST:
                r = "vec4(1.0, " + s[0] + ".y * " + s[1] + ".y, " + s[0] + ".z, " + s[1] + ".w)";
                break;
            case D3DSIO_LRP:
                r = s[2] + " + " + s[0] + " * (" + s[1] + " - " + s[2] + ")";
                break;
            case D3DSIO_FRC:
                r = s[0] + " - floor(" + s[0] + ")";
                break;
            case D3DSIO_POW:
                // A square root where the exponent is a literal one half: exact
                // where pow's logarithm and exponential are not, and cheaper.
                if (LiteralComponent(ins.src[1]) == 0.5f)
                    r = "vec4(sqrt(abs(" + w(0) + ")))";
                else
                    r = "vec4(pow(abs(" + w(0) + "), " + w(1) + "))";
                break;
            case D3DSIO_CRS:
                r = "vec4(cross(" + s[0] + ".xyz, " + s[1] + ".xyz), 0.0)";
                break;
            case D3DSIO_ABS:
                r = "abs(" + s[0] + ")";
                break;
            case D3DSIO_NRM:
                r = s[0] + " * d3d_rsq(dot(" + s[0] + ".xyz, " + s[0] + ".xyz))";
                break;
            case D3DSIO_CMP:
                r = "mix(" + s[2] + ", " + s[1] + ", greaterThanEqual(" + s[0] + ", vec4(0.0)))";
                break;
            case D3DSIO_DP2ADD:
                r = "vec4(" + s[0] + ".x * " + s[1] + ".x + " + s[0] + ".y * " + s[1] + ".y + " +
                    w(2) + ")";
                break;
            case D3DSIO_M4x4:
            case D3DSIO_M4x3:
            case D3DSIO_M3x4:
            case D3DSIO_M3x3:
            case D3DSIO_M3x2: {
                const bool four = ins.opcode == D3DSIO_M4x4 || ins.opcode == D3DSIO_M4x3;
                const int rows = (ins.opcode == D3DSIO_M4x4 || ins.opcode == D3DSIO_M3x4)   ? 4
                                 : (ins.opcode == D3DSIO_M4x3 || ins.opcode == D3DSIO_M3x3) ? 3
                                                                                            : 2;
                r = "vec4(";
                for (int k = 0; k < 4; ++k) {
                    if (k)
                        r += ", ";
                    if (k >= rows) {
                        r += "0.0";
                        continue;
                    }
                    Param row = ins.src[1];
                    row.index += uint32_t(k);
                    std::string m;
                    if (!Source(row, &m))
                        return false;
                    r += four ? "dot(" + s[0] + ", " + m + ")"
                              : "dot(" + s[0] + ".xyz, " + m + ".xyz)";
                }
                r += ")";
                break;
            }
            case D3DSIO_TEX: {
                const Param& sampler = ins.src[1];
                if (sampler.type != D3DSPR_SAMPLER || sampler.index >= 16)
                    return Refuse("texld: second source is not a sampler");
                if (!(declaredSamplers >> sampler.index & 1))
                    return Refuse("texld: sampler s%u is not declared", sampler.index);
                out->samplerMask |= 1u << sampler.index;
                char b[128];
                if (ins.control & 1) // texldp
                    std::snprintf(b, sizeof b, "textureProj(u_s%u, %s)", sampler.index,
                                  s[0].c_str());
                else if (ins.control & 2) // texldb
                    std::snprintf(b, sizeof b, "texture(u_s%u, (%s).xy, (%s).w)", sampler.index,
                                  s[0].c_str(), s[0].c_str());
                else
                    std::snprintf(b, sizeof b, "D3D_TEXLD_S%u((%s).xy)", sampler.index,
                                  s[0].c_str());
                (ins.control & 3 ? otherReads : plainReads) |= 1u << sampler.index;
                r = b;
                r += Swizzle(sampler.swizzle);
                break;
            }
            default:
                return Refuse("opcode %u cannot be translated", ins.opcode);
            }
            std::string dst;
            if (!DestinationName(ins.dst, &dst))
                return false;
            if (ins.dst.mask == 0)
                continue;
            code << "    t = " << r << ";\n";
            if (ins.dst.saturate)
                code << "    t = clamp(t, 0.0, 1.0);\n";
            std::string mask;
            for (int i = 0; i < 4; ++i)
                if (ins.dst.mask & (1u << i))
                    mask += "xyzw"[i];
            code << "    " << dst << "." << mask << " = t." << mask << ";\n";
        }
        return true;
    }

    bool Generate() {
        // Declarations first: they decide how registers are named.
        for (const Instruction& ins : instructions) {
            if (ins.opcode == D3DSIO_DEF) {
                if (ins.dst.type != D3DSPR_CONST || ins.dst.index >= (pixel ? 32u : 256u))
                    return Refuse("def of a register that is not a float constant");
                defined.insert(ins.dst.index);
            } else if (ins.opcode == D3DSIO_DCL) {
                if (pixel) {
                    if (ins.dst.type == D3DSPR_SAMPLER) {
                        uint32_t type = ins.declToken & D3DSP_TEXTURETYPE_MASK;
                        if (type != uint32_t(D3DSTT_2D))
                            return Refuse("dcl of s%u: only 2D samplers are supported",
                                          ins.dst.index);
                        if (ins.dst.index >= 16)
                            return Refuse("dcl of sampler s%u", ins.dst.index);
                        declaredSamplers |= 1u << ins.dst.index;
                    } else if (ins.dst.type != D3DSPR_INPUT && ins.dst.type != D3DSPR_TEXTURE) {
                        return Refuse("dcl of register type %u in a pixel shader", ins.dst.type);
                    }
                } else {
                    if (ins.dst.type != D3DSPR_INPUT || ins.dst.index >= 16)
                        return Refuse("dcl of register type %u in a vertex shader", ins.dst.type);
                    out->inputs.push_back({ins.dst.index, ins.declToken & D3DSP_DCL_USAGE_MASK,
                                           (ins.declToken & D3DSP_DCL_USAGEINDEX_MASK) >>
                                               D3DSP_DCL_USAGEINDEX_SHIFT});
                }
            }
        }
        std::ostringstream body;
        if (!Body(body))
            return false;
        if (!pixel) {
            for (uint32_t reg : usedInputs) {
                bool declared = false;
                for (const ShaderInput& in : out->inputs)
                    declared |= in.reg == reg;
                if (!declared && major >= 2)
                    return Refuse("input v%u is read but not declared", reg);
                // vs_1_1 programs may leave inputs undeclared only by mistake; refuse too.
                if (!declared)
                    return Refuse("input v%u is read but not declared", reg);
            }
        }

        out->constantCount = std::max(1u, constantCount);
        out->ownFilterMask = plainReads & ~otherReads;
        std::ostringstream g;
        g << "#version 330\n";
        if (pixel) {
            g << "uniform vec4 u_pc[" << std::max(1u, constantCount) << "];\n";
            for (uint32_t i = 0; i < 16; ++i)
                if (declaredSamplers >> i & 1)
                    g << "uniform sampler2D u_s" << i << ";\n";
            if (plainReads)
                g << TexldGlsl(plainReads);
            g << VaryingDeclarations("in");
            g << "out vec4 o_fragment;\n";
        } else {
            // Only the registers the program reads: the GL's uniform space may be no larger than
            // 256 vectors.
            g << "uniform vec4 u_c[" << std::max(1u, constantCount)
              << "];\nuniform vec4 u_posfix;\n";
            for (const ShaderInput& in : out->inputs)
                g << "in vec4 a_v" << in.reg << ";\n";
            g << VaryingDeclarations("out");
        }
        g << "float INF;\n"
             "float d3d_rcp(float x) { return x == 1.0 ? 1.0 : (x == 0.0 ? INF : 1.0 / x); }\n"
             "float d3d_rsq(float x) { x = abs(x); return x == 1.0 ? 1.0 : (x == 0.0 ? INF : 1.0 / "
             "sqrt(x)); }\n"
             "float d3d_log(float x) { x = abs(x); return x == 0.0 ? -INF : log2(x); }\n"
             "vec4 d3d_min(vec4 a, vec4 b) { return mix(b, a, lessThan(a, b)); }\n"
             "vec4 d3d_max(vec4 a, vec4 b) { return mix(b, a, greaterThanEqual(a, b)); }\n"
             "vec4 d3d_expp(float f) { float w = floor(f); return vec4(exp2(w), f - w, exp2(f), "
             "1.0); }\n"
             "vec4 d3d_logp(float f) {\n"
             "    float v = abs(f);\n"
             "    if (v == 0.0) return vec4(-INF, 1.0, -INF, 1.0);\n"
             "    float e = floor(log2(v)); float m = v / exp2(e);\n"
             "    if (m >= 2.0) { e += 1.0; m *= 0.5; } else if (m < 1.0) { e -= 1.0; m *= 2.0; }\n"
             "    return vec4(e, m, log2(v), 1.0);\n"
             "}\n"
             "vec4 d3d_lit(vec4 s) {\n"
             "    vec4 r = vec4(1.0, 0.0, 0.0, 1.0);\n"
             "    if (s.x > 0.0) { r.y = s.x; if (s.y > 0.0) r.z = pow(s.y, clamp(s.w, -128.0, "
             "128.0)); }\n"
             "    return r;\n"
             "}\n";
        g << "void main() {\n    INF = uintBitsToFloat(0x7F800000u);\n    vec4 t;\n";
        for (uint32_t i : temps)
            g << "    vec4 r" << i << " = vec4(0.0);\n";
        for (const Instruction& ins : instructions) {
            if (ins.opcode != D3DSIO_DEF)
                continue;
            char b[160];
            std::snprintf(b, sizeof b,
                          "    const vec4 k%u = vec4(uintBitsToFloat(%uu), uintBitsToFloat(%uu), "
                          "uintBitsToFloat(%uu), uintBitsToFloat(%uu));\n",
                          ins.dst.index, Bits(ins.literal[0]), Bits(ins.literal[1]),
                          Bits(ins.literal[2]), Bits(ins.literal[3]));
            // uintBitsToFloat is not a constant expression in GLSL 3.30: plain locals.
            std::string line = b;
            line.replace(line.find("const "), 6, "");
            g << line;
        }
        if (pixel) {
            g << "    vec4 o_c0 = vec4(0.0, 0.0, 0.0, 1.0);\n    vec4 o_depth = "
                 "vec4(gl_FragCoord.z);\n";
        } else {
            g << "    vec4 o_pos = vec4(0.0, 0.0, 0.0, 1.0), o_fog = vec4(0.0), o_psize = "
                 "vec4(0.0);\n"
                 "    vec4 o_d0 = vec4(0.0), o_d1 = vec4(0.0);\n";
            for (int i = 0; i < 8; ++i)
                g << "    vec4 o_t" << i << " = vec4(0.0);\n";
        }
        g << body.str();
        if (pixel) {
            g << "    o_fragment = o_c0;\n";
            if (writesDepth)
                g << "    gl_FragDepth = clamp(o_depth.x, 0.0, 1.0);\n";
        } else {
            g << "    gl_Position = vec4(o_pos.x + u_posfix.x * o_pos.w, o_pos.y + u_posfix.y * "
                 "o_pos.w,\n"
                 "                       2.0 * o_pos.z - o_pos.w, o_pos.w);\n"
                 "    v_color0 = clamp(o_d0, 0.0, 1.0);\n    v_color1 = clamp(o_d1, 0.0, 1.0);\n";
            for (int i = 0; i < 8; ++i)
                g << "    v_tex" << i << " = o_t" << i << ";\n";
        }
        g << "}\n";
        out->glsl = g.str();
        return true;
    }

    // Literals are written as integer bit patterns, so no decimal rounding occurs and infinities
    // survive. 1.0 becomes 1065353216u. memcpy is the well-defined way to reinterpret the float.
    static uint32_t Bits(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }

    const uint32_t* tokens;
    size_t maxTokens;
    TranslatedShader* out;
    std::string* error;
    bool pixel = false;
    uint32_t major = 0, minor = 0;
    std::vector<Instruction> instructions;
    std::set<uint32_t> temps, defined, usedInputs;
    uint32_t declaredSamplers = 0;
    uint32_t plainReads = 0;    // samplers read by texld without a bias or projection
    uint32_t otherReads = 0;    // samplers read by texldb or texldp
    uint32_t constantCount = 0; // highest float constant read, plus one
    bool writesDepth = false;
};

} // namespace

// Vertex and pixel shaders both take their varyings from here, with "out" and "in", so names and
// types agree when any two are linked. All ten are declared whether or not a program uses them.
std::string VaryingDeclarations(const char* qualifier) {
    std::string s;
    s += std::string(qualifier) + " vec4 v_color0;\n";
    s += std::string(qualifier) + " vec4 v_color1;\n";
    for (int i = 0; i < 8; ++i)
        s += std::string(qualifier) + " vec4 v_tex" + std::to_string(i) + ";\n";
    return s;
}

// Resets the result first, so nothing from an earlier translation remains. On false, read only the
// error text, as other fields may be half filled; on success error is left untouched.
bool TranslateShader(const uint32_t* tokens, size_t maxTokens, TranslatedShader* out,
                     std::string* error) {
    *out = TranslatedShader();
    Translator translator(tokens, maxTokens, out, error);
    return translator.Run();
}

} // namespace d3d9gl
