// A child program for the process tests: reports how it was started.
//
//   halvane_process_probe.exe dump FILE ...   writes its arguments to FILE (each
//                                             ended by a zero byte) and its
//                                             GetCommandLineA to FILE.line
//   halvane_process_probe.exe exit CODE       ends with that exit code
//   halvane_process_probe.exe sleep MS        sleeps, then ends with 0
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3)
        return 100;
    std::string command = argv[1];
    if (command == "exit")
        return atoi(argv[2]);
    if (command == "sleep") {
        Sleep(static_cast<DWORD>(atoi(argv[2])));
        return 0;
    }
    if (command != "dump")
        return 101;
    FILE* arguments = fopen(argv[2], "wb");
    std::string linePath = std::string(argv[2]) + ".line";
    FILE* line = fopen(linePath.c_str(), "wb");
    if (!arguments || !line)
        return 102;
    for (int i = 3; i < argc; ++i)
        fwrite(argv[i], 1, strlen(argv[i]) + 1, arguments);
    fputs(GetCommandLineA(), line);
    fclose(arguments);
    fclose(line);
    return 0;
}
