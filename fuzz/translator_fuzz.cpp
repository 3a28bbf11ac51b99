// The Direct3D layer's shader translator on any token stream.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d9/shader_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the input's whole tokens, so that a read past them is caught.
    std::vector<uint32_t> tokens(size / 4);
    if (!tokens.empty())
        std::memcpy(tokens.data(), data, tokens.size() * 4);
    d3d9gl::TranslatedShader shader;
    std::string error;
    d3d9gl::TranslateShader(tokens.data(), tokens.size(), &shader, &error);
    return 0;
}
