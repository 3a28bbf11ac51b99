// Writing the test aid's pictures and report: only to regular files, never
// waiting, and never silently failing.
//
// The paths come from the environment, so anything may stand there: a named
// pipe (opening it for writing would wait for a reader for ever, and a key
// could not end the saver), a device, a directory, a missing folder. The
// file is opened with CreateFileA, which does not wait on either platform,
// and kept only when GetFileType says it is a file on a disk; every failure
// is said on standard error, and the run goes on.
#include "device/frame_capture.h"

#include <windows.h>

#include <cstdio>

namespace {

// The system's text for an error code, without its line break.
std::string ReasonOf(DWORD code) {
    char text[256];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    while (length > 0 &&
           (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.'))
        --length;
    if (length == 0)
        return "error " + std::to_string(code);
    return std::string(text, length);
}

void SayCannotWrite(const char* what, const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "halvane: cannot write the %s %s: %s\n", what, path.c_str(),
                 reason.c_str());
}

} // namespace

bool WriteAidFile(const char* what, const std::string& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SayCannotWrite(what, path, ReasonOf(GetLastError()));
        return false;
    }
    DWORD type = GetFileType(file);
    if (type != FILE_TYPE_DISK) {
        CloseHandle(file);
        SayCannotWrite(what, path,
                       type == FILE_TYPE_PIPE   ? "it is a pipe, not a regular file"
                       : type == FILE_TYPE_CHAR ? "it is a device, not a regular file"
                                                : "it is not a regular file");
        return false;
    }
    DWORD written = 0;
    bool ok = bytes.empty() ||
              WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    DWORD writeError = GetLastError();
    CloseHandle(file);
    if (!ok || written != bytes.size()) {
        SayCannotWrite(what, path, ReasonOf(ok ? ERROR_WRITE_FAULT : writeError));
        return false;
    }
    return true;
}
