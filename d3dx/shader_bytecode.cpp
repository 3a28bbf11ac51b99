// Decoder of Direct3D 9 shader tokens into instructions.
#include "d3dx/shader_bytecode.h"

#include <cstring>

namespace sm {
namespace {

// Describes how many parameter tokens an instruction carries: `destination` adds one register
// token ahead of `sources` source tokens. DecodeProgram adds the two for the expected size, except
// for dcl and def, which it sizes itself.
struct OpcodeInfo {
    uint32_t opcode;
    const char* name;
    int sources;
    bool destination;
};

// The set of opcodes DecodeProgram accepts; one that is absent makes decoding fail. The end and
// comment opcodes are left out because the decode loop handles them before it looks here. texkill
// has no sources since its single register sits in the destination slot. dcl and def show 0
// sources although more than a register follows them.
const OpcodeInfo kOpcodes[] = {
    {OpNop, "nop", 0, false},  {OpMov, "mov", 1, true},       {OpAdd, "add", 2, true},
    {OpSub, "sub", 2, true},   {OpMad, "mad", 3, true},       {OpMul, "mul", 2, true},
    {OpRcp, "rcp", 1, true},   {OpRsq, "rsq", 1, true},       {OpDp3, "dp3", 2, true},
    {OpDp4, "dp4", 2, true},   {OpMin, "min", 2, true},       {OpMax, "max", 2, true},
    {OpSlt, "slt", 2, true},   {OpSge, "sge", 2, true},       {OpExp, "exp", 1, true},
    {OpLog, "log", 1, true},   {OpLit, "lit", 1, true},       {OpDst, "dst", 2, true},
    {OpLrp, "lrp", 3, true},   {OpFrc, "frc", 1, true},       {OpM4x4, "m4x4", 2, true},
    {OpM4x3, "m4x3", 2, true}, {OpM3x4, "m3x4", 2, true},     {OpM3x3, "m3x3", 2, true},
    {OpM3x2, "m3x2", 2, true}, {OpPow, "pow", 2, true},       {OpCrs, "crs", 2, true},
    {OpAbs, "abs", 1, true},   {OpNrm, "nrm", 1, true},       {OpTexKill, "texkill", 0, true},
    {OpTex, "texld", 2, true}, {OpExpp, "expp", 1, true},     {OpLogp, "logp", 1, true},
    {OpCmp, "cmp", 3, true},   {OpDp2Add, "dp2add", 3, true}, {OpDcl, "dcl", 0, true},
    {OpDef, "def", 0, true},
};

// Linear search; the result points into the constant table, so it stays valid and is not to be
// freed. Null means the opcode is not in the table.
const OpcodeInfo* FindOpcode(uint32_t opcode) {
    for (const OpcodeInfo& info : kOpcodes) {
        if (info.opcode == opcode)
            return &info;
    }
    return nullptr;
}

// The five-bit register type is split across the token: bits 28-30 give its low three bits and
// bits 11-12 its high two. For 0xA0000800 these are 2 and 8, so the type is 10 and the index, from
// the low 11 bits, is 0.
Register DecodeRegister(uint32_t token) {
    Register reg;
    reg.index = token & 0x7FF;
    reg.type = ((token >> 28) & 7) | ((token >> 8) & 0x18);
    return reg;
}

bool KnownRegisterType(uint32_t type) {
    switch (type) {
    case RegTemp:
    case RegInput:
    case RegConst:
    // One type number serves for the address register in vertex shaders and the texture register
    // in pixel shaders, so it takes Program::pixel to tell them apart.
    case RegAddrOrTexture:
    case RegRastOut:
    case RegAttrOut:
    case RegTexCrdOut:
    case RegColorOut:
    case RegDepthOut:
    case RegSampler:
        return true;
    default:
        return false;
    }
}

bool KnownSourceModifier(uint32_t modifier) {
    switch (modifier) {
    case SrcNone:
    case SrcNegate:
    case SrcBias:
    case SrcBiasNegate:
    case SrcSign:
    case SrcSignNegate:
    case SrcComplement:
    case SrcX2:
    case SrcX2Negate:
    case SrcAbs:
    case SrcAbsNegate:
        return true;
    default:
        return false;
    }
}

// The offset counts 32-bit tokens from the version token, which is token 0, not bytes.
std::string At(size_t offset) {
    return "token " + std::to_string(offset) + ": ";
}

// Checks shared by destination and source tokens. Bit 31 is set on every parameter token and clear
// on an instruction token, so a miscounted instruction tends to be caught here. *error is written
// only on failure.
bool DecodeParameter(uint32_t token, size_t offset, Register* reg, std::string* error) {
    if ((token & 0x80000000u) == 0) {
        *error = At(offset) + "parameter token without its top bit";
        return false;
    }
    if (token & 0x2000) {
        *error = At(offset) + "relative addressing is not supported";
        return false;
    }
    *reg = DecodeRegister(token);
    if (!KnownRegisterType(reg->type)) {
        *error = At(offset) + "unknown register type " + std::to_string(reg->type);
        return false;
    }
    return true;
}

bool DecodeDestination(uint32_t token, size_t offset, Destination* dst, std::string* error) {
    if (!DecodeParameter(token, offset, &dst->reg, error))
        return false;
    dst->mask = (token >> 16) & 0xF;
    dst->resultModifier = (token >> 20) & 0xF;
    // The shift is a signed four-bit power of two: 1 stays 1 (times 2), while 15 becomes -1 (half)
    // and 8 becomes -8.
    uint32_t shift = (token >> 24) & 0xF;
    dst->shift = shift >= 8 ? int(shift) - 16 : int(shift);
    // Tested as bits, not as one value, because saturate and partial precision may be set
    // together.
    if (dst->resultModifier & ~(kResultSaturate | kResultPartialPrecision)) {
        *error = At(offset) + "unsupported result modifier";
        return false;
    }
    return true;
}

bool DecodeSource(uint32_t token, size_t offset, Source* src, std::string* error) {
    if (!DecodeParameter(token, offset, &src->reg, error))
        return false;
    // Two bits per component, x lowest: 0xE4 unpacks to 0, 1, 2, 3, the identity .xyzw, and 0x00
    // to .xxxx.
    uint32_t swizzle = (token >> 16) & 0xFF;
    for (int i = 0; i < 4; ++i)
        src->swizzle[i] = uint8_t((swizzle >> (2 * i)) & 3);
    src->modifier = (token >> 24) & 0xF;
    if (!KnownSourceModifier(src->modifier)) {
        *error = At(offset) + "unsupported source modifier " + std::to_string(src->modifier);
        return false;
    }
    return true;
}

} // namespace

const char* OpcodeName(uint32_t opcode) {
    const OpcodeInfo* info = FindOpcode(opcode);
    return info ? info->name : nullptr;
}

// Returns -1 for an unknown opcode, since 0 is a real count, as for texkill.
int SourceCount(uint32_t opcode) {
    const OpcodeInfo* info = FindOpcode(opcode);
    return info ? info->sources : -1;
}

// Walks the tokens once, one instruction per turn, until the end token. *out is cleared first, but
// on failure it keeps the instructions decoded before the error, so use it only when this returns
// true.
bool DecodeProgram(const uint32_t* tokens, size_t count, Program* out, std::string* error) {
    *out = Program();
    if (count < 2) {
        *error = "shader code is too short to hold a version and an end token";
        return false;
    }
    // The high half tells the shader kind and the low half the version: 0xFFFE0101 is vs_1_1,
    // 0xFFFF0200 is ps_2_0.
    uint32_t kind = tokens[0] >> 16;
    if (kind != 0xFFFE && kind != 0xFFFF) {
        *error = At(0) + "not a shader version token";
        return false;
    }
    out->pixel = kind == 0xFFFF;
    out->major = (tokens[0] >> 8) & 0xFF;
    out->minor = tokens[0] & 0xFF;
    // Instruction tokens state their length in bits 24-27 only from shader model 2 on; for version
    // 1 the table alone gives the size.
    bool lengthField = out->major >= 2;

    size_t at = 1;
    while (at < count) {
        uint32_t token = tokens[at];
        uint32_t opcode = token & 0xFFFF;
        // Success is only reported here; tokens after the end token are not looked at.
        if (opcode == OpEnd)
            return true;
        if (opcode == OpComment) {
            size_t length = (token >> 16) & 0x7FFF;
            // Compared with the tokens left, which cannot wrap below zero because `at` is less
            // than `count`. With count 10 and at 7, a comment of 2 fits and one of 3 fails.
            if (length > count - at - 1) {
                *error = At(at) + "comment runs past the end of the code";
                return false;
            }
            at += 1 + length;
            continue;
        }
        const OpcodeInfo* info = FindOpcode(opcode);
        if (!info) {
            *error = At(at) + "unknown opcode " + std::to_string(opcode);
            return false;
        }
        if (token & 0x10000000u) {
            *error = At(at) + "predicated instructions are not supported";
            return false;
        }
        if (token & 0x40000000u) {
            *error = At(at) + "co-issued instructions are not supported";
            return false;
        }
        // dcl takes a usage token and a register, def a register and four values. The others
        // follow the table: mad is 1 + 3 = 4.
        size_t expected = opcode == OpDcl   ? 2
                          : opcode == OpDef ? 5
                                            : size_t(info->destination) + size_t(info->sources);
        size_t stated = (token >> 24) & 0xF;
        if (lengthField && stated != expected) {
            *error = At(at) + std::string(info->name) + " states " + std::to_string(stated) +
                     " parameter tokens, expected " + std::to_string(expected);
            return false;
        }
        if (expected > count - at - 1) {
            *error = At(at) + std::string(info->name) + " runs past the end of the code";
            return false;
        }
        Instruction ins;
        ins.opcode = opcode;
        ins.hasDestination = info->destination;
        size_t p = at + 1;
        if (opcode == OpDcl) {
            // The usage token comes before the register. Its fields are all extracted whatever
            // register is declared: usage matters for vertex inputs, the texture type for
            // samplers. 0x90000000 gives textureType 2.
            uint32_t decl = tokens[p++];
            ins.usage = decl & 0x1F;
            ins.usageIndex = (decl >> 16) & 0xF;
            ins.textureType = (decl >> 27) & 0xF;
            if (!DecodeDestination(tokens[p], p, &ins.dst, error))
                return false;
        } else if (opcode == OpDef) {
            if (!DecodeDestination(tokens[p], p, &ins.dst, error))
                return false;
            // Copies the bits of the constants as they are, with no numeric conversion.
            std::memcpy(ins.literal, tokens + p + 1, sizeof ins.literal);
        } else {
            if (!DecodeDestination(tokens[p], p, &ins.dst, error))
                return false;
            ++p;
            ins.sourceCount = info->sources;
            for (int i = 0; i < info->sources; ++i, ++p) {
                if (!DecodeSource(tokens[p], p, &ins.src[i], error))
                    return false;
            }
        }
        out->instructions.push_back(ins);
        // Advances by the expected size and not from `p`, which the dcl and def branches leave
        // short of the instruction's end.
        at += 1 + expected;
    }
    *error = "shader code has no end token";
    return false;
}

} // namespace sm
