/*
 * Resolves the /proc/self/exe link to get the program's path, then cuts it at the last slash to
 * get the directory.
 */
#include "platform/win32/executable_path.h"

#include <climits>
#include <unistd.h>

std::string ExecutablePath() {
    char path[PATH_MAX];
    // readlink adds no terminator, so the returned length alone bounds the string.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    return std::string(path, static_cast<size_t>(length));
}

std::string ExecutableDirectory() {
    std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // For a program directly under the root, cutting at slash 0 would leave nothing, so "/" is
    // returned.
    return slash == 0 ? "/" : path.substr(0, slash);
}
