// Windows command lines: joining arguments into one text and splitting it again.
//
// A Windows program receives its command line as one text and its C runtime
// splits it into arguments. The rules: blanks (space, tab) separate
// arguments; "..." groups; a quote preceded by backslashes gives one backslash
// per pair and, for an odd count, a literal quote; other backslashes are
// literal. The program name (the first word) is special: quotes only group,
// backslashes are always literal.
#pragma once

#include <string>
#include <vector>

// The command line that the rules split back into exactly these arguments
// (the first is the program name, quoted when it holds blanks).
std::string JoinWindowsCommandLine(const std::vector<std::string>& arguments);

// Splits a command line into arguments the way the Windows C runtime does.
std::vector<std::string> SplitWindowsCommandLine(const std::string& commandLine);

// The program name at the start of a command line: the quoted text, or the text
// up to the first blank.
std::string WindowsProgramName(const std::string& commandLine);
