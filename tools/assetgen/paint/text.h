// Text through FreeType: a line of text rendered as a coverage mask, for the
// captions painted into pictures.
#pragma once

#include <string>
#include <vector>

struct TextMask {
    int width = 0, height = 0;
    std::vector<float> coverage; // 0..1, rows top first
    bool ok = false;             // false when the font could not be read
};

// Renders `text` in the bold sans font at a pixel height of `pixelSize`, with
// `tracking` extra pixels between letters.
TextMask RenderText(const std::string& text, int pixelSize, int tracking = 0);
