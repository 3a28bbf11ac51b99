// Child processes of the Linux tests: a wait with a bound, so that a child
// stuck in the code under test fails the case instead of hanging the suite,
// and a program that holds a file lock while stopped (kill -STOP, a debugger).
#pragma once

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// Waits up to `seconds` for `child` to end. A child still running then is
// killed and reaped. Returns whether it ended by itself.
inline bool WaitForChildWithin(pid_t child, int* status, int seconds) {
    pid_t ended = 0;
    for (int tenth = 0; tenth < seconds * 10 && ended == 0; ++tenth) {
        ended = waitpid(child, status, WNOHANG);
        if (ended == 0)
            usleep(100000);
    }
    if (ended != 0)
        return true;
    kill(child, SIGKILL);
    waitpid(child, status, 0);
    return false;
}

// Starts a program that takes an exclusive flock on `lockPath` and stops
// itself. Returns its process once it is stopped holding the lock, or -1 when
// it could not take it. End it with kill(SIGKILL) and waitpid.
inline pid_t HoldLockStopped(const std::string& lockPath) {
    pid_t holder = fork();
    if (holder < 0)
        return -1;
    if (holder == 0) {
        int lock = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
        if (lock < 0 || flock(lock, LOCK_EX) != 0)
            _exit(1);
        raise(SIGSTOP);
        _exit(0);
    }
    int status = 0;
    if (waitpid(holder, &status, WUNTRACED) != holder)
        return -1;
    if (!WIFSTOPPED(status))
        return -1; // it ended, and is reaped
    return holder;
}
