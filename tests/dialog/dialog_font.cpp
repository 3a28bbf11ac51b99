// Names the font the system draws dialog 101's "MS Sans Serif" 8 with, and its
// cell: the dialog's base units follow from it. The geometry test prints this
// when the system's dialog is not laid out as ours, so that a missing font
// package reads as such (Windows build only: the Linux layer's dialog font is
// its own).
#include <windows.h>

#include <cstdio>

int main() {
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontA(-MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL,
                             FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    HGDIOBJ previous = SelectObject(screen, font);
    char face[LF_FACESIZE] = {};
    TEXTMETRICA metrics = {};
    GetTextFaceA(screen, sizeof face, face);
    GetTextMetricsA(screen, &metrics);
    std::printf("\"MS Sans Serif\" 8 is drawn with \"%s\": average width %ld, height %ld\n", face,
                static_cast<long>(metrics.tmAveCharWidth), static_cast<long>(metrics.tmHeight));
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return 0;
}
