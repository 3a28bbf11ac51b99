// The switch table of the command line, free of windows so that it can be
// tested on its own. RSaver::ParseCommandLine adds the single-instance rule.
#pragma once

#include <windows.h>

#include "shell/run_mode.h"

// What a command line asks for: the run mode and the number after the switch
// letter (0 when there is none, or for switches that take no number).
struct ParsedSwitches {
    RunMode mode = RunMode::Saver;
    DWORD number = 0;
};

// Skips the program name (quoted, or up to the first blank), finds the first
// "/" or "-" and reads the letter after it in either case: a Password, c
// Config, p Preview, t Test, anything else Saver. After a, c and p the first
// decimal number that follows is the window handle ("/p 1234", "/p:1234" and
// "/p1234" all give 1234). A number too long for 32 bits stops growing at
// 0xFFFFFFFF rather than wrapping round to some other window.
ParsedSwitches ParseSwitches(const char* commandLine);
