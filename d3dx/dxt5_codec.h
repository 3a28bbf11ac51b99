// DXT5 (BC3) blocks: a fast encoder for textures made at load time and the
// matching decoder. Pixels are B, G, R, A bytes, rows top first; a block
// covers 4 x 4 pixels and edge blocks of sizes that are not multiples of four
// repeat the last row and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Encodes a width x height picture into (width+3)/4 x (height+3)/4 blocks.
// The colour endpoints come from the block's inset bounding box along its main
// diagonal; alpha uses the eight-value mode between the block's extremes.
void EncodeDxt5(const uint8_t* bgra, int width, int height, std::vector<uint8_t>* blocks);

// Decodes blocks back into width x height B, G, R, A pixels.
void DecodeDxt5(const uint8_t* blocks, int width, int height, std::vector<uint8_t>* bgra);
