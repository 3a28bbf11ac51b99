// The screensaver file's preview window, made for real on the display (X11
// through our layer on Linux, Win32 under Wine for the Windows build): it
// paints the file's own picture, bitmap 246, over the whole window. The file
// carries no bitmap 247, so the main program's picture would leave it black.
#include "shell/saver.h"
#include "tests/shell/preview_checks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts the paints the preview window was sent.
class CountingSaver : public RSaver {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT)
            ++paints;
        return RSaver::WindowProc(window, message, wParam, lParam);
    }
    int paints = 0;
};

TEST(StubPreview, PaintsBitmap246OverTheWindow) {
    std::vector<BYTE> picture = ProgramBitmapPixels(246);
    ASSERT_FALSE(picture.empty()) << "bitmap 246 is not in the screensaver file";

    CountingSaver saver;
    saver.instance = GetModuleHandleA(nullptr);
    saver.mode = RunMode::Preview;
    const int scale = 2; // a whole multiple: every way of stretching agrees on pixel centres
    HWND host = MakePreviewHost(152 * scale, 112 * scale);
    saver.parentWindow = host;
    ASSERT_TRUE(saver.CreateSaverWindows());
    for (int pass = 0; pass < 200 && saver.paints == 0; ++pass) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(5);
    }
    ASSERT_GT(saver.paints, 0);

    EXPECT_EQ(PictureMismatches(saver.mainWindow, picture, scale), 0);

    DestroyWindow(host); // the preview goes with it
    windowProcEnabled = false;
    theSaver = nullptr;
}

} // namespace
