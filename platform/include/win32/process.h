// Win32 process, module, timing and locking functions of the Linux layer.
//
// What the shell and the launcher need from the process: tick counts and
// sleeping, the frame lock, the command line as Windows would hand it over,
// the program's own directory and file name, loading the Direct3D 9 layer as
// "d3d9.dll", starting the main program and waiting for it, and ending the
// process. Handles returned here are released with CloseHandle.
#pragma once

#include "win32/base.h"

// Calls of this layer that fail leave their reason here, as on Windows.
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_MR_MID_NOT_FOUND 317L
DWORD GetLastError();
void SetLastError(DWORD error);

// FormatMessageA with FORMAT_MESSAGE_FROM_SYSTEM (and IGNORE_INSERTS): the text
// of an error code into `buffer`, ended by a line break as on Windows; the
// length without the zero, or 0 for an unknown code or a short buffer. The
// registry file's codes ERROR_CANTREAD and ERROR_CANTWRITE give the reason of
// this thread's last failure, naming the file. No other flags are supported.
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, void* arguments);

// ---- Time ----

// Milliseconds since an arbitrary start (the boot), as 32 bits: wraps after
// about 49.7 days, so compare tick counts by unsigned difference.
DWORD GetTickCount();

// Suspends the calling thread for at least the given milliseconds; 0 yields,
// INFINITE never returns.
void Sleep(DWORD milliseconds);

// ---- Critical sections (recursive locks, as on Windows) ----

struct CRITICAL_SECTION {
    alignas(8) unsigned char opaque[64]; // holds the layer's lock; never touched directly
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

// Prepares the lock; must precede every other use.
void InitializeCriticalSection(LPCRITICAL_SECTION section);
// Waits for the lock; the thread that holds it may enter again.
void EnterCriticalSection(LPCRITICAL_SECTION section);
// Leaves once per enter.
void LeaveCriticalSection(LPCRITICAL_SECTION section);
// Frees the lock; it must not be held.
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// ---- Command line and the program's own files ----

// The process's command line as one text, rebuilt from its arguments with the
// Windows quoting rules (a program path with blanks is quoted; arguments are
// quoted and escaped the way the C runtime of Windows splits them again).
LPSTR GetCommandLineA();

// The directory the program is installed in (the running executable's
// directory), without a trailing separator. Returns the length copied, or the
// size needed including the terminating zero when the buffer is too small.
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);

// The running executable for a null name; null for any other name.
HMODULE GetModuleHandleA(LPCSTR moduleName);

// Path of a library loaded with LoadLibraryA, or of the executable for any
// other handle (null, GetModuleHandleA(nullptr), an instance handle). The text
// is cut to the buffer and terminated; the result is then the buffer size and
// the last error ERROR_INSUFFICIENT_BUFFER, as on Windows.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// ---- Libraries ----

typedef INT_PTR (*FARPROC)();

// Loads a library. "name.dll" means our shared library libhalvane-name.so,
// looked for beside the executable, then in the installation's library
// directory; "d3d9.dll" is the Direct3D 9 layer. Null (with a message on
// standard error) when it or something it needs, such as OpenGL, is missing.
HMODULE LoadLibraryA(LPCSTR fileName);

// The address of an exported C function; null when the library lacks it. A
// handle that is not a loaded library searches the program and its libraries.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// Unloads a library loaded with LoadLibraryA (once per load); FALSE for any
// other handle.
BOOL FreeLibrary(HMODULE module);

// ---- Processes ----

#define STILL_ACTIVE 0x103
#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100
#define WAIT_OBJECT_0 0x00000000
#define WAIT_TIMEOUT 0x00000102
#define WAIT_FAILED 0xFFFFFFFF

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
typedef STARTUPINFOA* LPSTARTUPINFOA;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

// Pseudo handle of the calling process; needs no CloseHandle.
HANDLE GetCurrentProcess();

// Starts a program without a shell. The program is the application name, or
// else the first word of the command line (quoted, or up to a blank; an
// unquoted path with blanks is tried word by word, as Windows does). The
// command line is split into the new program's arguments with the Windows
// quoting rules. "\" in the program path is a directory separator, a missing
// "name.exe" is also tried as "name", and file names match without regard to
// case, as on Windows ("Halvane.exe" starts "halvane"). Security attributes, handle
// inheritance, creation flags and the start-up information are accepted and
// not used.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine,
                    LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);

// Waits until a process (or its main thread) has ended, or the milliseconds
// (INFINITE: no limit) have passed: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// The exit code of an ended process, or STILL_ACTIVE.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// Releases a handle made by this layer.
BOOL CloseHandle(HANDLE handle);

// ---- Named objects ----

// CreateMutexA's answer, with a handle, when the name was already taken.
#define ERROR_ALREADY_EXISTS 183L

// Makes the named mutex `name`, or opens it when it exists: then the last
// error is ERROR_ALREADY_EXISTS (else ERROR_SUCCESS). Deciding which is one
// atomic step across processes. The object lives while any process holds a
// handle to it. Names are per X display ("Local\" and "Global\" alike); a
// program drawn into a screensaver daemon's window has that window's own.
// Only the name is offered: the handle cannot be waited for or owned
// (initialOwner TRUE and unnamed mutexes fail with ERROR_INVALID_PARAMETER).
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);

// Ends a process at once with the exit code: no clean-up handlers run. For
// the calling process (GetCurrentProcess()) this does not return.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

// Ends the calling process through the normal exit path.
[[noreturn]] void ExitProcess(UINT exitCode);

// ---- Threads ----

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

// Starts a thread running `start(parameter)`. Stack size, security attributes
// and creation flags are accepted and not used; the thread id is 0. The
// handle can only be closed (which leaves the thread running): waiting for a
// thread or reading its exit code is not offered.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creationFlags,
                    LPDWORD threadId);
