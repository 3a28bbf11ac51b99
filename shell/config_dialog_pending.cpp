// The settings dialog's two virtual slots until the dialog itself is built
// into the program: "/c" then opens nothing and the process ends as usual.
// The build uses shell/config_dialog.cpp instead as soon as it exists.
#include "shell/saver.h"

INT_PTR RSaver::DialogProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

void RSaver::ShowConfigDialog() {}
