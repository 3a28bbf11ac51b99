// The dialog calls the programs rely on, checked the same way on both
// platforms: our layer on Linux, the system's under Wine. Each case runs
// dialog 101 with a procedure that does its checks in WM_INITDIALOG and
// ends the dialog with a value.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs dialog 101 once per case and lets the case inspect it from inside. A dialog procedure is a
// plain function that cannot capture, so RunDialog leaves the body in this global, and
// CheckingProc calls it on WM_INITDIALOG. DialogBoxParamA is modal: it returns only after the body
// has called EndDialog, and hands back that value.
std::function<void(HWND)> checks;

INT_PTR CALLBACK CheckingProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Must match the last argument in RunDialog; it shows that the creation parameter arrives
        // unchanged.
        EXPECT_EQ(lParam, 1234);
        if (checks)
            checks(dialog);
        return TRUE;
    }
    // FALSE leaves the message to the dialog manager's default handling.
    return FALSE;
}

INT_PTR RunDialog(const std::function<void(HWND)>& body) {
    checks = body;
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101), nullptr,
                                     CheckingProc, 1234);
    // Dropped at once, because a body may hold references to things that end with its test.
    checks = nullptr;
    return result;
}

TEST(DialogCalls, EndDialogValueIsTheResult) {
    // 0 has to come back as a real result, distinct from the -1 of a dialog that could not be
    // made.
    for (INT_PTR value : {0, 2, 1007, 1009}) {
        EXPECT_EQ(RunDialog([value](HWND dialog) { EndDialog(dialog, value); }), value);
    }
}

TEST(DialogCalls, MissingTemplateFails) {
    // No dialog is created, so CheckingProc gets no WM_INITDIALOG and the 0 passed here does not
    // meet its check for 1234.
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4242), nullptr,
                              CheckingProc, 0),
              -1);
}

TEST(DialogCalls, ControlsByIdentifier) {
    RunDialog([](HWND dialog) {
        for (int id : {1007, 1009, 1000, 1036, 1045, 1051}) {
            HWND control = GetDlgItem(dialog, id);
            ASSERT_NE(control, nullptr) << id;
            EXPECT_EQ(GetDlgCtrlID(control), id);
        }
        EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);
        // A missing control reads as 0, the same value as BST_UNCHECKED.
        EXPECT_EQ(IsDlgButtonChecked(dialog, 4242), 0u);
        // The caption already finds the dialog while WM_INITDIALOG is being handled.
        EXPECT_EQ(FindWindowA(nullptr, "Halvane v1.0"), dialog);
        EndDialog(dialog, 0);
    });
}

TEST(DialogCalls, CheckboxesTickAndClear) {
    RunDialog([](HWND dialog) {
        for (int id : {1036, 1051}) {
            EXPECT_EQ(IsDlgButtonChecked(dialog, id), static_cast<UINT>(BST_UNCHECKED));
            EXPECT_TRUE(CheckDlgButton(dialog, id, BST_CHECKED));
            EXPECT_EQ(IsDlgButtonChecked(dialog, id), static_cast<UINT>(BST_CHECKED));
            // The message must report the same state as the dialog helper.
            EXPECT_EQ(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0), BST_CHECKED);
            EXPECT_TRUE(CheckDlgButton(dialog, id, BST_UNCHECKED));
            EXPECT_EQ(IsDlgButtonChecked(dialog, id), static_cast<UINT>(BST_UNCHECKED));
        }
        // A disabled box keeps and changes its tick all the same.
        EnableWindow(GetDlgItem(dialog, 1051), FALSE);
        CheckDlgButton(dialog, 1051, BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1051), static_cast<UINT>(BST_CHECKED));
        EndDialog(dialog, 0);
    });
}

TEST(DialogCalls, EnableWindowReportsTheStateBefore) {
    RunDialog([](HWND dialog) {
        HWND box = GetDlgItem(dialog, 1051);
        EXPECT_TRUE(IsWindowEnabled(box));
        // The return value says whether the window was disabled before the call, not whether the
        // call worked.
        EXPECT_FALSE(EnableWindow(box, FALSE)); // was enabled
        EXPECT_FALSE(IsWindowEnabled(box));
        EXPECT_TRUE(EnableWindow(box, FALSE)); // was already disabled
        EXPECT_TRUE(EnableWindow(box, TRUE));
        EXPECT_TRUE(IsWindowEnabled(box));
        EndDialog(dialog, 0);
    });
}

TEST(DialogCalls, BitmapStaticTakesAPictureAndSizesToIt) {
    RunDialog([](HWND dialog) {
        HWND picture = GetDlgItem(dialog, 1045);
        // The template names bitmap 110: the static has loaded it itself.
        HANDLE own = reinterpret_cast<HANDLE>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
        EXPECT_NE(own, nullptr);
        // Sizes of 0 without LR_DEFAULTSIZE keep the bitmap's own size. This is a second load,
        // apart from the static's own copy, so the handles can be told apart below.
        HANDLE loaded = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(110), IMAGE_BITMAP,
                                   0, 0, LR_DEFAULTCOLOR);
        ASSERT_NE(loaded, nullptr);
        // The static hands back the picture it held before.
        LRESULT previous = SendDlgItemMessageA(dialog, 1045, STM_SETIMAGE, IMAGE_BITMAP,
                                               reinterpret_cast<LPARAM>(loaded));
        EXPECT_EQ(reinterpret_cast<HANDLE>(previous), own);
        EXPECT_EQ(reinterpret_cast<HANDLE>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)),
                  loaded);
        RECT rect = {};
        GetClientRect(picture, &rect);
        // The picture's pixels count, not the template's 161 x 118 units, which at 6 x 13 base
        // units would give 242 x 192.
        EXPECT_EQ(rect.right, 240);
        EXPECT_EQ(rect.bottom, 190);
        EXPECT_EQ(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4242), IMAGE_BITMAP, 0, 0,
                             LR_DEFAULTCOLOR),
                  nullptr);
        EndDialog(dialog, 0);
    });
}

TEST(DialogCalls, DialogUnitsMapWithTheBaseUnits) {
    RunDialog([](HWND dialog) {
        // Four units across and eight down make one base unit each way, so the mapped rectangle
        // holds the base units themselves.
        RECT units = {0, 0, 4, 8};
        ASSERT_TRUE(MapDialogRect(dialog, &units));
        RECT client = {};
        GetClientRect(dialog, &client);
        // The template's size describes the client area, without caption and frame.
        RECT whole = {0, 0, 289, 135};
        MapDialogRect(dialog, &whole);
        EXPECT_EQ(client.right, whole.right);
        EXPECT_EQ(client.bottom, whole.bottom);
        // The OK button where its units say, relative to the client area.
        RECT ok = {204, 65, 204 + 54, 65 + 14};
        MapDialogRect(dialog, &ok);
        RECT placed = {};
        GetWindowRect(GetDlgItem(dialog, 1007), &placed);
        // Two points are the rectangle's two corners, taken from screen to client coordinates.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(placed.left, ok.left);
        EXPECT_EQ(placed.top, ok.top);
        // At 6 x 13 the bottom edge mapped here is 79 * 13 / 8 = 128, while top 106 plus height 23
        // gives 129.
        EXPECT_NEAR(placed.right, ok.right, 1); // sizes round on their own
        EXPECT_NEAR(placed.bottom, ok.bottom, 1);
        EndDialog(dialog, 0);
    });
}

} // namespace
