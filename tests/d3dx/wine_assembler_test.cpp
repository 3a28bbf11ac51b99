// An independent check of our assembler where one is at hand: under Wine the
// system's own D3DXAssembleShader (d3dx9_43.dll) must emit the same tokens for
// each of the shipped programs. A Windows machine without that DLL skips it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "tests/d3dx/shader_test_support.h"

// The system library's buffer object, reached through its COM layout. It has
// external linkage on purpose: in an anonymous namespace the compiler would
// see no class implementing it and treat the calls as unreachable.
struct SystemBuffer {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
    virtual void* STDMETHODCALLTYPE GetBufferPointer() = 0;
    virtual DWORD STDMETHODCALLTYPE GetBufferSize() = 0;
};

namespace {

typedef HRESULT(WINAPI* AssembleShaderFunction)(const char*, UINT, const void*, void*, DWORD,
                                                SystemBuffer**, SystemBuffer**);

// Drops comment tokens, which the system assembler may add.
std::vector<uint32_t> WithoutComments(const uint32_t* tokens, size_t count) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && (tokens[i] & 0xFFFF) == 0xFFFE) {
            i += (tokens[i] >> 16) & 0x7FFF;
            continue;
        }
        out.push_back(tokens[i]);
    }
    return out;
}

TEST(SystemAssembler, EmitsTheSameTokensAsOursForTheShippedPrograms) {
    HMODULE library = LoadLibraryA("d3dx9_43.dll");
    if (!library)
        GTEST_SKIP() << "no d3dx9_43.dll here";
    auto assemble = reinterpret_cast<AssembleShaderFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "D3DXAssembleShader")));
    ASSERT_NE(assemble, nullptr);
    std::string source = ReadPlanetSource();
    const char* entries[][2] = {{"VS_Main_Ultra", "vs_1_1"},
                                {"PS2_Main_Ultra", "ps_2_0"},
                                {"VS_Atmosphere", "vs_1_1"},
                                {"PS2_Atmosphere", "ps_2_0"}};
    for (auto& e : entries) {
        std::string program;
        ASSERT_TRUE(FindShaderEntry(source.data(), source.size(), e[0], &program));
        std::vector<uint32_t> ours;
        std::string errors;
        ASSERT_TRUE(CompileShaderEntry(source.data(), source.size(), "planet.fx", nullptr, e[0],
                                       e[1], &ours, &errors))
            << errors;
        SystemBuffer* code = nullptr;
        SystemBuffer* messages = nullptr;
        HRESULT hr =
            assemble(program.data(), UINT(program.size()), nullptr, nullptr, 0, &code, &messages);
        std::string text = messages ? static_cast<const char*>(messages->GetBufferPointer()) : "";
        ASSERT_GE(hr, 0) << e[0] << ": " << text;
        std::vector<uint32_t> theirs = WithoutComments(
            static_cast<const uint32_t*>(code->GetBufferPointer()), code->GetBufferSize() / 4);
        EXPECT_EQ(ours, theirs) << e[0];
        code->Release();
        if (messages)
            messages->Release();
    }
    // The library stays loaded: unloading it before the process ends leaves
    // its compiler's exit callbacks pointing nowhere.
}

} // namespace
