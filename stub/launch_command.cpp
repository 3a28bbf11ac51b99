// MainProgramCommand.
#include "stub/launch_command.h"

#include <windows.h>

// Adds the closing backslash only where it is missing; both strings stay empty unless the quoted
// path with its switch is shorter than MAX_PATH.
LaunchCommand MainProgramCommand(const std::string& systemDirectory) {
    LaunchCommand command;
    std::string path = systemDirectory;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += kMainProgramName;
    std::string line = "\"" + path + "\" /s";
    if (line.size() >= MAX_PATH)
        return command;
    command.application = path;
    command.commandLine = line;
    return command;
}
