// Starting programs, waiting for them, and ending processes.
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/win32/command_line.h"
#include "platform/win32/executable_path.h"
#include "platform/win32/file_handles.h"
#include "platform/win32/layer_report.h"
#include "platform/win32/named_objects.h"

// Runs other programs behind Windows-style handles. CreateProcessA finds the file, splits the
// command line, spawns the child and gives out two handles sharing one Child. Waits, exit-code
// queries and termination turn a handle into its Child through ChildOf and learn of its end
// through Reap, the one place that calls waitpid. CreateThread gives out the same kind of handle,
// marked so that waits and exit-code queries refuse it. The set of live handles is guarded by
// handlesLock.
extern char** environ;

namespace {

// Never a member of `handles`, so functions that accept it must test for it before they call
// ChildOf.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// A started program; its process and thread handles share it.
struct Child {
    // Stays 0 for a thread.
    pid_t pid = 0;
    // Once set, waitpid is not called again: the system may give a collected pid to another
    // process.
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    bool terminated = false; // ended by TerminateProcess, with this exit code
    bool thread = false;     // a thread of this process (CreateThread): only closed
};

// Each handle is its own allocation, so closing hProcess leaves hThread valid; the Child lives
// until its last owner lets go.
struct ChildHandle {
    std::shared_ptr<Child> child;
};

std::mutex handlesLock;
// Handles are looked up here by pointer value before they are dereferenced, so a stray or closed
// one is reported instead of followed.
std::set<ChildHandle*> handles;

std::shared_ptr<Child> ChildOf(const char* call, HANDLE handle) {
    std::lock_guard<std::mutex> guard(handlesLock);
    auto found = handles.find(static_cast<ChildHandle*>(handle));
    if (found == handles.end()) {
        LayerReport(call, "%p is not a process handle of this layer", handle);
        return nullptr;
    }
    // The copy keeps the Child alive for the caller even if another thread closes the handle
    // meanwhile.
    return (*found)->child;
}

HANDLE NewHandle(const std::shared_ptr<Child>& child) {
    ChildHandle* handle = new ChildHandle{child};
    std::lock_guard<std::mutex> guard(handlesLock);
    handles.insert(handle);
    return handle;
}

// Collects the child's end if it has come (or waits for it when `block`).
bool Reap(Child& child, bool block) {
    if (child.ended)
        return true;
    int status = 0;
    pid_t result;
    do {
        result = waitpid(child.pid, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    // With WNOHANG, 0 means the child is still running.
    if (result == 0)
        return false;
    child.ended = true;
    if (result < 0) {
        child.exitCode = 0; // someone else collected it; its code is lost
    } else if (!child.terminated) {
        // An exit with 3 gives 3; death by signal 11 gives 139, as shells report it. A terminated
        // child keeps the code TerminateProcess stored, since its wait status would only tell of
        // SIGKILL.
        child.exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                           : 128u + static_cast<DWORD>(WTERMSIG(status));
    }
    return true;
}

bool IsExecutableFile(const std::string& path) {
    struct stat info;
    // Directories can pass the X_OK test too, hence the check for a regular file.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// `directory` + `name` when it is an executable file; else the first
// executable file in `directory` whose name differs only in case, as Windows
// file names do not tell case apart ("Halvane.exe" finds "halvane.exe").
std::string FindFileIgnoringCase(const std::string& directory, const std::string& name) {
    // Plain joining, so `directory` must end with a slash.
    std::string exact = directory + name;
    if (IsExecutableFile(exact))
        return exact;
    DIR* listing = opendir(directory.c_str());
    if (!listing)
        return std::string();
    std::string found;
    while (dirent* entry = readdir(listing)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0 &&
            IsExecutableFile(directory + entry->d_name)) {
            found = directory + entry->d_name;
            break;
        }
    }
    closedir(listing);
    return found;
}

// The file a Windows program path names: "\" separates directories, a bare
// name is looked for beside this program, in the current directory and on
// PATH, "name.exe" may be installed as "name", and case does not matter.
std::string FindProgram(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    std::vector<std::string> places;
    // A path with a slash is tried only as given, never searched for on PATH.
    if (path.find('/') != std::string::npos) {
        places.push_back(path);
    } else {
        places.push_back(ExecutableDirectory() + "/" + path);
        places.push_back(path);
        const char* searchPath = getenv("PATH");
        std::string list = searchPath ? searchPath : "";
        // For "/bin:/usr/bin" (13 characters) start goes 0, 5, 14 and the loop ends. Empty entries
        // are skipped.
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            if (end > start)
                places.push_back(list.substr(start, end - start) + "/" + path);
            start = end + 1;
        }
    }
    // Every spelling is tried in one place before the next place, so an earlier directory wins
    // over a closer spelling in a later one.
    for (const std::string& place : places) {
        size_t slash = place.rfind('/');
        // The slash stays with the directory: "/opt/Tool" splits into "/opt/" and "Tool".
        std::string directory = slash == std::string::npos ? "./" : place.substr(0, slash + 1);
        std::string name = slash == std::string::npos ? place : place.substr(slash + 1);
        // "tool" is also tried as "tool.exe", and "tool.exe" as "tool", while "tool.v2" is tried
        // only as it stands.
        bool hasExtension = name.find('.') != std::string::npos;
        bool isExe = name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0;
        std::vector<std::string> names = {name};
        if (!hasExtension)
            names.push_back(name + ".exe");
        if (isExe)
            names.push_back(name.substr(0, name.size() - 4));
        for (const std::string& candidate : names) {
            std::string found = FindFileIgnoringCase(directory, candidate);
            if (!found.empty())
                return found;
        }
    }
    return std::string();
}

// The program of a command line without an application name. An unquoted path
// with blanks is ambiguous; like Windows, try each blank as its end in turn.
std::string ProgramOfCommandLine(const std::string& commandLine) {
    size_t start = commandLine.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    if (commandLine[start] == '"')
        return FindProgram(WindowsProgramName(commandLine.substr(start)));
    // "my tools/run -x" is tried as "my", then "my tools/run", then the whole line; the first
    // program found wins. The last round has no blank left and returns whatever FindProgram gives,
    // even an empty string.
    for (size_t end = commandLine.find_first_of(" \t", start);;
         end = commandLine.find_first_of(" \t", end + 1)) {
        std::string found = FindProgram(
            commandLine.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!found.empty() || end == std::string::npos)
            return found;
    }
}

// "NAME=value\0NAME=value\0\0" -> the list posix_spawn takes.
std::vector<std::string> EnvironmentBlock(const char* block) {
    std::vector<std::string> variables;
    // An empty string ends the block; a null block gives an empty list.
    while (block && *block) {
        variables.emplace_back(block);
        block += variables.back().size() + 1;
    }
    return variables;
}

} // namespace

HANDLE GetCurrentProcess() {
    return kCurrentProcess;
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID environment, LPCSTR currentDirectory,
                    LPSTARTUPINFOA, LPPROCESS_INFORMATION information) {
    if (!applicationName && !commandLine) {
        LayerReport("CreateProcessA", "needs an application name or a command line");
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without a command line, the application name also supplies the arguments.
    std::string line = commandLine ? commandLine : applicationName;
    std::string program =
        applicationName ? FindProgram(applicationName) : ProgramOfCommandLine(line);
    if (program.empty()) {
        LayerReport("CreateProcessA", "no program found for \"%s\"",
                    applicationName ? applicationName : line.c_str());
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }

    std::vector<std::string> arguments = SplitWindowsCommandLine(line);
    if (arguments.empty())
        arguments.push_back(program);
    std::vector<char*> argv;
    // These pointers refer into `arguments`, which must not change or go away before the spawn;
    // the same holds for envp and `variables`.
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    std::vector<std::string> variables = EnvironmentBlock(static_cast<const char*>(environment));
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(&variable[0]);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The change of directory happens in the child; this process keeps its own.
    if (currentDirectory)
        posix_spawn_file_actions_addchdir_np(&actions, currentDirectory);
    pid_t pid = 0;
    // The choice rests on `environment`, not on envp: a null pointer inherits this program's
    // variables, while an empty block starts the child with none.
    int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                            environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        LayerReport("CreateProcessA", "cannot start %s: %s", program.c_str(), strerror(error));
        SetLastError(error == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }

    auto child = std::make_shared<Child>();
    child->pid = pid;
    if (information) {
        // The caller has to close both handles.
        information->hProcess = NewHandle(child);
        information->hThread = NewHandle(child);
        information->dwProcessId = static_cast<DWORD>(pid);
        // On Linux a process's first thread has the process's own id.
        information->dwThreadId = static_cast<DWORD>(pid);
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    if (handle == kCurrentProcess) {
        LayerReport("WaitForSingleObject", "a process cannot wait for its own end");
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    std::shared_ptr<Child> child = ChildOf("WaitForSingleObject", handle);
    if (child && child->thread)
        LayerReport("WaitForSingleObject", "waiting for a thread is not offered");
    if (!child || child->thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    if (milliseconds == INFINITE) {
        Reap(*child, true);
        return WAIT_OBJECT_0;
    }
    DWORD start = GetTickCount();
    while (!Reap(*child, false)) {
        // Unsigned subtraction survives the wrap of the tick count: 0x10 - 0xFFFFFFF0 is 32. A
        // timeout of 0 polls once and returns without sleeping.
        if (GetTickCount() - start >= milliseconds)
            return WAIT_TIMEOUT;
        Sleep(1);
    }
    return WAIT_OBJECT_0;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    if (!exitCode)
        return FALSE;
    if (process == kCurrentProcess) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    std::shared_ptr<Child> child = ChildOf("GetExitCodeProcess", process);
    if (child && child->thread)
        LayerReport("GetExitCodeProcess", "a thread handle is not a process");
    if (!child || child->thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Without this poll, a child that ended unwaited would still show STILL_ACTIVE.
    Reap(*child, false);
    *exitCode = child->exitCode;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    if (handle == kCurrentProcess || CloseFileHandle(handle) || CloseMutexHandle(handle))
        return TRUE;
    ChildHandle* closing = static_cast<ChildHandle*>(handle);
    {
        std::lock_guard<std::mutex> guard(handlesLock);
        if (handles.erase(closing) == 0) {
            LayerReport("CloseHandle", "%p is not a handle of this layer", handle);
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    // Collect an ended child now so that it does not linger as a zombie.
    if (closing->child.use_count() == 1 && !closing->child->thread)
        Reap(*closing->child, false);
    delete closing;
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    if (process == kCurrentProcess) {
        // Like Windows: no clean-up handlers run. Buffered output is written
        // first, which costs nothing and keeps test logs whole.
        fflush(nullptr);
        _exit(static_cast<int>(exitCode));
    }
    std::shared_ptr<Child> child = ChildOf("TerminateProcess", process);
    if (!child) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Must come before the kill: once the child is collected, its pid may belong to another
    // process.
    if (Reap(*child, false)) {
        SetLastError(ERROR_ACCESS_DENIED); // it has already ended
        return FALSE;
    }
    // Set before the signal so that Reap keeps the caller's code instead of 137 (128 + 9).
    child->terminated = true;
    child->exitCode = exitCode;
    kill(child->pid, SIGKILL);
    return TRUE;
}

void ExitProcess(UINT exitCode) {
    // Unlike TerminateProcess, this runs atexit handlers and static destructors.
    exit(static_cast<int>(exitCode));
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD, LPDWORD threadId) {
    if (threadId)
        *threadId = 0;
    if (!start) {
        LayerReport("CreateThread", "no start routine");
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        // Detached because nothing joins it; destroying a joinable std::thread would end the
        // program. The routine's return value is dropped.
        std::thread([start, parameter] { start(parameter); }).detach();
    } catch (const std::system_error& error) {
        LayerReport("CreateThread", "%s", error.what());
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto thread = std::make_shared<Child>();
    // Tells CloseHandle that there is no process to collect; closing the handle leaves the thread
    // running.
    thread->thread = true;
    return NewHandle(thread);
}
