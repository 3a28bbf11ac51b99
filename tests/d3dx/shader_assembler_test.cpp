// The assembler against the interpreter: each row assembles a tiny program
// around one instruction, runs it, and compares the result with the shader
// model's definition of that instruction.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "d3dx/shader_assembler.h"
#include "d3dx/shader_bytecode.h"
#include "d3dx/shader_interpreter.h"

namespace {

std::vector<uint32_t> Assemble(const std::string& text, std::string* errors) {
    std::vector<uint32_t> tokens;
    AssembleShaderText(text.data(), text.size(), "test", 1, &tokens, errors);
    return tokens;
}

// Runs `body` in a pixel program with r0 = c0 and r1 = c1 (both set to the
// given values) and returns oC0, which the body must write.
ShaderVector RunPixel(const std::string& body, ShaderVector a, ShaderVector b,
                      ShaderVector c = {}) {
    std::string text = "ps_2_0\nmov r0, c0\nmov r1, c1\nmov r2, c2\n" + body + "\n";
    std::string errors;
    std::vector<uint32_t> tokens = Assemble(text, &errors);
    EXPECT_EQ(errors, "") << text;
    ShaderInterpreter interpreter;
    std::string error;
    EXPECT_TRUE(interpreter.Load(tokens.data(), tokens.size(), &error)) << error;
    interpreter.constants[0] = a;
    interpreter.constants[1] = b;
    interpreter.constants[2] = c;
    EXPECT_TRUE(interpreter.Run(&error)) << error;
    return interpreter.pixelColours[0];
}

struct InstructionCase {
    const char* body;
    ShaderVector a, b, c;
    ShaderVector expected;
};

const float kInf = std::numeric_limits<float>::infinity();

const InstructionCase kInstructionCases[] = {
    {"add oC0, r0, r1", {1, 2, 3, 4}, {10, 20, 30, 40}, {}, {11, 22, 33, 44}},
    {"sub oC0, r0, r1", {1, 2, 3, 4}, {10, 20, 30, 40}, {}, {-9, -18, -27, -36}},
    {"mul oC0, r0, r1", {1, 2, 3, 4}, {2, 3, 4, 5}, {}, {2, 6, 12, 20}},
    {"mad oC0, r0, r1, r2", {1, 2, 3, 4}, {2, 3, 4, 5}, {1, 1, 1, 1}, {3, 7, 13, 21}},
    // dp4 takes all four components, dp3 three; the scalar lands in every channel.
    {"dp4 oC0, r0, r1", {1, 2, 3, 4}, {1, 1, 1, 1}, {}, {10, 10, 10, 10}},
    {"dp3 oC0, r0, r1", {1, 2, 3, 4}, {1, 1, 1, 1}, {}, {6, 6, 6, 6}},
    {"min oC0, r0, r1", {1, 5, -3, 0}, {2, 4, -4, 0}, {}, {1, 4, -4, 0}},
    {"max oC0, r0, r1", {1, 5, -3, 0}, {2, 4, -4, 0}, {}, {2, 5, -3, 0}},
    // rcp and rsq of the replicated component; rsq takes |x|.
    {"rcp oC0, r0.y", {0, 4, 0, 0}, {}, {}, {0.25f, 0.25f, 0.25f, 0.25f}},
    {"rsq oC0, r0.z", {0, 0, -4, 0}, {}, {}, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"rcp oC0, r0.x", {0, 0, 0, 0}, {}, {}, {kInf, kInf, kInf, kInf}},
    // log is of |x|, exp is 2^x.
    {"log oC0, r0.x", {-8, 0, 0, 0}, {}, {}, {3, 3, 3, 3}},
    {"exp oC0, r0.w", {0, 0, 0, -2}, {}, {}, {0.25f, 0.25f, 0.25f, 0.25f}},
    // pow is |base|^exponent: a negative base stays defined.
    {"pow oC0, r0.x, r1.x", {-4, 0, 0, 0}, {0.5f, 0, 0, 0}, {}, {2, 2, 2, 2}},
    {"pow oC0, r0.x, r1.x", {0, 0, 0, 0}, {0.9f, 0, 0, 0}, {}, {0, 0, 0, 0}},
    // lrp is src0 * (src1 - src2) + src2 with src0 unclamped.
    {"lrp oC0, r0, r1, r2", {0.5f, 2, -1, 0}, {10, 10, 10, 10}, {0, 0, 0, 0}, {5, 20, -10, 0}},
    {"frc oC0, r0", {1.25f, -0.25f, 3, 0}, {}, {}, {0.25f, 0.75f, 0, 0}},
    {"abs oC0, r0", {-1, 2, -3, 0}, {}, {}, {1, 2, 3, 0}},
    // cmp picks src1 where src0 >= 0 (zero included).
    {"cmp oC0, r0, r1, r2", {-1, 0, 1, -0.0f}, {1, 1, 1, 1}, {2, 2, 2, 2}, {2, 1, 1, 1}},
    {"dp2add oC0, r0, r1, r2.z", {1, 2, 9, 9}, {3, 4, 9, 9}, {0, 0, 100, 0}, {111, 111, 111, 111}},
    {"crs r3.xyz, r0, r1\nmov r3.w, r0.w\nmov oC0, r3",
     {1, 0, 0, 7},
     {0, 1, 0, 0},
     {},
     {0, 0, 1, 7}},
    // nrm divides all four by the three-component length.
    {"nrm oC0, r0", {3, 0, 4, 10}, {}, {}, {0.6f, 0, 0.8f, 2}},
    // m4x4 dots src0 with four consecutive registers.
    {"m4x4 oC0, r0, c0", {1, 2, 3, 4}, {0, 1, 0, 0}, {0, 0, 1, 0}, {30, 2, 3, 0}},
    // Modifiers: negation, swizzles, write masks and saturate.
    {"mov oC0, -r0.yzxw", {1, 2, 3, 4}, {}, {}, {-2, -3, -1, -4}},
    {"add r3, r0.yzxw, r1.zxyw\nmov oC0, r3", {1, 2, 3, 4}, {10, 20, 30, 40}, {}, {32, 13, 21, 44}},
    {"mov r3, r1\nmov r3.yw, r0\nmov oC0, r3", {1, 2, 3, 4}, {9, 9, 9, 9}, {}, {9, 2, 9, 4}},
    {"mov_sat oC0, r0", {-1, 0.5f, 2, 1}, {}, {}, {0, 0.5f, 1, 1}},
    {"add_sat oC0, r0, -r1", {0.5f, 0.5f, 3, 0}, {1, 0.25f, 1, 0}, {}, {0, 0.25f, 1, 0}},
};

TEST(ShaderAssembler, InstructionsRunAsTheShaderModelDefinesThem) {
    for (const InstructionCase& c : kInstructionCases) {
        ShaderVector got = RunPixel(c.body, c.a, c.b, c.c);
        for (int i = 0; i < 4; ++i) {
            if (std::isinf(c.expected[i])) {
                EXPECT_EQ(got[i], c.expected[i]) << c.body << " component " << i;
            } else {
                EXPECT_NEAR(got[i], c.expected[i], 1e-5f) << c.body << " component " << i;
            }
        }
    }
}

// The mov from the row above written out by hand: checks the token layout
// itself, independent of the interpreter's decoding.
TEST(ShaderAssembler, EmitsStandardTokens) {
    std::string errors;
    std::vector<uint32_t> tokens = Assemble("vs_1_1\ndcl_position v0\ndcl_texcoord1 v1\n"
                                            "mad r0.xy, -v0.yzxw, c3.x, r0\n"
                                            "mov oPos, v0\n",
                                            &errors);
    EXPECT_NE(errors, ""); // r0 is read before it is written
    tokens = Assemble("vs_1_1\ndcl_position v0\ndcl_texcoord1 v1\ndef c5, 1, 0.5, 0, -2\n"
                      "mul r0.xy, -v0.yzxw, c3.x\nmov oPos, v0\n",
                      &errors);
    ASSERT_EQ(errors, "");
    std::vector<uint32_t> expected = {
        0xFFFE0101,                                                             // vs_1_1
        0x0000001F, 0x80000000, 0x900F0000,                                     // dcl_position v0
        0x0000001F, 0x80010005, 0x900F0001,                                     // dcl_texcoord1 v1
        0x00000051, 0xA00F0005, 0x3F800000, 0x3F000000, 0x00000000, 0xC0000000, // def
        0x00000005, 0x80030000, 0x91C90000, 0xA0000003, // mul (no length field in 1.1)
        0x00000001, 0xC00F0000, 0x90E40000,             // mov oPos, v0
        0x0000FFFF,
    };
    EXPECT_EQ(tokens, expected);

    tokens = Assemble("ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov_sat oC0, r0\n", &errors);
    ASSERT_EQ(errors, "");
    expected = {
        0xFFFF0200, 0x0200001F, 0x80000000, 0xB0030000, // dcl t0.xy
        0x0200001F, 0x90000000, 0xA00F0800,             // dcl_2d s0
        0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800, // texld
        0x02000001, 0x801F0800, 0x80E40000,             // mov_sat oC0, r0
        0x0000FFFF,
    };
    EXPECT_EQ(tokens, expected);
}

struct RefusalCase {
    const char* text;
    const char* message; // part of the expected message
};

const RefusalCase kRefusals[] = {
    {"vs_3_0\nmov oPos, c0\n", "must start with its version"},
    {"vs_1_1\nfoo r0, c0\nmov oPos, c0\n", "unknown instruction 'foo'"},
    {"vs_1_1\npow r0, c0.x, c1.x\nmov oPos, r0\n", "pow is not an instruction of vs_1_1"},
    {"vs_1_1\nmov oPos, v0\n", "v0 is read but not declared"},
    {"vs_1_1\nmov r0.x, c0\nmov oPos, r0\n", "r0 is read before it is written"},
    {"vs_1_1\nadd r0, c0, c1\nmov oPos, r0\n", "only one constant register"},
    {"vs_1_1\ndcl_position v0\ndcl_normal v1\nadd oPos, v0, v1\n", "only one input register"},
    {"vs_1_1\nrcp r0, c0\nmov oPos, r0\n", "replicate swizzle"},
    {"vs_1_1\nmov_sat oPos, c0\n", "_sat is not available in vs_1_1"},
    {"vs_1_1\nmov r0, c96\nmov oPos, r0\n", "out of range"},
    {"vs_1_1\nmov r0, c0\n", "never writes oPos"},
    {"ps_2_0\nmov r0, c0\n", "never writes oC0"},
    {"ps_2_0\ntexld r0, t0, s0\nmov oC0, r0\n", "t0 is read but not declared"},
    {"ps_2_0\nmov oC0, c0.xzyw\n", "not available in ps_2_0"},
    {"ps_2_0\nmov oC0, c0_bx2\n", "source modifier"},
    {"ps_2_0\nmov r0.yx, c0\nmov oC0, r0\n", "bad write mask"},
    {"ps_2_0\nmov oC0, c0\ndef c1, 1, 2, 3\n", "def takes a constant register and four numbers"},
    {"ps_2_0\nmov oC0, c0\ndcl t0\n", "declarations must come before"},
    {"ps_2_0\nmov oC0, v0\nmov oC0, r99\n", "v0 is read but not declared"},
};

TEST(ShaderAssembler, RefusesWhatTheValidatorWouldRefuseAndSaysWhere) {
    for (const RefusalCase& c : kRefusals) {
        std::string errors;
        std::vector<uint32_t> tokens = Assemble(c.text, &errors);
        EXPECT_TRUE(tokens.empty()) << c.text;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.text << "\ngot: " << errors;
        EXPECT_EQ(errors.compare(0, 5, "test("), 0) << errors;
    }
    std::string errors;
    Assemble("ps_2_0\n\n// comment\nmov oC0, c0 ; fine\nfoo\n", &errors);
    EXPECT_EQ(errors, "test(5): error: unknown instruction 'foo'\n");
}

TEST(ShaderBytecode, DecoderRefusesTokensItCannotRunFaithfully) {
    const uint32_t unknownOpcode[] = {0xFFFF0200, 0x02000025, 0x800F0800, 0x80E40000, 0xFFFF};
    const uint32_t relative[] = {0xFFFE0101, 0x00000001, 0xC00F0000, 0xA0E42000, 0xFFFF};
    const uint32_t noEnd[] = {0xFFFE0101, 0x00000001, 0xC00F0000, 0xA0E40000};
    const uint32_t wrongLength[] = {0xFFFF0200, 0x03000001, 0x800F0800, 0xA0E40000, 0xFFFF};
    const uint32_t predicated[] = {0xFFFF0200, 0x12000001, 0x800F0800, 0xA0E40000, 0xFFFF};
    struct Case {
        const uint32_t* tokens;
        size_t count;
        const char* message;
    } cases[] = {
        {unknownOpcode, 5, "unknown opcode 37"},
        {relative, 5, "relative addressing"},
        {noEnd, 4, "no end token"},
        {wrongLength, 5, "expected 2"},
        {predicated, 5, "predicated"},
    };
    for (const Case& c : cases) {
        sm::Program program;
        std::string error;
        EXPECT_FALSE(sm::DecodeProgram(c.tokens, c.count, &program, &error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
