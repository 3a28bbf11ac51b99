// ShellExecuteA "open": the address goes to xdg-open as one argument, started
// with fork and execvp, never through a command shell. The opener runs in a
// grandchild so that it outlives us without leaving a zombie behind, and a
// close-on-exec pipe tells whether it could be started at all.
#include <windows.h>

#include "platform/win32/layer_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs in the grandchild: reports errno through the pipe if exec fails.
[[noreturn]] void StartOpener(const char* file, const char* directory, int reportFd) {
    if (directory && *directory && chdir(directory) != 0) {
        int error = errno;
        (void)!write(reportFd, &error, sizeof error);
        _exit(127);
    }
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(file), nullptr};
    execvp(program, argv);
    int error = errno;
    (void)!write(reportFd, &error, sizeof error);
    _exit(127);
}

} // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR directory, int) {
    auto result = [](intptr_t code) { return reinterpret_cast<HINSTANCE>(code); };
    if (verb && std::strcmp(verb, "open") != 0) {
        LayerReport("ShellExecuteA", "verb \"%s\" is not offered", verb);
        return result(SE_ERR_NOASSOC);
    }
    if (!file || !*file)
        return result(SE_ERR_FNF);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return result(SE_ERR_OOM);
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return result(SE_ERR_OOM);
    }
    if (child == 0) {
        close(report[0]);
        pid_t grandchild = fork();
        if (grandchild < 0) {
            int error = errno;
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        if (grandchild == 0)
            StartOpener(file, directory, report[1]);
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        LayerReport("ShellExecuteA", "cannot start xdg-open: %s", std::strerror(error));
        return result(error == ENOENT   ? SE_ERR_NOASSOC
                      : error == EACCES ? SE_ERR_ACCESSDENIED
                                        : SE_ERR_FNF);
    }
    return result(42);
}
