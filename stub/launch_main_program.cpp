// RSaver::LaunchMainProgram: the full-screen run happens in the main program;
// the screensaver file starts it and waits until it has ended.
#include "shell/saver.h"

#include "stub/launch_command.h"

#include <vector>

void RSaver::LaunchMainProgram() {
    char systemDirectory[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(systemDirectory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    LaunchCommand command = MainProgramCommand(systemDirectory);
    if (command.application.empty())
        return;
    // CreateProcessA may write into the command line: give it its own copy.
    std::vector<char> line(command.commandLine.begin(), command.commandLine.end());
    line.push_back('\0');

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(command.application.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process))
        return; // not installed: the screensaver file ends silently
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}
