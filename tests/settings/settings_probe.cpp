// A separate program run for the settings: writes, checks or removes one value
// below "Software\Tellwright\Halvane\Settings".
//
//   halvane_settings_probe write NAME NUMBER
//   halvane_settings_probe expect NAME NUMBER   exit code 0 when the value reads back as NUMBER
//   halvane_settings_probe remove NAME
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/settings.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s write|expect|remove NAME [NUMBER]\n", argv[0]);
        return 2;
    }
    const char* command = argv[1];
    const char* name = argv[2];
    if (strcmp(command, "write") == 0 && argc == 4) {
        WriteSettingInt("Settings", name, atoi(argv[3]));
        return 0;
    }
    if (strcmp(command, "expect") == 0 && argc == 4) {
        int expected = atoi(argv[3]);
        int read = ReadSettingInt("Settings", name, expected == -1 ? -2 : -1);
        if (read == expected)
            return 0;
        fprintf(stderr, "%s reads as %d, expected %d\n", name, read, expected);
        return 1;
    }
    if (strcmp(command, "remove") == 0) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tellwright\\Halvane\\Settings", 0,
                          KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return 0;
        RegDeleteValueA(key, name);
        RegCloseKey(key);
        return 0;
    }
    fprintf(stderr, "unknown command %s\n", command);
    return 2;
}
