// The preview window tests' host window and picture comparison.
#include "tests/shell/preview_checks.h"

namespace {

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

} // namespace

HWND MakePreviewHost(int width, int height) {
    // A class name can be registered once per process, while the tests ask for many hosts.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = HostProc;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = "HalvaneTestHost";
        RegisterClassA(&windowClass);
        registered = true;
    }
    DWORD style = WS_POPUP | WS_VISIBLE;
    return CreateWindowExA(0, "HalvaneTestHost", "host", style, 10, 10, width, height, nullptr,
                           nullptr, nullptr, nullptr);
}

std::vector<BYTE> ProgramBitmapPixels(int bitmapId) {
    HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(bitmapId));
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 152;
    // A negative height asks for the rows top-down, so row y starts at y * 152 * 3.
    info.bmiHeader.biHeight = -112;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Bitmap rows are padded to four bytes; 152 * 3 = 456 already divides by four, so the rows
    // follow each other without gaps.
    std::vector<BYTE> pixels(152 * 3 * 112);
    HDC dc = GetDC(nullptr);
    int rows = bitmap ? GetDIBits(dc, bitmap, 0, 112, pixels.data(), &info, DIB_RGB_COLORS) : 0;
    ReleaseDC(nullptr, dc);
    if (bitmap)
        DeleteObject(bitmap);
    // A missing bitmap gives 0 rows, and that or a partial read becomes the empty vector callers
    // test for.
    if (rows != 112)
        pixels.clear();
    return pixels;
}

int PictureMismatches(HWND window, const std::vector<BYTE>& picture, int scale) {
    HDC dc = GetDC(window);
    int mismatches = 0;
    for (int y = 0; y < 112; y += 7) {
        for (int x = 0; x < 152; x += 5) {
            // The picture must hold all 112 rows; an empty one must be turned away before this
            // call.
            const BYTE* p = &picture[(y * 152 + x) * 3];
            COLORREF want = RGB(p[2], p[1], p[0]);
            // At scale 3, picture pixel 5 covers window pixels 15 to 17, and 5 * 3 + 3 / 2 = 16 is
            // the middle one.
            COLORREF got = GetPixel(dc, x * scale + scale / 2, y * scale + scale / 2);
            if (got != want)
                ++mismatches;
        }
    }
    ReleaseDC(window, dc);
    return mismatches;
}
