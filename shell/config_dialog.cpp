// The settings dialog: RSaver::ShowConfigDialog, the procedure given to the
// system, and RSaver::DialogProc with the antialiasing test.
#include "shell/saver.h"

#include <cstdio>

#include "device/direct3d.h"
#include "shell/dialog_ids.h"
#include "shell/open_address.h"
#include "shell/settings.h"

namespace {

// Whether the first adapter can draw full-screen with 2 or else 4 samples
// over a 16-bit depth surface: the antialiasing device creation asks for.
bool SupportsAntialiasing(IDirect3D9* direct3D) {
    const D3DMULTISAMPLE_TYPE tried[] = {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES};
    for (D3DMULTISAMPLE_TYPE samples : tried) {
        if (direct3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_D16,
                                                 FALSE, samples, nullptr) == D3D_OK)
            return true;
    }
    return false;
}

// Ticks or clears a box from a stored setting (nonzero: ticked).
void CheckFromSetting(HWND dialog, int box, const char* valueName) {
    UINT state = ReadSettingInt("Settings", valueName, 0) ? BST_CHECKED : BST_UNCHECKED;
    CheckDlgButton(dialog, box, state);
}

// Saves a box's state; false, with where and why in `failure`, when it was not stored.
bool SaveBox(HWND dialog, int box, const char* valueName, char (&failure)[600]) {
    WriteSettingInt("Settings", valueName, IsDlgButtonChecked(dialog, box) == BST_CHECKED ? 1 : 0);
    return !SettingWriteFailure(failure, sizeof failure);
}

// A choice the user made must not be lost without a word: the box names the
// key (on Linux the reason names the registry file) and what went wrong.
void ShowSaveFailure(HWND dialog, const char* failure) {
    char text[800];
    snprintf(text, sizeof text, "Your settings could not be saved.\n\n%s", failure);
    MessageBoxA(dialog, text, "Halvane Error", MB_OK | MB_ICONERROR);
}

} // namespace

INT_PTR CALLBACK SaverDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return theSaver->DialogProc(dialog, message, wParam, lParam);
}

void RSaver::ShowConfigDialog() {
    DialogBoxParamA(instance, MAKEINTRESOURCEA(kConfigDialogId), nullptr, SaverDialogProc, 0);
}

INT_PTR RSaver::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        SetForegroundWindow(dialog);
        ShowWindow(dialog, SW_SHOWDEFAULT);
        SetFocus(dialog);
        CheckFromSetting(dialog, kExitOnMouseBox, "ExitOnMouse");
        CheckFromSetting(dialog, kAntialiasingBox, "UseFSAA");
        // Without a Direct3D object the box keeps its template state: enabled.
        theDirect3D = direct3DCreate9 ? direct3DCreate9(D3D_SDK_VERSION) : nullptr;
        if (theDirect3D) {
            EnableWindow(GetDlgItem(dialog, kAntialiasingBox),
                         SupportsAntialiasing(theDirect3D) ? TRUE : FALSE);
            theDirect3D->Release();
            theDirect3D = nullptr;
        }
        HANDLE picture = LoadImageA(instance, MAKEINTRESOURCEA(kDialogPictureId), IMAGE_BITMAP, 0,
                                    0, LR_DEFAULTCOLOR);
        SendDlgItemMessageA(dialog, kPictureStatic, STM_SETIMAGE, IMAGE_BITMAP,
                            reinterpret_cast<LPARAM>(picture));
        break;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kOkButton: {
            // Both boxes, also a disabled one: its state is kept as it was.
            // Both are tried; the first failure is the one shown.
            char failure[600], later[600];
            bool saved = SaveBox(dialog, kExitOnMouseBox, "ExitOnMouse", failure);
            if (!SaveBox(dialog, kAntialiasingBox, "UseFSAA", saved ? failure : later))
                saved = false;
            if (!saved)
                ShowSaveFailure(dialog, failure);
            EndDialog(dialog, kOkButton);
            break;
        }
        case kCancelButton:
            EndDialog(dialog, kCancelButton);
            break;
        case IDCANCEL: // Escape or the close box
            EndDialog(dialog, IDCANCEL);
            break;
        case kHomePageButton:
            OpenAddress(HALVANE_HOME_PAGE);
            EndDialog(dialog, 0);
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return FALSE;
}
