/*
 * Rasterises a string with FreeType into a single-line mask of coverage values from 0 to 1. One
 * pass over the characters sums their advances to size the mask, and a second renders each glyph
 * and merges it in at a moving pen. Both passes must skip and advance alike, or the text outgrows
 * its mask.
 */
#include "tools/assetgen/paint/text.h"

#include <algorithm>
#include <ft2build.h>
#include FT_FREETYPE_H

#ifndef HALVANE_PAINT_FONT
#define HALVANE_PAINT_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

TextMask RenderText(const std::string& text, int pixelSize, int tracking) {
    TextMask mask;
    FT_Library library;
    if (FT_Init_FreeType(&library))
        return mask;
    FT_Face face;
    if (FT_New_Face(library, HALVANE_PAINT_FONT, 0, &face)) {
        FT_Done_FreeType(library);
        return mask;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    // FreeType metrics are in 1/64 pixel, hence the shifts; the descender is negative below the
    // baseline.
    int ascender = int(face->size->metrics.ascender >> 6);
    int descender = int(-face->size->metrics.descender >> 6);
    // First pass measures, second draws.
    int penX = 0;
    for (char ch : text) {
        if (FT_Load_Char(face, FT_ULong(ch), FT_LOAD_DEFAULT))
            continue;
        penX += int(face->glyph->advance.x >> 6) + tracking;
    }
    // Drops the tracking after the last glyph and adds a pixel at each side: two advances of 10
    // with tracking 2 give 24 - 2 + 2 = 24.
    mask.width = std::max(1, penX - tracking + 2);
    mask.height = ascender + descender;
    mask.coverage.assign(size_t(mask.width) * mask.height, 0.0f);
    penX = 1;
    for (char ch : text) {
        if (FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER))
            continue;
        FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                int x = penX + g->bitmap_left + int(col);
                // The baseline lies at row `ascender`; bitmap_top counts upwards from it.
                int y = ascender - g->bitmap_top + int(row);
                if (x < 0 || y < 0 || x >= mask.width || y >= mask.height)
                    continue;
                float c = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col] / 255.0f;
                float& dst = mask.coverage[size_t(y) * mask.width + x];
                // Where neighbouring glyphs overlap, the maximum keeps coverage within 1, which a
                // sum could exceed.
                dst = std::max(dst, c);
            }
        penX += int(g->advance.x >> 6) + tracking;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Reached only once the font has loaded; the early returns leave `ok` as constructed.
    mask.ok = true;
    return mask;
}
