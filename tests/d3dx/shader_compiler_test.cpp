// The compiler-like entry: sections, profiles, macros and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3dx/results.h"
#include "d3dx/shader_compiler.h"
#include "tests/d3dx/shader_test_support.h"

namespace {

// Runs the shader assembler on the shipped source and on short texts defined here, by two ways in:
// CompileShaderEntry picks one named entry and fills a token vector, while D3DXAssembleShader
// takes a whole program and hands out buffers the caller must release. Success is judged by the
// tokens, failure by the message text and by outputs left empty or null.
TEST(ShaderCompiler, ShippedSourceHoldsTheFourEntriesForTheirProfiles) {
    std::string source = ReadPlanetSource();
    std::vector<std::string> entries = ListShaderEntries(source.data(), source.size());
    EXPECT_EQ(entries, (std::vector<std::string>{"VS_Main_Ultra", "PS2_Main_Ultra", "VS_Atmosphere",
                                                 "PS2_Atmosphere"}));
    struct Case {
        const char* entry;
        const char* profile;
        // The upper half is FFFE for a vertex shader and FFFF for a pixel shader, the lower half
        // the major and minor version: ps.2.0 gives 0xFFFF0200.
        uint32_t version;
    } cases[] = {{"VS_Main_Ultra", "vs.1.1", 0xFFFE0101},
                 {"PS2_Main_Ultra", "ps.2.0", 0xFFFF0200},
                 {"VS_Atmosphere", "vs.1.1", 0xFFFE0101},
                 {"PS2_Atmosphere", "ps.2.0", 0xFFFF0200}};
    for (const Case& c : cases) {
        std::vector<uint32_t> tokens;
        std::string errors;
        EXPECT_TRUE(CompileShaderEntry(source.data(), source.size(), "planet.fx", nullptr, c.entry,
                                       c.profile, &tokens, &errors))
            << errors;
        ASSERT_FALSE(tokens.empty());
        EXPECT_EQ(tokens.front(), c.version) << c.entry;
        EXPECT_EQ(tokens.back(), 0x0000FFFFu) << c.entry;
    }
    // CRLF line ends, as the resource is packed, assemble to the same tokens.
    std::string crlf;
    for (char ch : source) {
        if (ch == '\n')
            crlf += '\r';
        crlf += ch;
    }
    std::vector<uint32_t> a, b;
    std::string errors;
    // The profile has underscores here and dots in the table above; both spellings have to be
    // accepted.
    ASSERT_TRUE(CompileShaderEntry(source.data(), source.size(), "x", nullptr, "PS2_Atmosphere",
                                   "ps_2_0", &a, &errors));
    ASSERT_TRUE(CompileShaderEntry(crlf.data(), crlf.size(), "x", nullptr, "PS2_Atmosphere",
                                   "ps_2_0", &b, &errors))
        << errors;
    EXPECT_EQ(a, b);
}

const char kTwoEntries[] = "comment before the first entry\n"
                           "#entry First\n"
                           "vs_1_1\n"
                           "mov oPos, c0\n"
                           "#entry Second\n"
                           "ps_2_0\n"
                           "mov oC0, COLOUR\n"
                           "bogus r0\n";

TEST(ShaderCompiler, ErrorsNameTheEntryProfileOrSourceLine) {
    struct Case {
        const char* entry;
        const char* profile;
        const char* message;
    } cases[] = {
        {"Missing", "vs_1_1", "src: error: entry point 'Missing' not found"},
        {"First", "vs_3_0", "unknown profile 'vs_3_0'"},
        {"First", "ps_2_0", "is a vs_1_1 program, which profile 'ps_2_0' cannot hold"},
        {"Second", "ps_2_0", "src(8): error: unknown instruction 'bogus'"},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> tokens;
        std::string errors;
        // sizeof counts the literal's closing zero, so one is taken off to pass the text alone.
        EXPECT_FALSE(CompileShaderEntry(kTwoEntries, sizeof kTwoEntries - 1, "src", nullptr,
                                        c.entry, c.profile, &tokens, &errors));
        EXPECT_TRUE(tokens.empty());
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    // A vs_1_1 program is fine under the vs_2_0 profile.
    std::vector<uint32_t> tokens;
    std::string errors;
    EXPECT_TRUE(CompileShaderEntry(kTwoEntries, sizeof kTwoEntries - 1, "src", nullptr, "First",
                                   "vs_2_0", &tokens, &errors))
        << errors;
}

TEST(ShaderCompiler, AssembleShaderHandsOutTokensOrErrorText) {
    // The pair of nulls ends the list, since the call is given no count.
    const D3DXMACRO macros[] = {{"SOURCE", "c3"}, {nullptr, nullptr}};
    const char text[] = "ps_2_0\nmov oC0, SOURCE\n";
    LPD3DXBUFFER code = nullptr;
    LPD3DXBUFFER errors = nullptr;
    ASSERT_EQ(D3DXAssembleShader(text, sizeof text - 1, macros, nullptr, 0, &code, &errors),
              D3D_OK);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(errors, nullptr);
    // Five DWORDs: version, mov, destination, source and end token, so the source operand is at
    // index 3.
    ASSERT_EQ(code->GetBufferSize(), 5 * sizeof(DWORD));
    const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
    EXPECT_EQ(tokens[3], 0xA0E40003u); // c3 after the macro
    code->Release();

    const char bad[] = "ps_2_0\nmov oC0, SOURCE\n";
    // `code` still holds the address of the buffer released above, so the null check below proves
    // that a failing call resets it.
    EXPECT_LT(D3DXAssembleShader(bad, sizeof bad - 1, nullptr, nullptr, 0, &code, &errors), 0);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    // The string is built without a length, so the error buffer has to end in a zero byte.
    std::string message(static_cast<const char*>(errors->GetBufferPointer()));
    EXPECT_EQ(message, "memory(2): error: unknown register 'SOURCE'\n");
    errors->Release();
}

} // namespace
