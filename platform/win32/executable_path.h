// Where the running executable lives.
#pragma once

#include <string>

// The executable's absolute path (from /proc/self/exe); empty when unknown.
std::string ExecutablePath();

// The directory of ExecutablePath(), without a trailing slash.
std::string ExecutableDirectory();
