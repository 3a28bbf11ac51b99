// Presentation on a software GL, where Present hands the frame to the
// layer's presenting thread: every later call still sees the results in
// order, with the thread putting frames on the window through shared memory,
// with the thread copying through the GL (HALVANE_D3D9_PRESENT_PUT=0), and
// without the thread (HALVANE_D3D9_PRESENT_THREAD=0).
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/d3d9/d3d9_fixture.h"

#include <X11/Xutil.h>

namespace {

struct PresentMode {
    const char* name;
    bool thread;
    bool put;
};

class PresentTest : public D3D9Test, public ::testing::WithParamInterface<PresentMode> {
protected:
    void SetUp() override {
        if (!GetParam().thread)
            setenv("HALVANE_D3D9_PRESENT_THREAD", "0", 1);
        if (!GetParam().put)
            setenv("HALVANE_D3D9_PRESENT_PUT", "0", 1);
        D3D9Test::SetUp();
    }
    void TearDown() override {
        D3D9Test::TearDown();
        unsetenv("HALVANE_D3D9_PRESENT_THREAD");
        unsetenv("HALVANE_D3D9_PRESENT_PUT");
    }

    // The window's pixel (x, y) as 0xRRGGBB.
    uint32_t WindowPixel(int x, int y) {
        XImage* image = XGetImage(window->display, window->window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xDEADBEEF;
        const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
        return pixel;
    }

    // Whether the window's pixel (x, y) becomes `rgb`: a presented frame
    // reaches the window a little after Present returns, as on hardware.
    bool WindowShows(int x, int y, uint32_t rgb) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (WindowPixel(x, y) != rgb) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    void ClearTo(D3DCOLOR colour) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0),
                  D3D_OK);
    }
};

TEST_P(PresentTest, WindowShowsThePresentedFrame) {
    PlainStates();
    ClearTo(0xFF000080);
    DrawQuad(-1, -1, 0, 1, 0.5f, 0xFFFF8000); // left half orange
    DrawQuad(0, 0, 1, 1, 0.5f, 0xFF00FF00);   // top right quarter green
    ASSERT_TRUE(ColourNear(PixelAt(60, 5), 0xFF00FF00, 0));
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_TRUE(WindowShows(5, 30, 0xFF8000));
    // The right way up, as the back buffer reads back.
    EXPECT_EQ(WindowPixel(60, 5), 0x00FF00u);
    EXPECT_EQ(WindowPixel(60, 60), 0x000080u);
}

// Each frame read back before its Present is that frame, also while the
// frame before it is still on its way to the window.
TEST_P(PresentTest, ReadBackSeesEachFrameInOrder) {
    PlainStates();
    const D3DCOLOR colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
    for (int frame = 0; frame < 40; ++frame) {
        const D3DCOLOR colour = colours[frame % 5];
        ClearTo(0xFF000000);
        DrawQuad(-1, -1, 1, 1, 0.5f, colour);
        ASSERT_TRUE(ColourNear(PixelAt(32, 32), colour, 0)) << "frame " << frame;
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    EXPECT_TRUE(WindowShows(32, 32, colours[39 % 5] & 0xFFFFFF));
    // A frame drawn after Present reads back as itself.
    ClearTo(0xFF204060);
    EXPECT_TRUE(ColourNear(PixelAt(10, 10), 0xFF204060, 0));
}

// A frame goes to the GL at EndScene only once the frame before is on the
// window: a CPU rasteriser serves the queued work of every context in turn,
// and a frame queued before the presenting thread's copy was done would hold
// that copy back by a whole frame.
TEST_P(PresentTest, EndSceneQueuesAFrameOnlyOnceTheOneBeforeIsShown) {
    PlainStates();
    const D3DCOLOR colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
    for (int frame = 0; frame < 20; ++frame) {
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ClearTo(0xFF000000);
        DrawQuad(-1, -1, 1, 1, 0.5f, colours[frame % 5]);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        if (frame > 0) {
            ASSERT_EQ(WindowPixel(32, 32), colours[(frame - 1) % 5] & 0xFFFFFF)
                << "frame " << frame;
        }
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
}

// Reset and releasing the device wait for the frame in flight, which then
// is on the window.
TEST_P(PresentTest, ResetAndReleaseWaitForTheFrameInFlight) {
    D3DPRESENT_PARAMETERS p = Parameters(D3DMULTISAMPLE_NONE);
    ClearTo(0xFF10E020);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(WindowPixel(3, 3), 0x10E020u);
    // The new back buffer is drawn and presented as before.
    ClearTo(0xFFE01020);
    EXPECT_TRUE(ColourNear(PixelAt(3, 3), 0xFFE01020, 0));
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_TRUE(WindowShows(3, 3, 0xE01020));

    ClearTo(0xFF3060F0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->Release();
    device = nullptr;
    EXPECT_EQ(WindowPixel(3, 3), 0x3060F0u);
    ASSERT_EQ(CreateDevice(), D3D_OK);
}

// A lost device presents nothing; after its reset the thread presents again.
TEST_P(PresentTest, LostDeviceKeepsTheLastFrameAndPresentsAfterReset) {
    ClearTo(0xFF808000);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    window->Unmap();
    ClearTo(0xFF008080);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    window->Map();
    D3DPRESENT_PARAMETERS p = Parameters(D3DMULTISAMPLE_NONE);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    ClearTo(0xFF800080);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_TRUE(WindowShows(40, 40, 0x800080));
}

// While frames go through the shared-memory image, no context draws into the
// window's own GL buffer; a frame that only the GL can show (one of another
// size than the window, or one of a swap effect that keeps the back buffer)
// still reaches the window, and the frames after it too.
TEST_P(PresentTest, FramesTheImageCannotTakeReachTheWindowThroughTheGl) {
    PlainStates();
    ClearTo(0xFF2040C0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(WindowShows(10, 10, 0x2040C0));

    // The window grows before the program resets: the 64 x 64 frame is
    // scaled into it.
    const int grown = kWidth + 32;
    XResizeWindow(window->display, window->window, grown, grown);
    XSync(window->display, False);
    ClearTo(0xFFC04020);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_TRUE(WindowShows(grown - 4, grown - 4, 0xC04020));

    // Reset to the window's size: the image takes the frames again.
    D3DPRESENT_PARAMETERS p = Parameters(D3DMULTISAMPLE_NONE);
    p.BackBufferWidth = p.BackBufferHeight = UINT(grown);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    PlainStates();
    const D3DCOLOR colours[] = {0xFF20C040, 0xFF4020C0, 0xFFC0C020};
    for (D3DCOLOR colour : colours) {
        ClearTo(colour);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_TRUE(WindowShows(grown - 4, grown - 4, colour & 0xFFFFFF));
    }

    // A swap effect that keeps the back buffer: the device copies into the
    // window itself.
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    ClearTo(0xFF60A0E0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_TRUE(WindowShows(4, 4, 0x60A0E0));
    // And back to discard, through the presenting thread when it runs.
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    ClearTo(0xFFE0A060);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_TRUE(WindowShows(grown - 4, 4, 0xE0A060));
}

// A multisampled back buffer is resolved at Present and shown as any other:
// the frames reach the window in order, and Reset and releasing the device
// wait for the frame in flight. It is not read back, so only the window says.
TEST_P(PresentTest, MultisampledFramesReachTheWindowInOrder) {
    if (d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D16, FALSE,
                                        D3DMULTISAMPLE_4_SAMPLES, nullptr) != D3D_OK)
        GTEST_SKIP() << "the layer offers no 4 samples on this GL and screen";
    D3DPRESENT_PARAMETERS p = Parameters(D3DMULTISAMPLE_4_SAMPLES);
    ASSERT_EQ(CreateDevice(D3DMULTISAMPLE_4_SAMPLES), D3D_OK);
    PlainStates();
    const D3DCOLOR colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
    for (int frame = 0; frame < 40; ++frame) {
        ClearTo(0xFF000000);
        DrawQuad(-1, -1, 1, 1, 0.5f, colours[frame % 5]);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        if (frame % 10 == 3) {
            ASSERT_TRUE(WindowShows(32, 32, colours[frame % 5] & 0xFFFFFF)) << "frame " << frame;
        }
    }
    EXPECT_TRUE(WindowShows(32, 32, colours[39 % 5] & 0xFFFFFF));

    ClearTo(0xFF10E020);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(WindowPixel(3, 3), 0x10E020u);
    ClearTo(0xFFE01020);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_TRUE(WindowShows(3, 3, 0xE01020));

    ClearTo(0xFF3060F0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->Release();
    device = nullptr;
    EXPECT_EQ(WindowPixel(3, 3), 0x3060F0u);
    ASSERT_EQ(CreateDevice(), D3D_OK);
}

// The event query answers once the frame handed over is drawn; only events
// are offered.
TEST_P(PresentTest, EventQueryAnswersOnceThePresentedFrameIsDrawn) {
    EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, nullptr), D3D_OK);
    IDirect3DQuery9* other = nullptr;
    EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE(9), &other), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(other, nullptr);

    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->GetType(), D3DQUERYTYPE_EVENT);
    EXPECT_EQ(query->GetDataSize(), sizeof(BOOL));
    EXPECT_EQ(query->GetData(nullptr, 0, 0), S_OK) << "nothing issued: nothing to wait for";

    PlainStates();
    for (int frame = 0; frame < 3; ++frame) {
        ClearTo(0xFF000000);
        for (int i = 0; i < 200; ++i)
            DrawQuad(-1, -1, 1, 1, 0.5f, 0xFF000000 | DWORD(i));
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
        BOOL done = FALSE;
        HRESULT state = S_FALSE;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((state = query->GetData(&done, sizeof(done), D3DGETDATA_FLUSH)) == S_FALSE &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(state, S_OK) << "frame " << frame;
        EXPECT_TRUE(done);
        // Once answered, it stays answered until issued again.
        EXPECT_EQ(query->GetData(nullptr, 0, 0), S_OK);
    }
    EXPECT_TRUE(WindowShows(32, 32, 0x0000C7));
    query->Release();
}

INSTANTIATE_TEST_SUITE_P(Modes, PresentTest,
                         ::testing::Values(PresentMode{"PresentingThread", true, true},
                                           PresentMode{"PresentingThreadThroughGL", true, false},
                                           PresentMode{"InsidePresent", false, false}),
                         [](const ::testing::TestParamInfo<PresentMode>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
