// The shader source resource: every entry it lists is compiled for the
// profile its name asks for, and what compiles passes the translator.
#include <cstddef>
#include <cstdint>

#include "d3dx/shader_compiler.h"
#include "platform/d3d9/shader_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    for (const std::string& entry : ListShaderEntries(text, size)) {
        for (const char* profile : {"vs_2_0", "ps_2_0"}) {
            std::vector<uint32_t> tokens;
            std::string errors;
            if (!CompileShaderEntry(text, size, "fuzz", nullptr, entry, profile, &tokens, &errors))
                continue;
            d3d9gl::TranslatedShader shader;
            std::string error;
            d3d9gl::TranslateShader(tokens.data(), tokens.size(), &shader, &error);
        }
    }
    return 0;
}
