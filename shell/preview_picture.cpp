// Painting the preview picture.
#include "shell/preview_picture.h"

#include "shell/saver.h"

#include <vector>

// The bitmap is loaded, read out as 24-bit rows and stretched to the client area on each call;
// nothing is kept between paints.
void PaintPreviewPicture(RSaver& saver, HWND window, HDC paintContext, int bitmapId) {
    RECT client = {};
    GetClientRect(window, &client);
    saver.previewBitmap = LoadBitmapA(saver.instance, MAKEINTRESOURCEA(bitmapId));

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kPreviewBitmapWidth;
    info.bmiHeader.biHeight = kPreviewBitmapHeight; // rows bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    const int rowBytes = kPreviewBitmapWidth * 3; // 456, already a multiple of 4
    // The buffer holds 456 * 112 = 51072 bytes. Another picture width may need row padding, which
    // this size does not include.
    std::vector<BYTE> pixels(static_cast<size_t>(rowBytes) * kPreviewBitmapHeight);

    // Converts the bitmap to the 24-bit layout described above. If loading failed, the null handle
    // yields 0 rows and the drawing is skipped.
    int rows = GetDIBits(paintContext, saver.previewBitmap, 0, kPreviewBitmapHeight, pixels.data(),
                         &info, DIB_RGB_COLORS);
    if (rows == kPreviewBitmapHeight) {
        StretchDIBits(paintContext, 0, 0, client.right - client.left, client.bottom - client.top, 0,
                      0, kPreviewBitmapWidth, kPreviewBitmapHeight, pixels.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    if (saver.previewBitmap)
        DeleteObject(saver.previewBitmap);
    // The member outlives this call, so it must not keep a deleted handle.
    saver.previewBitmap = nullptr;
}
