// Prints where dialog 101 puts its controls, the same program on both
// platforms: the base units, the client size, and each control's identifier
// and rectangle in client pixels, in template order. The geometry test
// compares the Linux layer's numbers with the system's (Wine's) and with the
// template.
//
//   dialog_geometry             prints and ends
//   dialog_geometry --keep      keeps the dialog open until Escape (screenshots)
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

bool keepOpen = false;

BOOL CALLBACK PrintControl(HWND control, LPARAM dialogHandle) {
    HWND dialog = reinterpret_cast<HWND>(dialogHandle);
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    std::printf("control %d %ld %ld %ld %ld\n", GetDlgCtrlID(control), static_cast<long>(rect.left),
                static_cast<long>(rect.top), static_cast<long>(rect.right - rect.left),
                static_cast<long>(rect.bottom - rect.top));
    return TRUE;
}

INT_PTR CALLBACK GeometryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        HANDLE picture = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(110), IMAGE_BITMAP,
                                    0, 0, LR_DEFAULTCOLOR);
        SendDlgItemMessageA(dialog, 1045, STM_SETIMAGE, IMAGE_BITMAP,
                            reinterpret_cast<LPARAM>(picture));
        RECT units = {0, 0, 4, 8};
        MapDialogRect(dialog, &units);
        RECT client = {};
        GetClientRect(dialog, &client);
        std::printf("units %ld %ld\n", static_cast<long>(units.right),
                    static_cast<long>(units.bottom));
        std::printf("client %ld %ld\n", static_cast<long>(client.right),
                    static_cast<long>(client.bottom));
        EnumChildWindows(dialog, PrintControl, reinterpret_cast<LPARAM>(dialog));
        std::fflush(stdout);
        if (!keepOpen)
            EndDialog(dialog, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

} // namespace

int main(int argc, char** argv) {
    keepOpen = argc == 2 && std::strcmp(argv[1], "--keep") == 0;
    INT_PTR result =
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101), nullptr, GeometryProc, 0);
    return result == 0 ? 0 : 1;
}
