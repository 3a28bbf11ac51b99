// Paint cycles and picture drawing: BeginPaint, EndPaint, InvalidateRect,
// StretchDIBits, GetStockObject.
#include "platform/win32/gdi_objects.h"
#include "platform/win32/window_system.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <set>

using namespace win32;

namespace {

// Holds the contexts from both BeginPaint and GetDC until EndPaint or ReleaseDC takes them out and
// frees them.
std::set<DeviceContext*> liveContexts;
// Just its address matters, as the handle of the black brush.
char blackBrushToken;

} // namespace

namespace win32 {

// Compares the address without reading through it, so a handle that was already released gives
// null.
DeviceContext* FindDeviceContext(HDC dc) {
    auto* candidate = reinterpret_cast<DeviceContext*>(dc);
    return liveContexts.count(candidate) ? candidate : nullptr;
}

} // namespace win32

// Reports the whole window as the area to paint, because InvalidateRect keeps no rectangle. A
// successful call needs a matching EndPaint, which frees the context.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    WindowRecord* record = FindRecord(window);
    if (!record || !paint)
        return nullptr;
    auto* context = new DeviceContext;
    context->window = window;
    liveContexts.insert(context);
    *paint = {};
    paint->hdc = reinterpret_cast<HDC>(context);
    paint->rcPaint = {0, 0, record->width, record->height};
    // Cleared at the start of painting, so an InvalidateRect made before EndPaint still asks for
    // another paint.
    record->needsPaint = false;
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint)
        return FALSE;
    DeviceContext* context = FindDeviceContext(paint->hdc);
    if (!context)
        return FALSE;
    liveContexts.erase(context);
    delete context;
    // Drawing requests wait in Xlib's output buffer; the flush sends the finished picture without
    // waiting for a later call.
    if (Display* display = XDisplayIfOpen())
        XFlush(display);
    return TRUE;
}

// Gives a context outside a paint cycle and leaves needsPaint alone. ReleaseDC must free it.
HDC GetDC(HWND window) {
    if (!FindRecord(window))
        return nullptr;
    auto* context = new DeviceContext;
    context->window = window;
    liveContexts.insert(context);
    return reinterpret_cast<HDC>(context);
}

int ReleaseDC(HWND, HDC dc) {
    DeviceContext* context = FindDeviceContext(dc);
    if (!context)
        return 0;
    liveContexts.erase(context);
    delete context;
    return 1;
}

// Reads one pixel back from the X server and converts it from the window's visual to a COLORREF.
// Failures give CLR_INVALID.
COLORREF GetPixel(HDC dc, int x, int y) {
    DeviceContext* context = FindDeviceContext(dc);
    Display* display = XDisplayIfOpen();
    if (!context || !display)
        return CLR_INVALID;
    XWindowAttributes attributes = {};
    XErrorTrap trap(display);
    Window window = XWindowOf(context->window);
    // The position is checked against the size the server reports, since XGetImage raises an error
    // for an area outside the window.
    if (!XGetWindowAttributes(display, window, &attributes) || x < 0 || y < 0 ||
        x >= attributes.width || y >= attributes.height)
        return CLR_INVALID;
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (trap.Finish() || !image)
        return CLR_INVALID;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    const Visual* visual = attributes.visual;
    // Moves one channel down to bit 0 and scales it to 0..255. With mask 0xF800 the shift is 11
    // and the largest value 31, so 31 gives 255 and 16 gives 131.
    auto take = [pixel](unsigned long mask) {
        if (!mask)
            return 0u;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        unsigned long top = mask >> shift;
        return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / top);
    };
    return take(visual->red_mask) | (take(visual->green_mask) << 8) |
           (take(visual->blue_mask) << 16);
}

// The rectangle and the erase flag are ignored: the whole window is marked for painting.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    WindowRecord* record = FindRecord(window);
    if (!record)
        return FALSE;
    record->needsPaint = true;
    return TRUE;
}

// Scales by picking the nearest lower source pixel for each visible target pixel, builds the
// result in an XImage and sends it in one piece. Returns srcHeight on success, even if the target
// was clipped, and 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    DeviceContext* context = FindDeviceContext(dc);
    Display* display = XDisplayIfOpen();
    if (!context || !display || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY)
        return 0;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biCompression != BI_RGB || (header.biBitCount != 24 && header.biBitCount != 32) ||
        header.biWidth <= 0 || header.biHeight == 0 || destWidth == 0 || destHeight == 0 ||
        srcWidth <= 0 || srcHeight <= 0)
        return 0;
    int pictureRows = std::abs(header.biHeight);
    if (xSrc < 0 || ySrc < 0 || xSrc + srcWidth > header.biWidth || ySrc + srcHeight > pictureRows)
        return 0;
    bool bottomUp = header.biHeight > 0;
    int bytesPerPixel = header.biBitCount / 8;
    size_t stride = ((static_cast<size_t>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    // A negative size mirrors the picture and extends to the left or upwards: xDest 100 with
    // destWidth -40 becomes a mirrored rectangle at 60, 40 wide.
    bool mirrorX = destWidth < 0, mirrorY = destHeight < 0;
    if (mirrorX) {
        xDest += destWidth;
        destWidth = -destWidth;
    }
    if (mirrorY) {
        yDest += destHeight;
        destHeight = -destHeight;
    }

    Window window = XWindowOf(context->window);
    XWindowAttributes attributes = {};
    XErrorTrap trap(display);
    if (!XGetWindowAttributes(display, window, &attributes))
        return 0;
    // Only the part inside the window is drawn.
    int left = xDest < 0 ? 0 : xDest, top = yDest < 0 ? 0 : yDest;
    int right = xDest + destWidth < attributes.width ? xDest + destWidth : attributes.width;
    int bottom = yDest + destHeight < attributes.height ? yDest + destHeight : attributes.height;
    // A target wholly outside the window is a success with nothing to draw.
    if (right <= left || bottom <= top)
        return srcHeight;

    int width = right - left, height = bottom - top;
    // Created without data and with a row length of 0, so that Xlib works out bytes_per_line,
    // which the allocation below needs.
    XImage* image = XCreateImage(
        display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0, nullptr,
        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image)
        return 0;
    // Must come from malloc, because XDestroyImage releases the pixel data with free.
    image->data =
        static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
    if (!image->data) {
        XDestroyImage(image);
        return 0;
    }
    const Visual* visual = attributes.visual;
    // The reverse of the conversion in GetPixel: scales 0..255 to the channel's range, with 127
    // added to round to nearest. With mask 0xF800, 128 becomes 16, which is shifted to 0x8000.
    auto place = [](unsigned long mask, unsigned value) {
        if (!mask)
            return 0ul;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        unsigned long top = mask >> shift;
        return ((static_cast<unsigned long>(value) * top + 127) / 255) << shift;
    };
    const auto* source = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; ++y) {
        // Measured from the unclipped top, so clipping does not change the scale: with yDest -10,
        // the first visible row is target row 10.
        int dy = top + y - yDest;
        if (mirrorY)
            dy = destHeight - 1 - dy;
        // Row of the source rectangle, counted from its top.
        int fromTop = static_cast<int>(static_cast<long long>(dy) * srcHeight / destHeight);
        // For bottom-up pictures ySrc counts from the bottom row, which is first in memory. With
        // ySrc 0 and srcHeight 10, the top of the source rectangle is memory row 9.
        int memoryRow = bottomUp ? ySrc + srcHeight - 1 - fromTop : ySrc + fromTop;
        const uint8_t* row = source + stride * memoryRow;
        for (int x = 0; x < width; ++x) {
            int dx = left + x - xDest;
            if (mirrorX)
                dx = destWidth - 1 - dx;
            // Multiplies before dividing to keep precision, in 64 bits so that large sizes do not
            // overflow. Scaling 100 columns to 200 maps dx 150 to column 75.
            int sx = xSrc + static_cast<int>(static_cast<long long>(dx) * srcWidth / destWidth);
            const uint8_t* p = row + sx * bytesPerPixel;
            unsigned long pixel = place(visual->red_mask, p[2]) | place(visual->green_mask, p[1]) |
                                  place(visual->blue_mask, p[0]);
            XPutPixel(image, x, y, pixel);
        }
    }
    GC gc = XCreateGC(display, window, 0, nullptr);
    XPutImage(display, window, gc, image, 0, 0, left, top, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XFreeGC(display, gc);
    XDestroyImage(image);
    // Checked after the image is sent, so an error from the drawing itself also makes the call
    // return 0.
    if (trap.Finish())
        return 0;
    return srcHeight;
}

// Only the black brush exists; other stock objects give null. DeleteObject compares against this
// same handle.
HGDIOBJ GetStockObject(int object) {
    return object == BLACK_BRUSH ? static_cast<HGDIOBJ>(&blackBrushToken) : nullptr;
}
