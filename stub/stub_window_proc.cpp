// RSaver::WindowProc of the screensaver file: only the preview and test
// windows exist here, so only painting, closing and swallowing remain; the
// cursor is left to default processing and no input ends anything.
#include "shell/saver.h"

#include "shell/preview_picture.h"
#include "stub/stub_title.h"

#include <vector>

namespace {

// Bitmap 246 stretched over the whole client area; a picture whose rows
// cannot all be read is not drawn.
void PaintStubPreview(RSaver& saver, HWND window, HDC paintContext) {
    RECT client = {};
    GetClientRect(window, &client);
    saver.previewBitmap = LoadBitmapA(saver.instance, MAKEINTRESOURCEA(kStubPreviewBitmapId));

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kPreviewBitmapWidth;
    info.bmiHeader.biHeight = kPreviewBitmapHeight; // rows bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<BYTE> pixels(static_cast<size_t>(kPreviewBitmapWidth) * 3 * kPreviewBitmapHeight);
    int rows = GetDIBits(paintContext, saver.previewBitmap, 0, kPreviewBitmapHeight, pixels.data(),
                         &info, DIB_RGB_COLORS);
    if (rows == kPreviewBitmapHeight)
        StretchDIBits(paintContext, 0, 0, client.right - client.left, client.bottom - client.top, 0,
                      0, kPreviewBitmapWidth, kPreviewBitmapHeight, pixels.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    if (saver.previewBitmap)
        DeleteObject(saver.previewBitmap);
    saver.previewBitmap = nullptr;
}

} // namespace

LRESULT RSaver::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (!initFailed && !rendering && mode != RunMode::Saver && mode != RunMode::Test)
            PaintStubPreview(*this, window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
