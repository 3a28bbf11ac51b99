// CreateFileA, GetFileType and WriteFile over POSIX files.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/file_handles.h"
#include "platform/win32/layer_report.h"

namespace {

struct FileHandle {
    int fd = -1;
    DWORD type = FILE_TYPE_UNKNOWN;
};

std::mutex handlesLock;
std::set<FileHandle*> handles;

// The descriptor behind a handle of this layer, or null.
FileHandle* Find(HANDLE handle) {
    std::lock_guard<std::mutex> guard(handlesLock);
    auto found = handles.find(static_cast<FileHandle*>(handle));
    return found == handles.end() ? nullptr : *found;
}

DWORD TypeOf(mode_t mode) {
    if (S_ISREG(mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(mode) || S_ISSOCK(mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

// The Windows code for why an open or a write failed. A reason with no such
// code is also said on standard error, so that it is not lost.
DWORD CodeOf(const char* call, int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND; // with O_CREAT, a folder on the way is missing
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    case ENXIO:
        return ERROR_PIPE_NOT_CONNECTED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case EPIPE:
        return ERROR_NO_DATA;
    default:
        LayerReport(call, "%s", strerror(error));
        return ERROR_WRITE_FAULT;
    }
}

} // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE) {
    if (!fileName || desiredAccess != GENERIC_WRITE || creationDisposition != CREATE_ALWAYS ||
        (flagsAndAttributes != 0 && flagsAndAttributes != FILE_ATTRIBUTE_NORMAL)) {
        LayerReport("CreateFileA", "only GENERIC_WRITE with CREATE_ALWAYS is supported");
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // O_NONBLOCK: opening a named pipe for writing would otherwise wait for a
    // reader. O_TRUNC empties only a regular file (pipes and devices ignore it).
    int fd = open(fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        SetLastError(CodeOf("CreateFileA", errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        int statError = errno;
        close(fd);
        SetLastError(CodeOf("CreateFileA", statError));
        return INVALID_HANDLE_VALUE;
    }
    FileHandle* file = new FileHandle;
    file->fd = fd;
    file->type = TypeOf(info.st_mode);
    // A regular file never blocks; the flag stays on pipes and devices so that
    // a write fails instead of waiting for a reader that does not read.
    if (file->type == FILE_TYPE_DISK)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::lock_guard<std::mutex> guard(handlesLock);
    handles.insert(file);
    SetLastError(ERROR_SUCCESS);
    return file;
}

DWORD GetFileType(HANDLE handle) {
    FileHandle* file = Find(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(ERROR_SUCCESS);
    return file->type;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped) {
    if (bytesWritten)
        *bytesWritten = 0;
    FileHandle* file = Find(handle);
    if (!file) {
        LayerReport("WriteFile", "%p is not a file handle of this layer", handle);
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (overlapped || (!buffer && bytesToWrite > 0)) {
        LayerReport("WriteFile", "only plain writes from a buffer are supported");
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const char* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < bytesToWrite) {
        ssize_t put = write(file->fd, bytes + done, bytesToWrite - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            SetLastError(put < 0 ? CodeOf("WriteFile", errno) : ERROR_WRITE_FAULT);
            if (bytesWritten)
                *bytesWritten = done;
            return FALSE;
        }
        done += static_cast<DWORD>(put);
    }
    if (bytesWritten)
        *bytesWritten = done;
    return TRUE;
}

bool CloseFileHandle(HANDLE handle) {
    FileHandle* file = static_cast<FileHandle*>(handle);
    {
        std::lock_guard<std::mutex> guard(handlesLock);
        if (handles.erase(file) == 0)
            return false;
    }
    close(file->fd);
    delete file;
    return true;
}
