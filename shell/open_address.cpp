// OpenAddress.
#include "shell/open_address.h"

#include <windows.h>

#include <shellapi.h>

namespace {
const size_t kAddressBuffer = 256;
} // namespace

std::string ShellTextForAddress(const char* address) {
    std::string text;
    if (!address)
        return text;
    // The scan stops at the first separator, so "a@b" gets the prefix but "x/a@b" does not.
    for (const char* p = address; *p && *p != '%' && *p != '/' && *p != ':'; ++p) {
        if (*p == '@') {
            text = "mailto:";
            break;
        }
    }
    // The prefix counts towards the limit: its 7 characters leave 248 for a mail address.
    text += address;
    // A cut address would open some other page: open none instead.
    if (text.size() > kAddressBuffer - 1)
        text.clear();
    return text;
}

void OpenAddress(const char* address) {
    std::string text = ShellTextForAddress(address);
    if (text.empty())
        return;
    ShellExecuteA(nullptr, "open", text.c_str(), nullptr, nullptr, SW_SHOW);
}
