// Helpers of the shader tests: reading the shipped shader source and running
// one of its entries through the interpreter.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d3dx/shader_compiler.h"
#include "d3dx/shader_interpreter.h"

inline std::string ReadPlanetSource() {
    std::ifstream in(HALVANE_PLANET_FX, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compiles `entry` of the shipped source for `profile` and loads it.
inline void LoadEntry(const std::string& entry, const std::string& profile,
                      ShaderInterpreter* interpreter) {
    std::string source = ReadPlanetSource();
    ASSERT_FALSE(source.empty()) << "cannot read " << HALVANE_PLANET_FX;
    std::vector<uint32_t> tokens;
    std::string errors;
    ASSERT_TRUE(CompileShaderEntry(source.data(), source.size(), "planet.fx", nullptr, entry,
                                   profile, &tokens, &errors))
        << errors;
    std::string error;
    ASSERT_TRUE(interpreter->Load(tokens.data(), tokens.size(), &error)) << error;
}
