// A tiny 5 x 7 bitmap font for the labels of the contact sheet: digits,
// capital letters (small ones are drawn as capitals) and a little punctuation.
#pragma once

#include <cstdint>
#include <string>

#include "tools/assetgen/image.h"

// Draws text with its top left corner at (x, y), each font pixel as a
// scale x scale square of the colour (r, g, b). Unknown characters leave a gap.
void DrawLabel(Image& image, int x, int y, const std::string& text, int scale, uint8_t r, uint8_t g,
               uint8_t b);

// Width in pixels of text drawn at scale.
int LabelWidth(const std::string& text, int scale);
