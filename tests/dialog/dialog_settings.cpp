// Helper of the dialog's end-to-end tests, the same program on both
// platforms: reads and writes the settings the dialog shows and saves.
//
//   dialog_settings get NAME          prints ReadSettingInt (default -1)
//   dialog_settings set NAME VALUE    WriteSettingInt
//   dialog_settings volatile-parent   (Windows) remakes the product key as a
//                                     volatile key, below which no lasting
//                                     key can be made: saving then fails
//   dialog_settings remove-product-key  (Windows) removes it again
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
#ifdef _WIN32
    if (argc == 2 && std::strcmp(argv[1], "volatile-parent") == 0) {
        const char product[] = "Software\\Tellwright\\Halvane";
        // The keys above are made lasting first: created along with the
        // volatile one, they would be volatile too, and stay in the way.
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tellwright", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return 1;
        RegCloseKey(key);
        RegDeleteTreeA(HKEY_CURRENT_USER, product);
        LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, product, 0, nullptr, REG_OPTION_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS)
            return 1;
        RegCloseKey(key);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "remove-product-key") == 0) {
        LONG status = RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Tellwright\\Halvane");
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? 0 : 1;
    }
#endif
    std::fprintf(stderr, "usage: dialog_settings get NAME | set NAME VALUE | volatile-parent | "
                         "remove-product-key\n");
    return 2;
}
