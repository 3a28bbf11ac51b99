// Direct3D 9 shader bytecode: the token layout shared by our assembler, our
// interpreter and the OpenGL layer's translator, and a decoder that turns a
// token stream into a list of instructions.
//
// A program is a version token, instructions, and the end token. Every
// instruction is an opcode token followed by a destination parameter and up to
// four source parameters (or, for def, four raw floats). Only the subset our
// programs can use is decoded; anything else is refused with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sm {

// Opcodes (bits 0-15 of an instruction token).
enum Opcode : uint32_t {
    OpNop = 0,
    OpMov = 1,
    OpAdd = 2,
    OpSub = 3,
    OpMad = 4,
    OpMul = 5,
    OpRcp = 6,
    OpRsq = 7,
    OpDp3 = 8,
    OpDp4 = 9,
    OpMin = 10,
    OpMax = 11,
    OpSlt = 12,
    OpSge = 13,
    OpExp = 14,
    OpLog = 15,
    OpLit = 16,
    OpDst = 17,
    OpLrp = 18,
    OpFrc = 19,
    OpM4x4 = 20,
    OpM4x3 = 21,
    OpM3x4 = 22,
    OpM3x3 = 23,
    OpM3x2 = 24,
    OpDcl = 31,
    OpPow = 32,
    OpCrs = 33,
    OpAbs = 35,
    OpNrm = 36,
    OpTexKill = 65,
    OpTex = 66, // texld in shader model 2
    OpExpp = 78,
    OpLogp = 79,
    OpDef = 81,
    OpCmp = 88,
    OpDp2Add = 90,
    OpComment = 0xFFFE,
    OpEnd = 0xFFFF,
};

// Register types (bits 28-30 plus bits 11-12 shifted up by 3).
enum RegisterType : uint32_t {
    RegTemp = 0,
    RegInput = 1,
    RegConst = 2,
    RegAddrOrTexture = 3, // a0 in vertex programs, t# in pixel programs
    RegRastOut = 4,       // oPos (0), oFog (1), oPts (2)
    RegAttrOut = 5,       // oD0, oD1
    RegTexCrdOut = 6,     // oT0..oT7
    RegColorOut = 8,      // oC0..oC3
    RegDepthOut = 9,      // oDepth
    RegSampler = 10,
};

// Source modifiers (bits 24-27 of a source parameter).
enum SourceModifier : uint32_t {
    SrcNone = 0,
    SrcNegate = 1,
    SrcBias = 2,
    SrcBiasNegate = 3,
    SrcSign = 4, // _bx2
    SrcSignNegate = 5,
    SrcComplement = 6, // 1 - x
    SrcX2 = 7,
    SrcX2Negate = 8,
    SrcAbs = 11,
    SrcAbsNegate = 12,
};

// Result modifiers (bits 20-23 of a destination parameter).
constexpr uint32_t kResultSaturate = 1;
constexpr uint32_t kResultPartialPrecision = 2;

// Declaration usages (D3DDECLUSAGE values), as in dcl tokens.
enum Usage : uint32_t {
    UsagePosition = 0,
    UsageNormal = 3,
    UsageTexCoord = 5,
    UsageTangent = 6,
    UsageBinormal = 7,
    UsageColor = 10,
};

constexpr uint32_t kTextureType2D = 2; // sampler dcl, bits 27-30

constexpr uint32_t VertexVersion(uint32_t major, uint32_t minor) {
    return 0xFFFE0000u | (major << 8) | minor;
}
constexpr uint32_t PixelVersion(uint32_t major, uint32_t minor) {
    return 0xFFFF0000u | (major << 8) | minor;
}

// Token builders.
constexpr uint32_t InstructionToken(uint32_t opcode, uint32_t length, uint32_t controls = 0) {
    return opcode | (controls << 16) | (length << 24);
}
constexpr uint32_t ParameterRegister(uint32_t type, uint32_t index) {
    return 0x80000000u | (index & 0x7FF) | ((type & 7) << 28) | ((type & 0x18) << 8);
}
constexpr uint32_t DestinationToken(uint32_t type, uint32_t index, uint32_t mask,
                                    uint32_t resultModifier = 0) {
    return ParameterRegister(type, index) | (mask << 16) | (resultModifier << 20);
}
constexpr uint32_t kSwizzleIdentity = 0xE4; // x y z w
constexpr uint32_t SourceToken(uint32_t type, uint32_t index, uint32_t swizzle = kSwizzleIdentity,
                               uint32_t modifier = SrcNone) {
    return ParameterRegister(type, index) | (swizzle << 16) | (modifier << 24);
}

// A decoded register reference.
struct Register {
    uint32_t type = RegTemp;
    uint32_t index = 0;
};

struct Destination {
    Register reg;
    uint32_t mask = 0xF; // bit 0 = x .. bit 3 = w
    uint32_t resultModifier = 0;
    int shift = 0; // result shift scale, -8..7 (pixel programs only)
};

struct Source {
    Register reg;
    uint8_t swizzle[4] = {0, 1, 2, 3}; // component read for x, y, z, w
    uint32_t modifier = SrcNone;
};

// One decoded instruction. For dcl, usage / usageIndex / textureType hold the
// declaration; for def, literal holds the four floats.
struct Instruction {
    uint32_t opcode = OpNop;
    bool hasDestination = false;
    Destination dst;
    int sourceCount = 0;
    Source src[4];
    uint32_t usage = 0;
    uint32_t usageIndex = 0;
    uint32_t textureType = 0;
    float literal[4] = {0, 0, 0, 0};
};

// A decoded program.
struct Program {
    bool pixel = false;
    uint32_t major = 0;
    uint32_t minor = 0;
    std::vector<Instruction> instructions; // dcl and def included, in order
};

// Name of an opcode in assembly ("mad"), or null if we do not know it.
const char* OpcodeName(uint32_t opcode);

// Number of source parameters the opcode takes, -1 for an unknown opcode.
int SourceCount(uint32_t opcode);

// Decodes a token stream. Fails with a message naming the token offset for
// unknown opcodes, register types or modifiers, relative addressing,
// predication, a missing end token, or a stream cut short.
bool DecodeProgram(const uint32_t* tokens, size_t count, Program* out, std::string* error);

} // namespace sm
