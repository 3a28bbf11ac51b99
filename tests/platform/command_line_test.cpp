// Windows command lines: joined from arguments, split again, and the program
// path of CreateProcessA as the launcher builds it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/win32/command_line.h"

namespace {

struct JoinCase {
    std::vector<std::string> arguments;
    std::string line;
};

TEST(CommandLine, JoinsSoThatWindowsSplitsItBack) {
    const JoinCase cases[] = {
        {{"/usr/lib/halvane/Halvane.scr", "/s"}, "/usr/lib/halvane/Halvane.scr /s"},
        {{"/opt/my saver/Halvane.scr", "/p", "1234"}, "\"/opt/my saver/Halvane.scr\" /p 1234"},
        {{"prog", "with blank"}, "prog \"with blank\""},
        {{"prog", ""}, "prog \"\""},
        {{"prog", "say \"hi\""}, "prog \"say \\\"hi\\\"\""},
        {{"prog", "C:\\dir\\"}, "prog C:\\dir\\"},
        {{"prog", "C:\\my dir\\"}, "prog \"C:\\my dir\\\\\""},
        {{"prog", "a\\\\\"b"}, "prog \"a\\\\\\\\\\\"b\""},
        {{"prog", "tab\there"}, "prog \"tab\there\""},
        {{"prog", "back\\slash"}, "prog back\\slash"},
        {{"prog\\with\\backslashes", "x"}, "prog\\with\\backslashes x"},
        {{""}, "\"\""}, // an empty program name alone: unquoted, it would split to nothing
        {{"", "/c"}, "\"\" /c"},
    };
    for (const JoinCase& c : cases) {
        EXPECT_EQ(JoinWindowsCommandLine(c.arguments), c.line);
        EXPECT_EQ(SplitWindowsCommandLine(c.line), c.arguments) << c.line;
    }
}

struct SplitCase {
    std::string line;
    std::vector<std::string> arguments;
};

TEST(CommandLine, SplitsLikeTheWindowsRuntime) {
    const SplitCase cases[] = {
        {"", {}},
        {"\"C:\\Program Files\\x.scr\" /p 5", {"C:\\Program Files\\x.scr", "/p", "5"}},
        {"C:\\a\\\"b c\" d", {"C:\\a\\b c", "d"}}, // the program name has no escapes
        {"p   a\t b  ", {"p", "a", "b"}},
        {"p \"ab\\\"c\" \"\\\\\" d", {"p", "ab\"c", "\\", "d"}},
        {"p a\\\\\\b d\"e f\"g h", {"p", "a\\\\\\b", "de fg", "h"}},
        {"p a\\\\\\\"b c d", {"p", "a\\\"b", "c", "d"}},
        {"p a\\\\\\\\\"b c\" d e", {"p", "a\\\\b c", "d", "e"}},
        {"p \"open", {"p", "open"}},
        {"p a\"b\"\" c d", {"p", "ab\" c d"}}, // "" inside quotes, msvcrt's rule
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitWindowsCommandLine(c.line), c.arguments) << c.line;
}

TEST(CommandLine, OwnCommandLineStartsWithTheProgram) {
    std::string line = GetCommandLineA();
    std::vector<std::string> arguments = SplitWindowsCommandLine(line);
    ASSERT_FALSE(arguments.empty());
    EXPECT_NE(arguments[0].find("platform_layer_test"), std::string::npos) << line;
}

// The launcher's command: the system directory, "\", "Halvane.exe /s", unquoted,
// even when the directory holds blanks, and the main program installed as
// "halvane".
TEST(CommandLine, LauncherCommandFindsTheProgramInADirectoryWithBlanks) {
    char pattern[] = "/tmp/halvane-launch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string base = pattern;
    std::string directory = base + "/my saver dir";
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    std::string copy =
        "cp '" HALVANE_PROBE_PROGRAM "' '" + directory + "/halvane'"; // the Linux name
    ASSERT_EQ(system(copy.c_str()), 0);

    setenv("HALVANE_SYSTEM_DIRECTORY", directory.c_str(), 1);
    char command[MAX_PATH];
    UINT length = GetSystemDirectoryA(command, MAX_PATH);
    unsetenv("HALVANE_SYSTEM_DIRECTORY");
    ASSERT_EQ(std::string(command, length), directory);
    std::string line = std::string(command) + "\\Halvane.exe exit 5";
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), DWORD(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    // Split as Windows does, "/tmp/.../my" "saver" "dir\Halvane.exe" "exit" "5":
    // the probe sees "saver" as its command and gives up with 100 or 101.
    EXPECT_TRUE(code == 100 || code == 101) << code;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::string clean = "rm -rf '" + base + "'";
    ASSERT_EQ(system(clean.c_str()), 0);
}

} // namespace
