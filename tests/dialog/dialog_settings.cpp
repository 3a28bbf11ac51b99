// Helper of the dialog's end-to-end tests, the same program on both
// platforms: reads and writes the settings the dialog shows and saves.
//
//   dialog_settings get NAME          prints ReadSettingInt (default -1)
//   dialog_settings set NAME VALUE    WriteSettingInt
#include <windows.h>

#include "shell/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "get") == 0) {
        std::printf("%d\n", ReadSettingInt("Settings", argv[2], -1));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "set") == 0) {
        WriteSettingInt("Settings", argv[2], std::atoi(argv[3]));
        return 0;
    }
    std::fprintf(stderr, "usage: dialog_settings get NAME | set NAME VALUE\n");
    return 2;
}
