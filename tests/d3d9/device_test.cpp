// The Direct3D object and the device's life: capabilities from the GL,
// multisampling, the lost-device states and Reset.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include "tests/d3d9/d3d9_fixture.h"

// After GoogleTest: GLX brings X11's None macro.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <GL/glxext.h>

#include "platform/d3d9/test_hooks.h"

namespace {

// Sample counts of the screen's multisampled RGB framebuffer configurations.
std::vector<int> ScreenSampleCounts(Display* display) {
    std::vector<int> counts;
    int n = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, DefaultScreen(display), &n);
    for (int i = 0; i < n; ++i) {
        int buffers = 0, samples = 0, red = 0;
        glXGetFBConfigAttrib(display, configs[i], GLX_SAMPLE_BUFFERS, &buffers);
        glXGetFBConfigAttrib(display, configs[i], GLX_SAMPLES, &samples);
        glXGetFBConfigAttrib(display, configs[i], GLX_RED_SIZE, &red);
        if (buffers && samples > 1 && red >= 8)
            counts.push_back(samples);
    }
    if (configs)
        XFree(configs);
    return counts;
}

TEST_F(D3D9Test, CapsDescribeWhatTheLayerRuns) {
    D3DCAPS9 caps = {};
    ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.PixelShaderVersion & 0xFFFF, 0x0200u); // ps_2_0 is what the translator takes
    EXPECT_EQ(caps.VertexShaderVersion & 0xFFFF, 0x0200u);
    EXPECT_EQ(caps.PixelShaderVersion >> 16, 0xFFFFu);
    EXPECT_GE(caps.MaxTextureWidth, 4096u);
    EXPECT_EQ(caps.MaxTextureWidth, caps.MaxTextureHeight);
    EXPECT_GE(caps.MaxAnisotropy, 1u);
    EXPECT_GE(caps.MaxSimultaneousTextures, 4u);
    D3DCAPS9 fromDevice = {};
    ASSERT_EQ(device->GetDeviceCaps(&fromDevice), D3D_OK);
    EXPECT_EQ(fromDevice.MaxTextureWidth, caps.MaxTextureWidth);
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL); // one adapter only
    D3DDISPLAYMODE mode = {};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(int(mode.Width), DisplayWidth(window->display, DefaultScreen(window->display)));
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_GE(device->GetAvailableTextureMem(), 64u << 20);
}

// Whether the GL of the current context rasterises on the CPU.
bool CurrentGlIsSoftware() {
    auto query = reinterpret_cast<PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXQueryCurrentRendererIntegerMESA")));
    unsigned int accelerated = 1;
    if (query)
        query(GLX_RENDERER_ACCELERATED_MESA, &accelerated);
    return !accelerated;
}

// Whether the current GL's renderbuffers of `format` take exactly `samples`.
bool RenderbufferTakes(GLenum format, int samples) {
    GLint listed = 0;
    glGetInternalformativ(GL_RENDERBUFFER, format, GL_NUM_SAMPLE_COUNTS, 1, &listed);
    std::vector<GLint> counts(size_t(std::max(listed, 0)));
    if (listed > 0)
        glGetInternalformativ(GL_RENDERBUFFER, format, GL_SAMPLES, listed, counts.data());
    return std::find(counts.begin(), counts.end(), samples) != counts.end();
}

// The layer's offer with the screen's multisampled configurations seen, and
// hidden as on a virtual display that has none
// (HALVANE_D3D9_SCREEN_SAMPLES=0). An accelerated GL offers what the screen
// offers; a software GL multisamples the layer's own renderbuffers, and
// offers every count they take whatever the screen offers.
struct ScreenCase {
    const char* name;
    bool screenSamplesHidden;
};

class MultisampleOfferTest : public D3D9Test, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override {
        if (GetParam().screenSamplesHidden)
            setenv("HALVANE_D3D9_SCREEN_SAMPLES", "0", 1);
        D3D9Test::SetUp();
    }
    void TearDown() override {
        D3D9Test::TearDown();
        unsetenv("HALVANE_D3D9_SCREEN_SAMPLES");
    }

    // Pixels of the window in neither the clear colour nor the triangle's,
    // once more than `wanted` of them show, or at the end of a generous wait
    // (the presenting thread puts a frame on the window after Present returns).
    int PartialPixelsShown(int wanted) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            XImage* image = XGetImage(window->display, window->window, 0, 0, kWidth, kHeight,
                                      AllPlanes, ZPixmap);
            if (!image)
                return -1;
            int partial = 0;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const unsigned long red = (XGetPixel(image, x, y) >> 16) & 255;
                    partial += red > 10 && red < 245;
                }
            }
            XDestroyImage(image);
            if (partial > wanted || std::chrono::steady_clock::now() > end)
                return partial;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST_P(MultisampleOfferTest, OfferFollowsWhatTheBackBufferCanBe) {
    // The fixture's device leaves its context current: the GL it runs on.
    const bool software = CurrentGlIsSoftware();
    std::vector<bool> takes;
    for (int samples : {2, 4})
        takes.push_back(RenderbufferTakes(GL_RGB8, samples) &&
                        RenderbufferTakes(GL_DEPTH_COMPONENT16, samples));
    const std::vector<int> screen =
        GetParam().screenSamplesHidden ? std::vector<int>() : ScreenSampleCounts(window->display);
    for (D3DMULTISAMPLE_TYPE samples : {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES}) {
        const bool onScreen = std::find(screen.begin(), screen.end(), int(samples)) != screen.end();
        const bool expected = software ? takes[samples == D3DMULTISAMPLE_4_SAMPLES]
                                       : onScreen && takes[samples == D3DMULTISAMPLE_4_SAMPLES];
        DWORD levels = 7;
        const HRESULT result =
            d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D16, FALSE, samples, &levels);
        EXPECT_EQ(result == D3D_OK, expected) << int(samples) << " samples";
        EXPECT_EQ(levels, expected ? 1u : 0u) << int(samples) << " samples";
        if (!expected) {
            EXPECT_EQ(CreateDevice(samples), D3DERR_INVALIDCALL);
            continue;
        }
        // An edge of a triangle drawn with the samples gets in-between shades.
        ASSERT_EQ(CreateDevice(samples), D3D_OK);
        PlainStates();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        QuadVertex triangle[3] = {{-1, -1, 0.5f, 0xFFFFFFFF, 0, 0, 0, 0},
                                  {-1, 1, 0.3f, 0xFFFFFFFF, 0, 0, 0, 0},
                                  {0.9f, -1, 0.5f, 0xFFFFFFFF, 0, 0, 0, 0}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(QuadVertex));
        // As on Direct3D, a multisampled back buffer is not read back; the window shows it.
        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* copy = nullptr;
        device->GetRenderTarget(0, &target);
        device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                            &copy, nullptr);
        EXPECT_EQ(device->GetRenderTargetData(target, copy), D3DERR_INVALIDCALL);
        copy->Release();
        target->Release();
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_GT(PartialPixelsShown(20), 20) << int(samples) << " samples";
    }
    ASSERT_EQ(CreateDevice(), D3D_OK);
}

INSTANTIATE_TEST_SUITE_P(Screens, MultisampleOfferTest,
                         ::testing::Values(ScreenCase{"ScreenSamplesSeen", false},
                                           ScreenCase{"ScreenSamplesHidden", true}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(D3D9Test, HiddenWindowLosesTheDeviceUntilReset) {
    D3DPRESENT_PARAMETERS p = Parameters(D3DMULTISAMPLE_NONE);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    window->Unmap();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST); // cannot reset while lost
    window->Map();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

    // Default-pool resources must go before the reset; managed ones survive it.
    IDirect3DTexture9* fixed = nullptr;
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &fixed, nullptr),
              D3D_OK);
    ASSERT_EQ(
        device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr),
        D3D_OK);
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    fixed->Release();
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Reset puts the states back to their defaults.
    DWORD cull = 0;
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, DWORD(D3DCULL_CCW));
    managed->Release();
}

TEST_F(D3D9Test, CoveringWindowLosesTheDevice) {
    // Another window over the whole of ours: the display is taken.
    Window cover = XCreateSimpleWindow(window->display, DefaultRootWindow(window->display), 0, 0,
                                       200, 200, 0, 0, 0);
    XSelectInput(window->display, cover, StructureNotifyMask);
    XMapRaised(window->display, cover);
    XEvent event;
    do
        XWindowEvent(window->display, cover, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    XSync(window->display, False);
    HRESULT state = D3D_OK;
    for (int i = 0; i < 100 && state == D3D_OK; ++i) { // the visibility notice comes asynchronously
        state = device->TestCooperativeLevel();
        if (state == D3D_OK)
            usleep(10000);
    }
    EXPECT_EQ(state, D3DERR_DEVICELOST);
    XDestroyWindow(window->display, cover);
    XSync(window->display, False);
    for (int i = 0; i < 100 && state == D3DERR_DEVICELOST; ++i) {
        state = device->TestCooperativeLevel();
        if (state == D3DERR_DEVICELOST)
            usleep(10000);
    }
    EXPECT_EQ(state, D3DERR_DEVICENOTRESET);
}

TEST_F(D3D9Test, TestHookForcesEachState) {
    HalvaneD3D9ForceDeviceState(D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST); // it stays lost
    HalvaneD3D9ForceDeviceState(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS p = Parameters(D3DMULTISAMPLE_NONE);
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    HalvaneD3D9ForceDeviceState(D3DERR_DEVICELOST);
    HalvaneD3D9ForceDeviceState(D3D_OK); // a forced loss ends, but the device still wants its reset
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&p), D3D_OK);
}

// Whole programs (the saver's end-to-end tests) force a loss through the environment.
TEST_F(D3D9Test, EnvironmentForcesALossAtCreation) {
    setenv("HALVANE_D3D9_DEVICE_STATE", "lost", 1);
    ASSERT_EQ(CreateDevice(), D3D_OK);
    unsetenv("HALVANE_D3D9_DEVICE_STATE");
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    HalvaneD3D9ForceDeviceState(D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS p = Parameters(D3DMULTISAMPLE_NONE);
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(D3D9Test, CreationRefusesWhatItCannotServe) {
    IDirect3DDevice9* other = nullptr;
    D3DPRESENT_PARAMETERS p = Parameters(D3DMULTISAMPLE_NONE);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, window->handle(),
                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &other),
              D3DERR_NOTAVAILABLE);
    p.hDeviceWindow = reinterpret_cast<HWND>(uintptr_t(0x7FFFFFF0)); // no such window
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p,
                                &other),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(Direct3DCreate9(31), nullptr); // another SDK version
}

TEST_F(D3D9Test, BackBufferSizeIsTheRequestedOneAndPresentShowsIt) {
    // A back buffer smaller than the window is stretched over it when presented.
    D3DPRESENT_PARAMETERS p = Parameters(D3DMULTISAMPLE_NONE);
    p.BackBufferWidth = 32;
    p.BackBufferHeight = 16;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    target->Release();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF8000, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The frame reaches the window a little after Present returns, as on hardware.
    unsigned long corners[2] = {};
    for (int attempt = 0; attempt < 4000; ++attempt) {
        XImage* image =
            XGetImage(window->display, window->window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        corners[0] = XGetPixel(image, 60, 60) & 0xFFFFFF;
        corners[1] = XGetPixel(image, 2, 2) & 0xFFFFFF;
        XDestroyImage(image);
        if (corners[0] == 0xFF8000u && corners[1] == 0xFF8000u)
            break;
        usleep(5000);
    }
    EXPECT_EQ(corners[0], 0xFF8000u);
    EXPECT_EQ(corners[1], 0xFF8000u);
}

} // namespace
