// Win32 painting of the Linux layer: paint cycles, device-independent
// bitmaps and the stock brush, over X11.
//
// A device context belongs to one window between BeginPaint and EndPaint.
// Bitmaps are loaded from the program's RT_BITMAP resources and kept in memory
// as 24-bit pixels; StretchDIBits scales by nearest pixel, as the system does
// in its default stretch mode for colour pictures.
#pragma once

#include "win32/base.h"

#define BI_RGB 0L
#define DIB_RGB_COLORS 0
#define SRCCOPY 0x00CC0020u
#define BLACK_BRUSH 4
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | (((DWORD)(BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

// Starts painting a window of this program: the device context and the area
// to paint. Null for a window that is not ours.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);

// Ends the paint cycle: the window counts as painted.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Marks a window of this program for a WM_PAINT (the rectangle is ignored:
// the whole client area is repainted).
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

// A bitmap from the program's RT_BITMAP resources (1, 4, 8, 24 or 32 bits per
// pixel, uncompressed). Null when it is missing or malformed.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);

// Copies rows of a bitmap into a buffer described by info (24 or 32 bits,
// BI_RGB, rows bottom-up for a positive height). Returns the rows copied;
// with a null buffer fills in the bitmap's size instead.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, LPVOID bits,
              LPBITMAPINFO info, UINT usage);

// Draws a 24- or 32-bit BI_RGB picture stretched onto a rectangle of the
// context's window. Returns the source rows drawn, 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);

// A device context for drawing into a window of this program outside a paint
// cycle; give it back with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// The colour of one pixel of the context's window (0x00BBGGRR), or
// CLR_INVALID outside it.
#define CLR_INVALID 0xFFFFFFFFu
COLORREF GetPixel(HDC dc, int x, int y);

// Frees a bitmap; stock objects are left alone.
BOOL DeleteObject(HGDIOBJ object);

// The stock black brush (a window class with it gets a black background).
HGDIOBJ GetStockObject(int object);
