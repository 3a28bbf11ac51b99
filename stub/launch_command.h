// The command that starts the main program for a full-screen run: its path in
// the system directory, and a command line that names it quoted, so that a
// directory with blanks cannot be split into another program's name.
#pragma once

#include <string>

struct LaunchCommand {
    std::string application; // "<dir>\Halvane.exe"
    std::string commandLine; // "\"<dir>\Halvane.exe\" /s"
};

// The main program's file name in the system directory.
const char* const kMainProgramName = "Halvane.exe";

// Builds the command for a system directory (with or without a closing "\").
// Empty when the result would not fit the 260-character buffers.
LaunchCommand MainProgramCommand(const std::string& systemDirectory);
