// Writes the token-stream seeds of the translator harness: every entry of a
// shader source compiled for the profiles the programs use, and a few small
// assembled programs.
//
//   halvane_fuzz_seeds SHADER_SOURCE OUT_DIR
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "d3dx/shader_assembler.h"
#include "d3dx/shader_compiler.h"

namespace {

void Write(const std::string& path, const std::vector<uint32_t>& tokens) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(tokens.data()), std::streamsize(tokens.size() * 4));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SHADER_SOURCE OUT_DIR\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string out = argv[2];
    int written = 0;
    for (const std::string& entry : ListShaderEntries(source.data(), source.size())) {
        for (const char* profile : {"vs_2_0", "ps_2_0"}) {
            std::vector<uint32_t> tokens;
            std::string errors;
            if (CompileShaderEntry(source.data(), source.size(), argv[1], nullptr, entry, profile,
                                   &tokens, &errors)) {
                Write(out + "/" + entry + "-" + profile, tokens);
                ++written;
            }
        }
    }
    const char* programs[] = {
        "vs_2_0\ndcl_position v0\ndcl_texcoord v1\nm4x4 oPos, v0, c0\nmov oT0, v1\n",
        "ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmul r0, r0, c0\nmov oC0, r0\n",
    };
    for (const char* program : programs) {
        std::vector<uint32_t> tokens;
        std::string errors;
        if (AssembleShaderText(program, std::string(program).size(), "seed", 1, &tokens, &errors)) {
            Write(out + "/assembled-" + std::to_string(written), tokens);
            ++written;
        } else {
            std::fprintf(stderr, "%s", errors.c_str());
        }
    }
    std::printf("%d token seeds in %s\n", written, out.c_str());
    return written > 0 ? 0 : 1;
}
