// FormatMessageA: the texts of the error codes this layer returns.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/layer_report.h"
#include "platform/win32/registry_store.h"

namespace {

// The text is kept without a line end; FormatMessageA adds that when it builds the message.
struct CodeText {
    DWORD code;
    const char* text;
};

// The system's texts for the codes the layer's calls give.
const CodeText kTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_NO_DATA, "The pipe is being closed."},
    {ERROR_PIPE_NOT_CONNECTED, "No process is on the other end of the pipe."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_CANTREAD, "The configuration registry key could not be read."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_KEY_DELETED,
     "Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system."},
};

} // namespace

// Looks the code up in kTexts and copies the text with a line end into the caller's buffer.
// Returns the length without the terminator, or 0 with the reason in the last error; a success
// leaves the last error as it was.
DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size,
                     void*) {
    // FORMAT_MESSAGE_IGNORE_INSERTS is accepted but changes nothing, as inserts are not expanded
    // here. Other flags are refused because they change what the arguments mean: with
    // FORMAT_MESSAGE_ALLOCATE_BUFFER, for example, the buffer argument would be the place to store
    // a pointer.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) ||
        (flags & ~(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS)) || !buffer) {
        LayerReport("FormatMessageA", "only FORMAT_MESSAGE_FROM_SYSTEM into a buffer is supported");
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text;
    for (const CodeText& entry : kTexts) {
        if (entry.code == messageId)
            text = entry.text;
    }
    // No entry in the table has an empty text, so empty means that the code was not found.
    if (text.empty()) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // The registry lives in a file here: say which file, and what went wrong.
    if (messageId == ERROR_CANTREAD || messageId == ERROR_CANTWRITE) {
        std::string detail = LastRegistryFailure();
        if (!detail.empty()) {
            // toupper is undefined for negative values, which a plain char above 0x7F can be;
            // hence the cast to unsigned char first.
            detail[0] = static_cast<char>(toupper(static_cast<unsigned char>(detail[0])));
            // The detail replaces the table's text; without a detail the general text stays.
            text = detail + ".";
        }
    }
    text += "\r\n";
    // An equal size is refused too, since the terminator needs a byte: "Access is denied." is 17
    // characters, 19 with the line end, so it needs a size of at least 20 and returns 19.
    if (text.size() >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}
