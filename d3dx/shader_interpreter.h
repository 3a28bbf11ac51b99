// A reference interpreter of Direct3D 9 shader bytecode, for tests: it runs one
// vertex or one pixel of a program exactly as the shader models define each
// instruction (four-component dp4 and normalisations, absolute-value log and
// pow, unclamped lrp, saturate as a result modifier), in single precision.
//
// Usage: Load the tokens, fill the input registers and constants, set a
// sampler callback for texld, Run, read the output registers. def constants
// take precedence over `constants`, as on a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "d3dx/shader_bytecode.h"

// One four-component shader register.
struct ShaderVector {
    float x = 0, y = 0, z = 0, w = 0;

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};

class ShaderInterpreter {
public:
    // Colour of sampler `sampler` at texture coordinates `coord`.
    using Sampler = std::function<ShaderVector(uint32_t sampler, const ShaderVector& coord)>;

    // Decodes a program; false with a message in *error if we cannot run it.
    bool Load(const uint32_t* tokens, size_t count, std::string* error);

    // The decoded program (its dcl instructions map inputs to usages).
    const sm::Program& LoadedProgram() const { return program; }

    // Runs the program once over the current inputs. False with a message for
    // an instruction that reads an output register or writes an input.
    bool Run(std::string* error);

    // Inputs, set by the caller.
    ShaderVector constants[256];
    ShaderVector inputs[16];  // v#: vertex inputs, or the colour inputs of a pixel program
    ShaderVector textures[8]; // t#: texture coordinates of a pixel program
    Sampler sampler;          // texld; unset samplers read (0, 0, 0, 1)

    // Outputs, written by Run (cleared to 0 first).
    ShaderVector position;        // oPos
    ShaderVector colours[2];      // oD0, oD1
    ShaderVector texCoords[8];    // oT0..oT7
    ShaderVector pixelColours[4]; // oC0..oC3
    float fog = 0, pointSize = 0, depth = 0;
    bool discarded = false; // texkill fired

private:
    ShaderVector Read(const sm::Source& src) const;
    ShaderVector Fetch(sm::Register reg, bool* ok) const;
    bool Write(const sm::Destination& dst, ShaderVector value, std::string* error);

    sm::Program program;
    ShaderVector temps[32];
    ShaderVector liveConstants[256];
};
