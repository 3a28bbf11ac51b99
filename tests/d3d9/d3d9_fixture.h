// A small window with a device of our Direct3D layer, and helpers that draw
// quads and read the back buffer, for the layer's picture tests under X.
#pragma once

#include <d3d9.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

// The fixed-function vertex of the programs' quads (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2).
struct QuadVertex {
    float x, y, z;
    DWORD colour;
    float u, v, u2, v2;
};
constexpr DWORD kQuadFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// An X window of the given size, mapped, on $DISPLAY.
class TestWindow {
public:
    TestWindow(int width, int height);
    ~TestWindow();
    HWND handle() const { return reinterpret_cast<HWND>(uintptr_t(window)); }
    void Unmap();
    void Map();
    Display* display = nullptr;
    Window window = 0;
};

class D3D9Test : public ::testing::Test {
protected:
    static constexpr int kWidth = 64, kHeight = 64;

    void SetUp() override;
    void TearDown() override;

    // Recreates the device with other presentation parameters.
    HRESULT CreateDevice(D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE);
    D3DPRESENT_PARAMETERS Parameters(D3DMULTISAMPLE_TYPE samples) const;

    // States for drawing in clip space: identity transforms, no lighting, no culling, no depth.
    void PlainStates();

    // A quad from (x0, y0) to (x1, y1) in clip space at depth z, drawn as a triangle strip.
    void DrawQuad(float x0, float y0, float x1, float y1, float z, DWORD colour, float u0 = 0,
                  float v0 = 0, float u1 = 1, float v1 = 1);

    // The back buffer as ARGB values, row by row from the top.
    std::vector<uint32_t> ReadBack();
    uint32_t PixelAt(int x, int y) { return ReadBack()[size_t(y) * kWidth + x]; }

    // A texture of w x h ARGB texels per level (`levels` of them, each filled by `fill`).
    IDirect3DTexture9* MakeTexture(UINT w, UINT h, UINT levels, D3DPOOL pool,
                                   uint32_t (*fill)(UINT level, UINT x, UINT y));

    // Writes the back buffer to a PNG (for looking at failures).
    void SavePng(const std::string& path);

    TestWindow* window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

// The tokens of shader assembly `text`; a failure to assemble fails the test
// with the assembler's errors and the text.
std::vector<uint32_t> AssembleForTest(const std::string& text);

// Channel of an ARGB value (0 alpha, 1 red, 2 green, 3 blue).
inline int Channel(uint32_t argb, int c) {
    return int((argb >> (24 - 8 * c)) & 255);
}

// Whether two ARGB colours differ by at most `tolerance` in red, green and blue.
::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance);
