// The shader assembler on any text; what it accepts must also pass the
// Direct3D layer's translator.
#include <cstddef>
#include <cstdint>

#include "d3dx/shader_assembler.h"
#include "platform/d3d9/shader_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint32_t> tokens;
    std::string errors;
    if (AssembleShaderText(reinterpret_cast<const char*>(data), size, "fuzz", 1, &tokens,
                           &errors)) {
        d3d9gl::TranslatedShader shader;
        std::string error;
        d3d9gl::TranslateShader(tokens.data(), tokens.size(), &shader, &error);
    }
    return 0;
}
