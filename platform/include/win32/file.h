// Win32 file output of the Linux layer: creating a file, writing to it and
// asking what kind of file a handle stands for.
//
// The programs write only small files of their own (the test aid's pictures
// and report), so only CREATE_ALWAYS with GENERIC_WRITE is supported. As on
// Windows, creating never waits: a named pipe with no reader fails with
// ERROR_PIPE_NOT_CONNECTED, and one with a reader opens as FILE_TYPE_PIPE,
// whose writes fail rather than wait when the pipe is full. Handles are
// released with CloseHandle.
#pragma once

#include "win32/base.h"
#include "win32/process.h"

#define GENERIC_WRITE 0x40000000UL
#define CREATE_ALWAYS 2
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// What GetFileType says a handle is: a file on a disk, a character device
// (a terminal, /dev/null), a pipe or socket, or unknown.
#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003

// The reasons these calls fail with, besides ERROR_ACCESS_DENIED (also for a
// directory), ERROR_INVALID_HANDLE and ERROR_INVALID_PARAMETER.
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_WRITE_FAULT 29L
#define ERROR_DISK_FULL 112L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_NO_DATA 232L
#define ERROR_PIPE_NOT_CONNECTED 233L
#define ERROR_CANT_RESOLVE_FILENAME 1921L

struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

// Creates the file, or opens and empties it when it exists; symbolic links
// are followed. INVALID_HANDLE_VALUE and the reason in GetLastError when it
// cannot be opened. Share mode, security and template are accepted and not
// used; the attributes must be FILE_ATTRIBUTE_NORMAL.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// FILE_TYPE_DISK for a regular file, FILE_TYPE_CHAR, FILE_TYPE_PIPE, or
// FILE_TYPE_UNKNOWN (with ERROR_INVALID_HANDLE for a handle that is not one).
DWORD GetFileType(HANDLE file);

// Writes all the bytes, or fails with the reason; no overlapped writes.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped);
