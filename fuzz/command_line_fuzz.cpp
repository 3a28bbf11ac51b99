// Command lines: the layer's split and join (a joined list splits back to
// itself) and the shell's switch table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win32/command_line.h"
#include "shell/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\0'));
    ParseSwitches(line.c_str());
    WindowsProgramName(line);
    std::vector<std::string> arguments = SplitWindowsCommandLine(line);
    if (!arguments.empty() &&
        SplitWindowsCommandLine(JoinWindowsCommandLine(arguments)) != arguments)
        abort();
    return 0;
}
