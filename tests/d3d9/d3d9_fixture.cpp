// The picture-test fixture of the Direct3D layer.
#include "tests/d3d9/d3d9_fixture.h"

#include "d3dx/shader_assembler.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

// Gives the picture tests a mapped X window, a Direct3D device on it, and helpers to draw quads,
// fill textures and read pixels back. SetUp builds the window, the Direct3D object and the device
// in that order, and TearDown undoes them in reverse. A test normally calls PlainStates, draws,
// and then checks the pixels that ReadBack copies out of the render target. The window waits for
// the server's map and unmap events, so that a test sees the new state as soon as Map or Unmap
// returns.
TestWindow::TestWindow(int width, int height) {
    // A busy virtual server now and then refuses a connection; try again.
    for (int attempt = 0; attempt < 50 && !display; ++attempt) {
        display = XOpenDisplay(nullptr);
        if (!display)
            usleep(20000);
    }
    if (!display)
        return;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(width),
                                 unsigned(height), 0, 0, 0);
    // Must come before Map, which would otherwise wait for a MapNotify that the server never sends
    // to this client.
    XSelectInput(display, window, StructureNotifyMask);
    Map();
}

TestWindow::~TestWindow() {
    if (!display)
        return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

// Blocks until MapNotify arrives and drops other structure events on the way. Call it only while
// the window is unmapped, since mapping a mapped window produces no event and the loop would not
// end.
void TestWindow::Map() {
    XMapWindow(display, window);
    XEvent event;
    do
        XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    XSync(display, False);
}

// The counterpart of Map, with the same condition reversed: the window must be mapped, or no
// UnmapNotify comes.
void TestWindow::Unmap() {
    XUnmapWindow(display, window);
    XEvent event;
    do
        XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != UnmapNotify);
    XSync(display, False);
}

void D3D9Test::SetUp() {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    window = new TestWindow(kWidth, kHeight);
    ASSERT_NE(window->display, nullptr);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    ASSERT_EQ(CreateDevice(), D3D_OK);
}

// GoogleTest runs this even when SetUp skipped or failed part way, so each pointer may still be
// null.
void D3D9Test::TearDown() {
    if (device)
        device->Release();
    if (d3d)
        d3d->Release();
    delete window;
    device = nullptr;
    d3d = nullptr;
    window = nullptr;
}

D3DPRESENT_PARAMETERS D3D9Test::Parameters(D3DMULTISAMPLE_TYPE samples) const {
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.MultiSampleType = samples;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window->handle();
    p.Windowed = FALSE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    p.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    return p;
}

HRESULT D3D9Test::CreateDevice(D3DMULTISAMPLE_TYPE samples) {
    if (device)
        device->Release();
    // Cleared before the new attempt, so that a failed creation does not leave a released device
    // behind for TearDown to release again.
    device = nullptr;
    // A local copy, because CreateDevice takes a pointer it may write through.
    D3DPRESENT_PARAMETERS p = Parameters(samples);
    return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window->handle(),
                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
}

void D3D9Test::PlainStates() {
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // DrawQuad relies on this format and does not set it, so PlainStates has to run first, and
    // again after CreateDevice makes a new device.
    device->SetFVF(kQuadFvf);
}

// The top edge y1 gets v0 and the bottom edge y0 gets v1, so a texture's first row appears at the
// top. A failed draw ends only this helper; the test itself goes on.
void D3D9Test::DrawQuad(float x0, float y0, float x1, float y1, float z, DWORD colour, float u0,
                        float v0, float u1, float v1) {
    // Strip order top-left, top-right, bottom-left, bottom-right: clockwise on screen.
    QuadVertex v[4] = {{x0, y1, z, colour, u0, v0, 0, 0},
                       {x1, y1, z, colour, u1, v0, 0, 0},
                       {x0, y0, z, colour, u0, v1, 0, 0},
                       {x1, y0, z, colour, u1, v1, 0, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(QuadVertex)), D3D_OK);
}

// Expects a device without multisampling, whose target can be copied. On failure the test is
// marked failed and the pixels not copied stay zero. The checks are EXPECT because ASSERT cannot
// be used in a function that returns a value.
std::vector<uint32_t> D3D9Test::ReadBack() {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    EXPECT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8,
                                                  D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    if (!target || !copy)
        return pixels;
    EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked;
    if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
        // Copies row by row because the surface's pitch may exceed the 256 bytes of 64 pixels.
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[size_t(y) * kWidth],
                        static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch, kWidth * 4);
        copy->UnlockRect();
    }
    copy->Release();
    target->Release();
    return pixels;
}

// The caller owns the returned texture and must release it. A failed creation is recorded as a
// test failure and returns null.
IDirect3DTexture9* D3D9Test::MakeTexture(UINT w, UINT h, UINT levels, D3DPOOL pool,
                                         uint32_t (*fill)(UINT level, UINT x, UINT y)) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(w, h, levels, 0, D3DFMT_A8R8G8B8, pool, &texture, nullptr),
              D3D_OK);
    if (!texture)
        return nullptr;
    // Asks the texture for its level count, so passing 0 for a full chain works too: a 4 x 4
    // texture then fills levels of 4, 2 and 1 texels.
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) +
                                            size_t(y) * locked.Pitch)[x] = fill(level, x, y);
        texture->UnlockRect(level);
    }
    return texture;
}

void D3D9Test::SavePng(const std::string& path) {
    std::vector<uint32_t> pixels = ReadBack();
    FILE* file = std::fopen(path.c_str(), "wb");
    // A path that cannot be opened writes nothing and does not fail the test.
    if (!file)
        return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(kWidth * 3);
    for (int y = 0; y < kHeight; ++y) {
        // Channel c + 1 skips alpha, so 0xFF112233 is stored as the bytes 11, 22, 33.
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + c] = uint8_t(Channel(pixels[size_t(y) * kWidth + x], c + 1));
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance) {
    // Starts at 1 to leave alpha out. The tolerance is inclusive: 0x80 against 0x84 passes with 4
    // and fails with 3.
    for (int c = 1; c < 4; ++c) {
        if (std::abs(Channel(actual, c) - Channel(expected, c)) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " is not within " << std::dec << tolerance
                   << " of 0x" << std::hex << expected;
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint32_t> AssembleForTest(const std::string& text) {
    std::vector<uint32_t> tokens;
    std::string errors;
    EXPECT_TRUE(AssembleShaderText(text.data(), text.size(), "test", 1, &tokens, &errors))
        << errors << "\n"
        << text;
    return tokens;
}
