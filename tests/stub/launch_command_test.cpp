// The command that starts the main program: quoted path and application name
// for every system directory, and nothing at all when it would not fit.
#include "stub/launch_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LaunchCommand, PathIsQuotedAndGivenAsTheApplication) {
    struct Case {
        const char* directory;
        const char* application;
        const char* commandLine;
    } cases[] = {
        {"C:\\Windows\\system32", "C:\\Windows\\system32\\Halvane.exe",
         "\"C:\\Windows\\system32\\Halvane.exe\" /s"},
        // A closing separator is not doubled.
        {"C:\\Windows\\system32\\", "C:\\Windows\\system32\\Halvane.exe",
         "\"C:\\Windows\\system32\\Halvane.exe\" /s"},
        // Blanks stay inside the quotes: "C:\Program" is never started.
        {"C:\\Program Files\\Halvane", "C:\\Program Files\\Halvane\\Halvane.exe",
         "\"C:\\Program Files\\Halvane\\Halvane.exe\" /s"},
        // The Linux layer's system directory is the installation's.
        {"/opt/hal vane/bin", "/opt/hal vane/bin\\Halvane.exe",
         "\"/opt/hal vane/bin\\Halvane.exe\" /s"},
        {"", "\\Halvane.exe", "\"\\Halvane.exe\" /s"},
    };
    for (const Case& c : cases) {
        LaunchCommand command = MainProgramCommand(c.directory);
        EXPECT_EQ(command.application, c.application) << c.directory;
        EXPECT_EQ(command.commandLine, c.commandLine) << c.directory;
    }
}

TEST(LaunchCommand, TooLongForTheBufferStartsNothing) {
    // 259 characters fit the 260-character buffer with the terminator.
    const size_t fixed = std::string("\"\\Halvane.exe\" /s").size();
    std::string fits(259 - fixed, 'd');
    EXPECT_EQ(MainProgramCommand(fits).commandLine.size(), 259u);
    std::string longer(260 - fixed, 'd');
    EXPECT_TRUE(MainProgramCommand(longer).commandLine.empty());
    EXPECT_TRUE(MainProgramCommand(longer).application.empty());
}

} // namespace
