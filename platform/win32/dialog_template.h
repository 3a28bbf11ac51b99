// Reading an extended dialog template (the RT_DIALOG resource layout of
// DLGTEMPLATEEX and its DLGITEMTEMPLATEEX items), and the conversion of its
// dialog units to pixels. Free of X, so tests can call it on bytes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

// A class, title or menu field: absent, an ordinal, or a text (UTF-8).
struct TemplateName {
    bool present = false;
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::string text;
};

// Predefined control classes by ordinal.
const WORD kButtonClass = 0x0080;
const WORD kStaticClass = 0x0082;

struct DialogItem {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units
    int id = 0;                         // the 32-bit identifier, as a signed number
    TemplateName windowClass;
    TemplateName title;
    std::vector<uint8_t> creationData;
};

struct DialogTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu;
    TemplateName windowClass;
    std::string title;
    WORD pointSize = 0; // only with DS_SETFONT
    WORD weight = 0;
    bool italic = false;
    BYTE charset = 0;
    std::string typeface;
    std::vector<DialogItem> items;
};

// Parses an extended template. False, with the reason in *error, when the
// bytes are not one or end early.
bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* out, std::string* error);

// Dialog base units: the font's average character width (of the 52 Latin
// letters, rounded) and its height, as the system derives them.
struct BaseUnits {
    int x = 0;
    int y = 0;
};

// The base units from the total advance of "A".."Z" "a".."z" and the font's
// cell height (ascent + descent), in pixels.
BaseUnits BaseUnitsFromMetrics(int advanceOf52Letters, int cellHeight);

// Dialog units to pixels: x * base.x / 4 and y * base.y / 8, rounded as the
// system's MulDiv rounds.
RECT DialogUnitsToPixels(const BaseUnits& base, int x, int y, int cx, int cy);

} // namespace win32
