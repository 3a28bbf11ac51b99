// The prompt for a missing Direct3D 9 library, asked by both programs'
// start-up before anything needs the library.
#include "shell/directx_prompt.h"

#include <windows.h>

#include "shell/open_address.h"

void ShowDirectXPrompt() {
    int answer = MessageBoxA(nullptr,
                             "Halvane requires DirectX 9.0 or later. Download latest version of "
                             "DirectX?",
                             "Halvane Error", MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES)
        OpenAddress(HALVANE_DIRECTX_PAGE);
    TerminateProcess(GetCurrentProcess(), 0);
}
