// The lens flare's elements: a fixed table of faint quads placed along the
// line from the sun's image through the centre of the screen. Built once when
// the sun is created, read-only afterwards.
#pragma once

// One flare element.
struct FlareElement {
    unsigned slot;  // index into CSun::flareShapes
    float size;     // the drawn quad's half-size is 0.4 x size
    float position; // along the flare axis: 1 the sun's image, 0 the screen centre
    float red;      // 0..1
    float green;
    float blue;
    float alpha; // 32 x intensity / 255; the drawing uses the frame's strength instead
};

// Room for every row of the table, including the last, which is not drawn.
constexpr int kFlareTableRows = 53;

extern FlareElement flareElements[kFlareTableRows];
// How many elements are drawn: 52.
extern int flareElementCount;

// An element whose colour components (0..255) are scaled by intensity / 255.
FlareElement MakeFlareElement(unsigned slot, float position, float size, float red, float green,
                              float blue, float alpha, float intensity);
// As MakeFlareElement, with green raised up to 1.65 times near the sun's image
// and the screen centre (factor 1.65 - 0.65 min(|position|, 1)).
FlareElement MakeTintedFlareElement(unsigned slot, float position, float size, float red,
                                    float green, float blue, float alpha, float intensity);
// Fills flareElements and sets flareElementCount.
void BuildFlareTable();
