// Drawing of the dialogs and their controls in the classic three-dimensional
// look: raised push buttons (the default one with a dark outline), sunken
// checkbox squares, etched group frames, and text through Xft. Disabled
// controls draw their text and marks grey.
#include "platform/win32/dialog_state.h"
#include "platform/win32/gdi_objects.h"
#include "platform/win32/window_system.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace win32 {

namespace {

// The system's standard colours (0xRRGGBB).
const unsigned kFace = 0xF0F0F0;
const unsigned kHighlight = 0xFFFFFF;
const unsigned kLight = 0xE3E3E3;
const unsigned kShadow = 0xA0A0A0;
const unsigned kDarkShadow = 0x696969;
const unsigned kWindow = 0xFFFFFF;
const unsigned kText = 0x000000;
// Used only for the caption of a disabled group box; disabled push buttons and checkboxes draw
// their text with kHighlight and kShadow instead.
const unsigned kGreyText = 0x6D6D6D;

// The checkbox square's side in pixels.
const int kCheckSize = 13;

// Turns 0xRRGGBB into the pixel value that core X drawing needs. XAllocColor may be a round trip
// to the server, so each colour is asked for once and then served from the map, which is keyed by
// colour alone.
unsigned long Pixel(Display* display, unsigned rgb) {
    static std::map<unsigned, unsigned long> cache;
    auto found = cache.find(rgb);
    if (found != cache.end())
        return found->second;
    XColor colour = {};
    // X channels are 16 bits wide. Multiplying by 257 repeats the byte in both halves, so 0xA0
    // becomes 0xA0A0 and 0xFF reaches the full 0xFFFF, which a shift by eight would miss.
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
    cache[rgb] = colour.pixel;
    return colour.pixel;
}

// Draws on one window by two routes: core X calls through its own GC, and text through the Xft
// draw. Both must refer to the same window, and later calls paint over earlier ones. The GC
// belongs to the painter, while draw and font are borrowed. Pass it by reference, since a copy
// would free the same GC again.
class Painter {
public:
    Painter(Display* display, Window window, XftDraw* draw, XftFont* font)
        : display(display), window(window), draw(draw), font(font) {
        gc = XCreateGC(display, window, 0, nullptr);
    }
    ~Painter() { XFreeGC(display, gc); }

    // Empty or negative sizes draw nothing. Callers rely on this when a subtraction leaves no
    // room, and it keeps a negative size from turning into a huge unsigned one.
    void Fill(int x, int y, int w, int h, unsigned rgb) {
        if (w <= 0 || h <= 0)
            return;
        XSetForeground(display, gc, Pixel(display, rgb));
        XFillRectangle(display, window, gc, x, y, static_cast<unsigned>(w),
                       static_cast<unsigned>(h));
    }

    // A one-pixel frame: top and left in one colour, bottom and right in another.
    void Frame(int x, int y, int w, int h, unsigned topLeft, unsigned bottomRight) {
        // The top and left runs stop one pixel short, so the top right and bottom left corners
        // take the bottomRight colour.
        Fill(x, y, w - 1, 1, topLeft);
        Fill(x, y, 1, h - 1, topLeft);
        Fill(x, y + h - 1, w, 1, bottomRight);
        Fill(x + w - 1, y, 1, h, bottomRight);
    }

    // The dotted focus rectangle.
    void FocusFrame(int x, int y, int w, int h) {
        XSetForeground(display, gc, Pixel(display, kText));
        for (int i = 0; i < w; i += 2) {
            XDrawPoint(display, window, gc, x + i, y);
            XDrawPoint(display, window, gc, x + i, y + h - 1);
        }
        for (int i = 0; i < h; i += 2) {
            XDrawPoint(display, window, gc, x, y + i);
            XDrawPoint(display, window, gc, x + w - 1, y + i);
        }
    }

    // Returns the advance, not the inked width, so spaces at the end of the text count too.
    int TextWidth(const std::string& text) {
        XGlyphInfo extents = {};
        XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8*>(text.data()),
                           static_cast<int>(text.size()), &extents);
        return extents.xOff;
    }

    int TextHeight() const { return font->ascent + font->descent; }

    // Text with its cell's top at y.
    void Text(const std::string& text, int x, int y, unsigned rgb) {
        XRenderColor render = {};
        render.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
        render.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
        render.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
        render.alpha = 0xFFFF;
        XftColor colour;
        Visual* visual = DefaultVisual(display, DefaultScreen(display));
        Colormap colormap = DefaultColormap(display, DefaultScreen(display));
        XftColorAllocValue(display, visual, colormap, &render, &colour);
        // Xft places text by its baseline, so the ascent is added to turn the cell's top into one.
        XftDrawStringUtf8(draw, &colour, font, x, y + font->ascent,
                          reinterpret_cast<const FcChar8*>(text.data()),
                          static_cast<int>(text.size()));
        XftColorFree(display, visual, colormap, &colour);
    }

    // Reads three bytes a pixel with no padding between rows, and packs them into 32-bit values
    // with the first byte lowest: bytes 0x10, 0x20, 0x30 become 0x302010.
    void Picture(const Bitmap& bitmap, int x, int y) {
        std::vector<uint32_t> pixels(static_cast<size_t>(bitmap.width) * bitmap.height);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint8_t* p = &bitmap.pixels[i * 3];
            pixels[i] = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        }
        int screen = DefaultScreen(display);
        // A row length of 0 lets Xlib work it out from the width and the 32-bit padding, which
        // matches the vector's rows of one uint32_t a pixel.
        XImage* image = XCreateImage(
            display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, 0,
            reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(bitmap.width),
            static_cast<unsigned>(bitmap.height), 32, 0);
        if (!image)
            return;
        XPutImage(display, window, gc, image, 0, 0, x, y, static_cast<unsigned>(bitmap.width),
                  static_cast<unsigned>(bitmap.height));
        image->data = nullptr; // the vector owns the pixels
        // XDestroyImage also frees a data pointer that is still set, so it has to be cleared first
        // or the vector's storage would be freed twice.
        XDestroyImage(image);
    }

    Display* display;
    Window window;
    XftDraw* draw;
    XftFont* font;
    GC gc;
};

void PaintPushButton(Painter& p, ControlRecord& c, int w, int h) {
    DialogRecord* dialog = FindDialog(c.dialog);
    bool focused = dialog && dialog->focus == c.window;
    // The focused push button is the one Enter presses; with the focus on no
    // push button the template's default is.
    bool isDefault = focused;
    // If a checkbox has the focus, the button whose id is defaultId gets the outline; if another
    // push button has it, this one loses the outline even when it is the template's default.
    if (dialog && !focused) {
        ControlRecord* focus = FindControl(dialog->focus);
        bool focusOnPush = focus && focus->kind == ControlKind::PushButton;
        isDefault = !focusOnPush && c.id == dialog->defaultId;
    }
    p.Fill(0, 0, w, h, kFace);
    int x = 0, y = 0, cw = w, ch = h;
    // The outline takes one pixel on each side and the bevel moves inside it: a 75 by 23 button
    // leaves 73 by 21, starting at 1, 1.
    if (isDefault) {
        p.Frame(0, 0, w, h, kText, kText);
        x = y = 1;
        cw -= 2;
        ch -= 2;
    }
    if (c.pressed) {
        p.Frame(x, y, cw, ch, kShadow, kShadow);
    } else {
        p.Frame(x, y, cw, ch, kHighlight, kDarkShadow);
        p.Frame(x + 1, y + 1, cw - 2, ch - 2, kLight, kShadow);
    }
    // A pressed button moves its text one pixel right and down. Centring uses the full w and h, so
    // gaining or losing the default outline does not move the text.
    int shift = c.pressed ? 1 : 0;
    int tw = p.TextWidth(c.text);
    int tx = (w - tw) / 2 + shift;
    int ty = (h - p.TextHeight()) / 2 + shift;
    if (ControlEnabled(c)) {
        p.Text(c.text, tx, ty, kText);
    } else {
        // The highlight copy goes first, one pixel down and right, so that the grey text lies over
        // it and looks engraved.
        p.Text(c.text, tx + 1, ty + 1, kHighlight);
        p.Text(c.text, tx, ty, kShadow);
    }
    if (focused)
        p.FocusFrame(x + 3, y + 3, cw - 6, ch - 6);
}

void PaintCheckBox(Painter& p, ControlRecord& c, int w, int h) {
    DialogRecord* dialog = FindDialog(c.dialog);
    bool enabled = ControlEnabled(c);
    p.Fill(0, 0, w, h, kFace);
    int by = (h - kCheckSize) / 2;
    // The reverse of a raised button: dark edges at the top and left, light ones at the bottom and
    // right. The two frames leave a 9 by 9 field inside the 13 pixel square.
    p.Frame(0, by, kCheckSize, kCheckSize, kShadow, kHighlight);
    p.Frame(1, by + 1, kCheckSize - 2, kCheckSize - 2, kDarkShadow, kLight);
    // The field turns to the face colour while the box is held down, as well as when it is
    // disabled.
    p.Fill(2, by + 2, kCheckSize - 4, kCheckSize - 4, enabled && !c.pressed ? kWindow : kFace);
    if (c.checked) {
        // The tick: seven columns, three pixels tall, falling then rising.
        unsigned mark = enabled ? kText : kShadow;
        // Offsets of each column's top, growing downwards. With by at 0 the tick starts at row 5,
        // reaches its lowest top at row 7 in the third column, and ends at row 3.
        static const int rise[7] = {2, 3, 4, 3, 2, 1, 0};
        for (int i = 0; i < 7; ++i)
            p.Fill(3 + i, by + 3 + rise[i], 1, 3, mark);
    }
    int tx = kCheckSize + 4;
    int ty = (h - p.TextHeight()) / 2;
    if (enabled) {
        p.Text(c.text, tx, ty, kText);
    } else {
        p.Text(c.text, tx + 1, ty + 1, kHighlight);
        p.Text(c.text, tx, ty, kShadow);
    }
    if (dialog && dialog->focus == c.window) {
        int tw = p.TextWidth(c.text);
        // The frame hugs the text but stops at the control's edge. With w at 100, tx is 17, so the
        // width is at most 84 and the last column is 99.
        p.FocusFrame(tx - 1, ty - 1, std::min(tw + 3, w - tx + 1), p.TextHeight() + 2);
    }
}

void PaintGroupBox(Painter& p, ControlRecord& c, int w, int h) {
    p.Fill(0, 0, w, h, kFace);
    int top = p.TextHeight() / 2 - 1;
    // Etched frame: a shadow line with a highlight line inside and below it.
    p.Frame(0, top, w - 1, h - top - 1, kShadow, kShadow);
    p.Frame(1, top + 1, w - 1, h - top - 1, kHighlight, kHighlight);
    p.Fill(1, top + 1, w - 3, 1, kHighlight);
    p.Fill(1, top + 1, 1, h - top - 3, kHighlight);
    if (!c.text.empty()) {
        int tw = p.TextWidth(c.text);
        // Clears the frame behind the caption with a pixel to spare on each side, so it must come
        // after the frames and before the text.
        p.Fill(7, 0, tw + 2, p.TextHeight(), kFace);
        p.Text(c.text, 8, 0, ControlEnabled(c) ? kText : kGreyText);
    }
}

void PaintBitmapStatic(Painter& p, ControlRecord& c, int w, int h) {
    Bitmap* bitmap = FindBitmap(c.bitmap);
    if (!bitmap) {
        p.Fill(0, 0, w, h, kFace);
        return;
    }
    p.Picture(*bitmap, 0, 0);
    // These strips cover what the picture leaves bare. A 32 by 32 picture in a 40 by 36 control
    // leaves 8 columns and 4 rows; a larger picture gives negative sizes, which Fill ignores.
    p.Fill(bitmap->width, 0, w - bitmap->width, h, kFace);
    p.Fill(0, bitmap->height, w, h - bitmap->height, kFace);
}

} // namespace

// Reads the window's style at each call, so a change shows at the next paint. A control whose
// window has no record counts as disabled.
bool ControlEnabled(const ControlRecord& control) {
    WindowRecord* record = FindRecord(control.window);
    return record && !(record->style & WS_DISABLED);
}

// Paints the whole control from its current state. Nothing is drawn unless the display is open and
// both the window and its dialog still have records, as the size comes from one and the font from
// the other.
void PaintControl(ControlRecord& control) {
    Display* display = XDisplayIfOpen();
    WindowRecord* record = FindRecord(control.window);
    DialogRecord* dialog = FindDialog(control.dialog);
    if (!display || !record || !dialog)
        return;
    // Created at the first paint and kept in the control's record for later ones. It is tied to
    // this window's id and is not released here.
    if (!control.draw) {
        int screen = DefaultScreen(display);
        control.draw = XftDrawCreate(display, record->id, DefaultVisual(display, screen),
                                     DefaultColormap(display, screen));
    }
    Painter painter(display, record->id, control.draw, dialog->font);
    int w = record->width, h = record->height;
    switch (control.kind) {
    case ControlKind::PushButton:
        PaintPushButton(painter, control, w, h);
        break;
    case ControlKind::CheckBox:
        PaintCheckBox(painter, control, w, h);
        break;
    case ControlKind::GroupBox:
        PaintGroupBox(painter, control, w, h);
        break;
    case ControlKind::BitmapStatic:
        PaintBitmapStatic(painter, control, w, h);
        break;
    case ControlKind::Other:
        painter.Fill(0, 0, w, h, kFace);
        break;
    }
}

// Fills with a GC of its own, since a Painter would also want an Xft draw and a font that a plain
// background has no use for.
void PaintDialogBackground(DialogRecord& dialog) {
    Display* display = XDisplayIfOpen();
    WindowRecord* record = FindRecord(dialog.window);
    if (!display || !record)
        return;
    GC gc = XCreateGC(display, record->id, 0, nullptr);
    XSetForeground(display, gc, Pixel(display, kFace));
    XFillRectangle(display, record->id, gc, 0, 0, static_cast<unsigned>(record->width),
                   static_cast<unsigned>(record->height));
    XFreeGC(display, gc);
}

// Only marks the window as needing paint; nothing is drawn during the call, and marking it twice
// has no further effect.
void RepaintControl(ControlRecord& control) {
    if (WindowRecord* record = FindRecord(control.window))
        record->needsPaint = true;
}

XftFont* OpenDialogFont(Display* display, int pointSize) {
    // The template's font at 96 pixels an inch has a character cell about 1.2
    // times its em (13 pixels for 8 points). The stand-in face is opened at
    // the largest whole pixel size whose cell is no taller, so that the base
    // units, and with them every control's place, come out as the system's.
    if (pointSize <= 0)
        pointSize = 8;
    // Points become pixels at 96 an inch, then the cell height, rounded: 9 points give 12 pixels,
    // times 1.2 is 14.4, so the cell is 14.
    int cell = static_cast<int>(pointSize * 96.0 / 72.0 * 1.2 + 0.5);
    for (int pixels = cell; pixels >= 6; --pixels) {
        XftFont* font =
            XftFontOpen(display, DefaultScreen(display), XFT_FAMILY, XftTypeString,
                        kDialogFontFamily, XFT_PIXEL_SIZE, XftTypeDouble,
                        static_cast<double>(pixels), XFT_ANTIALIAS, XftTypeBool, True, nullptr);
        if (!font)
            return nullptr;
        // Six pixels is the floor, accepted even if its cell is too tall. The caller receives the
        // font open and has to close it; sizes that did not fit are closed before the next try.
        if (font->ascent + font->descent <= cell || pixels == 6)
            return font;
        XftFontClose(display, font);
    }
    // Reached only when the cell is under 6 pixels, as for sizes of 1 to 3 points, where the loop
    // never runs.
    return nullptr;
}

BaseUnits MeasureBaseUnits(Display* display, XftFont* font) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    XGlyphInfo extents = {};
    // 52 is the number of letters without the closing zero. The string is measured as a whole, and
    // its total advance, not an average, is handed on with the cell height.
    XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8*>(letters), 52, &extents);
    return BaseUnitsFromMetrics(extents.xOff, font->ascent + font->descent);
}

} // namespace win32
