// Internal GDI objects of the Linux layer: a window's device context between
// BeginPaint and EndPaint, and bitmaps held as top-down 24-bit pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace win32 {

struct DeviceContext {
    HWND window = nullptr;
};

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // rows top-down, blue, green, red per pixel
};

// The device context behind a handle, or null for anything else.
DeviceContext* FindDeviceContext(HDC dc);

// The bitmap behind a handle, or null for anything else.
Bitmap* FindBitmap(HBITMAP bitmap);

// Decodes a packed device-independent bitmap (header, colour table, rows), as
// an RT_BITMAP resource stores it. False when it is malformed or unsupported.
bool DecodePackedDib(const uint8_t* data, size_t size, Bitmap* out);

} // namespace win32
