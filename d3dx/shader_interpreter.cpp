// Reference interpreter of Direct3D 9 shader bytecode.
#include "d3dx/shader_interpreter.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace sm;

namespace {

// Runs a decoded shader program once, instruction by instruction, over register files held as
// members. Load has to come first, since Run walks the program it decodes. Run lays def constants
// over a copy of the caller's constants, clears temporaries and outputs, then reads each
// instruction's sources through Fetch and Read, computes a four-component result and passes it to
// Write, which applies scale, saturation and mask. An error ends the run and leaves the outputs as
// written so far.
float Dot3(const ShaderVector& a, const ShaderVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Dot4(const ShaderVector& a, const ShaderVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
ShaderVector Splat(float f) {
    return ShaderVector{f, f, f, f};
}

const float kInfinity = std::numeric_limits<float>::infinity();

// Zero of either sign compares equal to 0.0f, so both give +infinity.
float Reciprocal(float f) {
    return f == 1.0f ? 1.0f : f == 0.0f ? kInfinity : 1.0f / f;
}

// The sign is dropped before the root, so -4 gives 0.5 rather than NaN.
float ReciprocalSqrt(float f) {
    f = std::fabs(f);
    return f == 1.0f ? 1.0f : f == 0.0f ? kInfinity : 1.0f / std::sqrt(f);
}

// -8 gives 3, because only the magnitude counts.
float Log2Abs(float f) {
    f = std::fabs(f);
    return f == 0.0f ? -kInfinity : std::log2(f);
}

float PowAbs(float base, float exponent) {
    return std::pow(std::fabs(base), exponent);
}

} // namespace

bool ShaderInterpreter::Load(const uint32_t* tokens, size_t count, std::string* error) {
    return DecodeProgram(tokens, count, &program, error);
}

// Decides which registers can be read at all. Output registers, and the address register of a
// vertex program, end in failure, as does an index beyond its array, which would otherwise read
// outside it.
ShaderVector ShaderInterpreter::Fetch(Register reg, bool* ok) const {
    *ok = true;
    switch (reg.type) {
    case RegTemp:
        if (reg.index < 32)
            return temps[reg.index];
        break;
    case RegConst:
        if (reg.index < 256)
            return liveConstants[reg.index];
        break;
    case RegInput:
        if (reg.index < 16)
            return inputs[reg.index];
        break;
    case RegAddrOrTexture:
        if (program.pixel && reg.index < 8)
            return textures[reg.index];
        break;
    default:
        break;
    }
    *ok = false;
    return ShaderVector();
}

// Applies the swizzle first, then the modifier to each selected component. The ok flag is dropped
// here, so an unreadable register reads as zeros; Run makes its own Fetch test to report an error.
ShaderVector ShaderInterpreter::Read(const Source& src) const {
    bool ok;
    ShaderVector raw = Fetch(src.reg, &ok);
    ShaderVector v;
    for (int i = 0; i < 4; ++i)
        v[i] = raw[src.swizzle[i]];
    for (int i = 0; i < 4; ++i) {
        float f = v[i];
        switch (src.modifier) {
        case SrcNegate:
            f = -f;
            break;
        case SrcBias:
            f = f - 0.5f;
            break;
        case SrcBiasNegate:
            f = -(f - 0.5f);
            break;
        case SrcSign:
            // Maps 0..1 to -1..1, for example 0.75 to 0.5.
            f = 2.0f * f - 1.0f;
            break;
        case SrcSignNegate:
            f = -(2.0f * f - 1.0f);
            break;
        case SrcComplement:
            f = 1.0f - f;
            break;
        case SrcX2:
            f = 2.0f * f;
            break;
        case SrcX2Negate:
            f = -2.0f * f;
            break;
        case SrcAbs:
            f = std::fabs(f);
            break;
        case SrcAbsNegate:
            f = -std::fabs(f);
            break;
        default:
            break;
        }
        v[i] = f;
    }
    return v;
}

// The order counts: scale, then saturate, then mask. With shift 2, a value of 0.4 becomes 1.6 and
// saturates to 1; saturating first would leave 1.6.
bool ShaderInterpreter::Write(const Destination& dst, ShaderVector value, std::string* error) {
    if (dst.shift != 0) {
        float scale = std::ldexp(1.0f, dst.shift);
        for (int i = 0; i < 4; ++i)
            value[i] *= scale;
    }
    if (dst.resultModifier & kResultSaturate) {
        // fmax/fmin send NaN to 0, as saturate does on hardware.
        for (int i = 0; i < 4; ++i)
            value[i] = std::fmin(std::fmax(value[i], 0.0f), 1.0f);
    }
    ShaderVector* target = nullptr;
    const Register& reg = dst.reg;
    switch (reg.type) {
    case RegTemp:
        if (reg.index < 32)
            target = &temps[reg.index];
        break;
    case RegRastOut:
        if (reg.index == 0) {
            target = &position;
        } else if (reg.index == 1) {
            // Fog, point size and depth are single floats. They take x whatever the mask says and
            // return before the masked copy.
            fog = value.x;
            return true;
        } else if (reg.index == 2) {
            pointSize = value.x;
            return true;
        }
        break;
    case RegAttrOut:
        if (reg.index < 2)
            target = &colours[reg.index];
        break;
    case RegTexCrdOut:
        if (reg.index < 8)
            target = &texCoords[reg.index];
        break;
    case RegColorOut:
        if (reg.index < 4)
            target = &pixelColours[reg.index];
        break;
    case RegDepthOut:
        depth = value.x;
        return true;
    default:
        break;
    }
    if (!target) {
        *error = "register type " + std::to_string(reg.type) + " index " +
                 std::to_string(reg.index) + " cannot be written";
        return false;
    }
    // Components outside the mask keep what earlier instructions wrote.
    for (int i = 0; i < 4; ++i) {
        if (dst.mask & (1u << i))
            (*target)[i] = value[i];
    }
    return true;
}

bool ShaderInterpreter::Run(std::string* error) {
    // Works on a copy, so def values never overwrite the caller's constants and the next Run
    // starts from those again.
    std::copy(std::begin(constants), std::end(constants), std::begin(liveConstants));
    // A pass of its own makes each def hold for the whole program, wherever it stands in the
    // stream.
    for (const Instruction& ins : program.instructions) {
        if (ins.opcode == OpDef && ins.dst.reg.index < 256) {
            ShaderVector& c = liveConstants[ins.dst.reg.index];
            for (int i = 0; i < 4; ++i)
                c[i] = ins.literal[i];
        }
    }
    std::fill(std::begin(temps), std::end(temps), ShaderVector());
    position = ShaderVector();
    std::fill(std::begin(colours), std::end(colours), ShaderVector());
    std::fill(std::begin(texCoords), std::end(texCoords), ShaderVector());
    std::fill(std::begin(pixelColours), std::end(pixelColours), ShaderVector());
    fog = pointSize = depth = 0;
    discarded = false;

    for (const Instruction& ins : program.instructions) {
        // Sources are copied before anything is written, so a register can be both source and
        // destination of one instruction.
        ShaderVector s[4];
        for (int i = 0; i < ins.sourceCount; ++i) {
            bool ok;
            Fetch(ins.src[i].reg, &ok);
            // The second operand of texld is a sampler, which Fetch cannot read. Its vector stays
            // zero, and OpTex uses only the register index.
            if (!ok && !(ins.opcode == OpTex && i == 1)) {
                *error = std::string(OpcodeName(ins.opcode)) + ": source " + std::to_string(i) +
                         " is not a readable register";
                return false;
            }
            if (ok)
                s[i] = Read(ins.src[i]);
        }
        ShaderVector r;
        switch (ins.opcode) {
        case OpNop:
        case OpDcl:
        case OpDef:
            // Goes on to the next instruction, so Write is not reached.
            continue;
        case OpMov:
            r = s[0];
            break;
        case OpAdd:
            for (int i = 0; i < 4; ++i)
                r[i] = s[0][i] + s[1][i];
            break;
        case OpSub:
            for (int i = 0; i < 4; ++i)
                r[i] = s[0][i] - s[1][i];
            break;
        case OpMad:
            for (int i = 0; i < 4; ++i)
                r[i] = s[0][i] * s[1][i] + s[2][i];
            break;
        case OpMul:
            for (int i = 0; i < 4; ++i)
                r[i] = s[0][i] * s[1][i];
            break;
        case OpRcp:
            // Scalar instructions read w after the swizzle. A replicate swizzle such as .x puts
            // the chosen component there as well.
            r = Splat(Reciprocal(s[0].w));
            break;
        case OpRsq:
            r = Splat(ReciprocalSqrt(s[0].w));
            break;
        case OpDp3:
            r = Splat(Dot3(s[0], s[1]));
            break;
        case OpDp4:
            r = Splat(Dot4(s[0], s[1]));
            break;
        case OpMin:
            for (int i = 0; i < 4; ++i)
                r[i] = s[0][i] < s[1][i] ? s[0][i] : s[1][i];
            break;
        case OpMax:
            for (int i = 0; i < 4; ++i)
                r[i] = s[0][i] >= s[1][i] ? s[0][i] : s[1][i];
            break;
        case OpSlt:
            for (int i = 0; i < 4; ++i)
                r[i] = s[0][i] < s[1][i] ? 1.0f : 0.0f;
            break;
        case OpSge:
            for (int i = 0; i < 4; ++i)
                r[i] = s[0][i] >= s[1][i] ? 1.0f : 0.0f;
            break;
        case OpExp:
            r = Splat(std::exp2(s[0].w));
            break;
        case OpLog:
            r = Splat(Log2Abs(s[0].w));
            break;
        // Gives 2^floor(w), the fraction of w, the full 2^w, and 1. For 2.5 that is 4, 0.5, about
        // 5.66, 1.
        case OpExpp: {
            float f = s[0].w, whole = std::floor(f);
            r = ShaderVector{std::exp2(whole), f - whole, std::exp2(f), 1.0f};
            break;
        }
        case OpLogp: {
            float v = std::fabs(s[0].w);
            if (v == 0.0f) {
                r = ShaderVector{-kInfinity, 1.0f, -kInfinity, 1.0f};
            } else {
                int e;
                float m = std::frexp(v, &e); // v = m * 2^e with m in [0.5, 1)
                // frexp's mantissa lies in [0.5, 1), so doubling it and lowering the exponent by
                // one gives the [1, 2) form. For 12, frexp gives 0.75 and 4, and the result is 3,
                // 1.5, about 3.58, 1.
                r = ShaderVector{float(e - 1), m * 2.0f, std::log2(v), 1.0f};
            }
            break;
        }
        // x is the diffuse term, y the specular base and w the exponent, clamped to -128..128. The
        // specular result stays 0 unless both x and y are positive, so a surface facing away from
        // the light gets no highlight.
        case OpLit: {
            float x = s[0].x, y = s[0].y, p = std::min(std::max(s[0].w, -128.0f), 128.0f);
            r = ShaderVector{1.0f, 0.0f, 0.0f, 1.0f};
            if (x > 0.0f) {
                r.y = x;
                if (y > 0.0f)
                    r.z = std::pow(y, p);
            }
            break;
        }
        case OpDst:
            r = ShaderVector{1.0f, s[0].y * s[1].y, s[0].z, s[1].w};
            break;
        case OpLrp:
            for (int i = 0; i < 4; ++i)
                r[i] = s[2][i] + s[0][i] * (s[1][i] - s[2][i]);
            break;
        case OpFrc:
            for (int i = 0; i < 4; ++i)
                r[i] = s[0][i] - std::floor(s[0][i]);
            break;
        case OpM4x4:
        case OpM4x3:
        case OpM3x4:
        case OpM3x3:
        case OpM3x2: {
            // The first digit in the opcode's name selects dp4 or dp3, the second the number of
            // rows. m4x3, for instance, takes three dp4 products.
            bool four = ins.opcode == OpM4x4 || ins.opcode == OpM4x3;
            int rows = ins.opcode == OpM4x4 || ins.opcode == OpM3x4   ? 4
                       : ins.opcode == OpM4x3 || ins.opcode == OpM3x3 ? 3
                                                                      : 2;
            for (int k = 0; k < rows; ++k) {
                // The operand names the first row, and the others follow in consecutive registers.
                // Copying the whole Source keeps its swizzle and modifier for every row.
                // Components of r past the last row stay 0.
                Source row = ins.src[1];
                row.reg.index += uint32_t(k);
                ShaderVector m = Read(row);
                r[k] = four ? Dot4(s[0], m) : Dot3(s[0], m);
            }
            break;
        }
        case OpPow:
            r = Splat(PowAbs(s[0].w, s[1].w));
            break;
        case OpCrs:
            r = ShaderVector{s[0].y * s[1].z - s[0].z * s[1].y, s[0].z * s[1].x - s[0].x * s[1].z,
                             s[0].x * s[1].y - s[0].y * s[1].x, 0.0f};
            break;
        case OpAbs:
            for (int i = 0; i < 4; ++i)
                r[i] = std::fabs(s[0][i]);
            break;
        case OpNrm: {
            // The length comes from x, y and z only, but all four components are scaled: (3, 0, 4,
            // 10) becomes (0.6, 0, 0.8, 2).
            float f = ReciprocalSqrt(Dot3(s[0], s[0]));
            for (int i = 0; i < 4; ++i)
                r[i] = s[0][i] * f;
            break;
        }
        case OpCmp:
            for (int i = 0; i < 4; ++i)
                r[i] = s[0][i] >= 0.0f ? s[1][i] : s[2][i];
            break;
        case OpDp2Add:
            r = Splat(s[0].x * s[1].x + s[0].y * s[1].y + s[2].w);
            break;
        case OpTex:
            // All four coordinates reach the callback as they are, with no divide by w.
            r = sampler ? sampler(ins.src[1].reg.index, s[0]) : ShaderVector{0, 0, 0, 1};
            break;
        case OpTexKill: {
            bool ok;
            // texkill names its register in the destination slot, so the write mask here selects
            // the components to test.
            ShaderVector v = Fetch(ins.dst.reg, &ok);
            if (!ok) {
                *error = "texkill: not a readable register";
                return false;
            }
            for (int i = 0; i < 4; ++i) {
                // The run goes on after a discard and outputs are still written, so the caller has
                // to check discarded. Neither -0 nor NaN triggers it.
                if ((ins.dst.mask & (1u << i)) && v[i] < 0.0f)
                    discarded = true;
            }
            continue;
        }
        default:
            *error = "opcode " + std::to_string(ins.opcode) + " cannot be run";
            return false;
        }
        if (!Write(ins.dst, r, error)) {
            *error = std::string(OpcodeName(ins.opcode)) + ": " + *error;
            return false;
        }
    }
    return true;
}
