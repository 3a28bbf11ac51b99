// MessageBoxA: a small modal X11 window with an icon, the wrapped text and
// the buttons of the type, drawn with Xft.
//
// Keyboard as the system's box: Tab and the arrow keys move between buttons,
// Enter and Space press the focused one (the default button first), Y and N
// answer a Yes/No box, Escape and the close box answer Cancel, or OK for a box
// with only OK, and do nothing for a Yes/No box. Mouse: press and release on
// a button. While the box is up, events of the program's other windows are
// queued for its message loop, not lost.
#include "platform/win32/layer_report.h"
#include "platform/win32/message_box_layout.h"
#include "platform/win32/text_1251.h"
#include "platform/win32/window_system.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace win32;

namespace {

// What the drawing functions share. It owns nothing: MessageBoxA creates the parts and frees them
// after its loop.
struct BoxPainter {
    Display* display;
    Window window;
    XftFont* font;
    XftDraw* draw;
    XftColor text, white;
    GC gc;
};

// X colours have 16 bits per channel. Multiplying by 257 repeats the byte, so 0xF0 becomes 0xF0F0
// and 0xFF the full 0xFFFF.
unsigned long Rgb(Display* display, unsigned rgb) {
    XColor colour = {};
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
    return colour.pixel;
}

// Centres by the font's ascent and descent instead of the glyphs' own height, so labels with and
// without descenders share a baseline. With h = 26, ascent 12 and descent 4 the baseline is y +
// 17, leaving 5 pixels above and below.
void DrawCentred(BoxPainter& p, XftColor* colour, const std::string& text, int x, int y, int w,
                 int h) {
    XGlyphInfo extents = {};
    XftTextExtentsUtf8(p.display, p.font, reinterpret_cast<const FcChar8*>(text.data()),
                       static_cast<int>(text.size()), &extents);
    int baseline = y + (h + p.font->ascent - p.font->descent) / 2;
    XftDrawStringUtf8(p.draw, colour, p.font, x + (w - extents.xOff) / 2, baseline,
                      reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()));
}

// Redraws the whole box from the background up, so later steps must stay later: text and buttons
// would vanish under the fills. focused and pressed are button indices; a pressed of -1 matches no
// button.
void Paint(BoxPainter& p, const BoxLayout& layout, int focused, int pressed) {
    Display* d = p.display;
    XSetForeground(d, p.gc, Rgb(d, 0xF0F0F0));
    XFillRectangle(d, p.window, p.gc, 0, 0, static_cast<unsigned>(layout.width),
                   static_cast<unsigned>(layout.height));
    // The white part ends one margin above the buttons, which leaves a grey strip for them.
    XSetForeground(d, p.gc, Rgb(d, 0xFFFFFF));
    XFillRectangle(d, p.window, p.gc, 0, 0, static_cast<unsigned>(layout.width),
                   static_cast<unsigned>(layout.buttonTop - kBoxMargin));
    // Both tables are indexed by the value of BoxIcon, with entry 0 a filler for Plain. A new or
    // reordered icon has to change the enum and both tables together.
    if (layout.icon != BoxIcon::Plain) {
        static const unsigned colours[] = {0, 0xC42B1C, 0x1F6FBF, 0xE8A200, 0x1F6FBF};
        static const char* glyphs[] = {"", "\xC3\x97", "?", "!", "i"};
        int icon = static_cast<int>(layout.icon);
        XSetForeground(d, p.gc, Rgb(d, colours[icon]));
        // X counts angles in 64ths of a degree, so this is a full circle.
        XFillArc(d, p.window, p.gc, kBoxMargin, kBoxMargin, kBoxIconSize, kBoxIconSize, 0,
                 360 * 64);
        DrawCentred(p, &p.white, glyphs[icon], kBoxMargin, kBoxMargin, kBoxIconSize, kBoxIconSize);
    }
    // Must equal the line height MessageBoxA passes to LayoutBox, or the lines drift from the
    // space reserved for them.
    int lineHeight = p.font->ascent + p.font->descent + 2;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const std::string& line = layout.lines[i];
        XftDrawStringUtf8(p.draw, &p.text, p.font, layout.textLeft,
                          layout.textTop + p.font->ascent + static_cast<int>(i) * lineHeight,
                          reinterpret_cast<const FcChar8*>(line.data()),
                          static_cast<int>(line.size()));
    }
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const BoxButton& b = layout.buttons[i];
        bool isFocused = static_cast<int>(i) == focused;
        XSetForeground(d, p.gc, Rgb(d, static_cast<int>(i) == pressed ? 0xCCE4F7 : 0xE1E1E1));
        XFillRectangle(d, p.window, p.gc, b.x, b.y, kBoxButtonWidth, kBoxButtonHeight);
        XSetForeground(d, p.gc, Rgb(d, isFocused ? 0x0078D7 : 0xADADAD));
        XSetLineAttributes(d, p.gc, isFocused ? 2 : 1, LineSolid, CapButt, JoinMiter);
        // XDrawRectangle covers one pixel more than the size given, hence the -1 to stay on the
        // filled area.
        XDrawRectangle(d, p.window, p.gc, b.x, b.y, kBoxButtonWidth - 1, kBoxButtonHeight - 1);
        DrawCentred(p, &p.text, b.label, b.x, b.y, kBoxButtonWidth, kBoxButtonHeight);
    }
    XFlush(d);
}

// Index of the button under the point, or -1. The right and bottom edges are exclusive: a button
// at x = 100 covers 100 to 179.
int ButtonAt(const BoxLayout& layout, int x, int y) {
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const BoxButton& b = layout.buttons[i];
        if (x >= b.x && x < b.x + kBoxButtonWidth && y >= b.y && y < b.y + kBoxButtonHeight)
            return static_cast<int>(i);
    }
    return -1;
}

// Stands in for the window when none can be shown: prints the text and answers with the default
// button, so the caller gets a valid result without waiting. The null measure makes LayoutBox stop
// after the buttons, which needs no font.
int AnswerToStderr(const char* text, const char* caption, UINT type) {
    BoxLayout layout = LayoutBox(type, Utf8From1251(text), nullptr);
    std::fprintf(stderr, "%s: %s\n", Utf8From1251(caption).c_str(), Utf8From1251(text).c_str());
    int answer = layout.buttons[layout.defaultButton].result;
    std::fprintf(stderr, "(no display: answered %s)\n",
                 layout.buttons[layout.defaultButton].label.c_str());
    return answer;
}

} // namespace

// Creates the window, then runs its own event loop until a button, key or close request gives an
// answer, and frees everything before returning it. The caller is blocked throughout.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!caption)
        caption = "Error";
    Display* display = XDisplay();
    if (!display)
        return AnswerToStderr(text, caption, type);
    int screen = DefaultScreen(display);
    XftFont* font = XftFontOpenName(display, screen, "DejaVu Sans:size=10");
    if (!font) {
        LayerReport("MessageBoxA", "no font for the box");
        return AnswerToStderr(text, caption, type);
    }
    std::string utf8 = Utf8From1251(text);
    // The function given here measures with the font that Paint draws with, so wrapping and
    // drawing agree. It captures local variables by reference and is used only during this call.
    BoxLayout layout = LayoutBox(
        type, utf8,
        [&](const std::string& s) {
            XGlyphInfo extents = {};
            XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8*>(s.data()),
                               static_cast<int>(s.size()), &extents);
            return static_cast<int>(extents.xOff);
        },
        font->ascent + font->descent + 2);

    XSetWindowAttributes attributes = {};
    attributes.background_pixel = Rgb(display, 0xF0F0F0);
    // StructureNotifyMask brings the MapNotify on which the box takes the focus.
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | StructureNotifyMask;
    int x = (DisplayWidth(display, screen) - layout.width) / 2;
    int y = (DisplayHeight(display, screen) - layout.height) / 2;
    Window box = XCreateWindow(display, DefaultRootWindow(display), x, y,
                               static_cast<unsigned>(layout.width),
                               static_cast<unsigned>(layout.height), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    // The title is set twice: as UTF-8 for window managers that read _NET_WM_NAME, and below as
    // the caption's unconverted bytes in the older name property.
    std::string title = Utf8From1251(caption);
    XChangeProperty(display, box, XAtom("_NET_WM_NAME"), XAtom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XStoreName(display, box, caption);
    XClassHint hint = {const_cast<char*>("halvane"), const_cast<char*>("MessageBox")};
    XSetClassHint(display, box, &hint);
    Atom dialogType = XAtom("_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(display, box, XAtom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialogType), 1);
    // Equal minimum and maximum ask the window manager for a fixed size; the layout is never
    // computed again.
    XSizeHints sizeHints = {};
    sizeHints.flags = PPosition | PMinSize | PMaxSize;
    sizeHints.x = x;
    sizeHints.y = y;
    sizeHints.min_width = sizeHints.max_width = layout.width;
    sizeHints.min_height = sizeHints.max_height = layout.height;
    XSetWMNormalHints(display, box, &sizeHints);
    // Without this protocol, closing the box would make the window manager cut the program's X
    // connection instead of sending a ClientMessage.
    Atom protocols[] = {XAtom("WM_DELETE_WINDOW")};
    XSetWMProtocols(display, box, protocols, 1);
    // Ties the box to its owner for the window manager, if the owner still exists.
    if (owner && IsWindow(owner))
        XSetTransientForHint(display, box, XWindowOf(owner));
    XMapRaised(display, box);

    // The Xft parts start empty and are filled in below, before the first Paint.
    BoxPainter painter = {display, box, font, nullptr, {}, {}, XCreateGC(display, box, 0, nullptr)};
    Visual* visual = DefaultVisual(display, screen);
    Colormap colormap = DefaultColormap(display, screen);
    painter.draw = XftDrawCreate(display, box, visual, colormap);
    XftColorAllocName(display, visual, colormap, "#000000", &painter.text);
    XftColorAllocName(display, visual, colormap, "#FFFFFF", &painter.white);

    int focused = layout.defaultButton;
    int pressed = -1;
    int answer = 0;
    // The button results are all nonzero, so 0 can mean that the box stays open.
    while (!answer) {
        XEvent event;
        XNextEvent(display, &event);
        // Not everything is put off: HandleXEvent sends focus and size messages directly, so the
        // other windows' procedures can run while the box is up.
        if (event.xany.window != box) {
            HandleXEvent(event); // the program's other windows: queued for later
            continue;
        }
        switch (event.type) {
        // count tells how many more exposures follow; painting at the last one is enough, since
        // Paint redraws everything.
        case Expose:
            if (event.xexpose.count == 0)
                Paint(painter, layout, focused, pressed);
            break;
        // X refuses the focus to a window that is not viewable, so this waits for the map event.
        // The window may be unmapped again in between, and the resulting X error would by default
        // end the program, hence the trap.
        case MapNotify: {
            XErrorTrap trap(display);
            XSetInputFocus(display, box, RevertToParent, CurrentTime);
            trap.Finish();
            break;
        }
        // Index 0 ignores Shift, so y and Y both arrive as XK_y. For the same reason Shift+Tab can
        // arrive as plain XK_Tab, and the Shift state is tested separately.
        case KeyPress: {
            KeySym symbol = XLookupKeysym(&event.xkey, 0);
            BoxKey key = BoxKey::Other;
            bool shift = event.xkey.state & ShiftMask;
            if (symbol == XK_Tab || symbol == XK_ISO_Left_Tab)
                key = shift || symbol == XK_ISO_Left_Tab ? BoxKey::Previous : BoxKey::Next;
            else if (symbol == XK_Right || symbol == XK_Down)
                key = BoxKey::Next;
            else if (symbol == XK_Left || symbol == XK_Up)
                key = BoxKey::Previous;
            else if (symbol == XK_Return || symbol == XK_KP_Enter || symbol == XK_space)
                key = BoxKey::Press;
            else if (symbol == XK_Escape)
                key = BoxKey::Escape;
            else if (symbol == XK_y)
                key = BoxKey::LetterY;
            else if (symbol == XK_n)
                key = BoxKey::LetterN;
            // May move focused through the pointer, so the box is repainted; a nonzero result ends
            // the loop.
            answer = ApplyBoxKey(layout, key, &focused);
            Paint(painter, layout, focused, pressed);
            break;
        }
        case ButtonPress:
            if (event.xbutton.button == Button1) {
                // A press beside the buttons gives -1 and leaves the focus where it was.
                pressed = ButtonAt(layout, event.xbutton.x, event.xbutton.y);
                if (pressed >= 0)
                    focused = pressed;
                Paint(painter, layout, focused, pressed);
            }
            break;
        // Only a release on the button that was pressed answers; dragging off it cancels. The test
        // for released >= 0 matters because a press and release both outside would compare equal
        // at -1.
        case ButtonRelease:
            if (event.xbutton.button == Button1) {
                int released = ButtonAt(layout, event.xbutton.x, event.xbutton.y);
                if (released >= 0 && released == pressed)
                    answer = layout.buttons[released].result;
                pressed = -1;
                Paint(painter, layout, focused, pressed);
            }
            break;
        // Closing acts as Escape. For a Yes/No box that gives 0, and the box stays.
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == XAtom("WM_DELETE_WINDOW"))
                answer = ApplyBoxKey(layout, BoxKey::Escape, &focused);
            break;
        default:
            break;
        }
    }
    // The colours and the Xft drawing go before the window they belong to. The display is shared
    // with the program's other windows and stays open.
    XftColorFree(display, visual, colormap, &painter.text);
    XftColorFree(display, visual, colormap, &painter.white);
    XftDrawDestroy(painter.draw);
    XFreeGC(display, painter.gc);
    XftFontClose(display, font);
    XDestroyWindow(display, box);
    // Without the flush the destroy request could wait in Xlib's buffer and leave the box on
    // screen after the return.
    XFlush(display);
    return answer;
}
