// RSaver::Run: the dialog or the loop, by mode. Both programs dispatch alike;
// what their loops do differs (shell/run_loop.cpp, stub/stub_startup.cpp).
#include "shell/saver.h"

int RSaver::Run() {
    switch (mode) {
    case RunMode::Config:
        if (!initFailed)
            ShowConfigDialog();
        break;
    case RunMode::Preview:
    case RunMode::Saver:
        RunLoop();
        break;
    case RunMode::Test:
    case RunMode::Password:
        break;
    }
    return 0;
}
