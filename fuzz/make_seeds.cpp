// Writes the seeds that the assets do not hold as they are: the translator's
// token streams (every entry of a shader source compiled for the profiles the
// programs use, and a few small assembled programs), and small compressed .X
// meshes (parts of the sphere the asset tool writes, one and two blocks),
// which the fuzzer mutates far faster than the full mesh.
//
//   halvane_fuzz_seeds SHADER_SOURCE TOKEN_DIR XFILE_DIR
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "d3dx/shader_assembler.h"
#include "d3dx/shader_compiler.h"
#include "tools/assetgen/xfile_writer.h"

namespace {

template <typename T>
void Write(const std::string& path, const std::vector<T>& data) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               std::streamsize(data.size() * sizeof(T)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SHADER_SOURCE TOKEN_DIR XFILE_DIR\n", argv[0]);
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
    for (size_t vertices : {size_t(96), size_t(1536)}) {
        std::vector<SphereVertex> sphere = BuildSphere(1.0f);
        sphere.resize(vertices);
        Write(std::string(argv[3]) + "/sphere-" + std::to_string(vertices) + ".x",
              PackXFile(EncodeSphereTokens(sphere)));
    }
    return written > 0 ? 0 : 1;
}
