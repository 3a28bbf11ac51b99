// Our assembler of Direct3D 9 shader assembly (vs_1_1, vs_2_0, ps_2_0) into the
// standard bytecode tokens that CreateVertexShader and CreatePixelShader take.
//
// The text is one program: a version line, then dcl and def lines, then
// instructions, one per line; "//" and ";" start comments. Beside the syntax it
// checks what the runtime's validator would refuse, so that a program that
// assembles here is also accepted on Windows: instructions and registers of the
// version, declared inputs and samplers, temporaries read before written, the
// read-port limits of each register file, replicate swizzles on scalar
// instructions, and that oPos (vertex) or oC0 (pixel) is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Assembles `length` bytes of `text`. Messages read
// "<sourceName>(<line>): error: <what>", the first line of `text` being line
// `firstLine`, one message a line. Returns false with every message found in
// *errors (tokens then empty); on success *errors is left empty.
bool AssembleShaderText(const char* text, size_t length, const std::string& sourceName,
                        int firstLine, std::vector<uint32_t>* tokens, std::string* errors);
