// Opening an address with the shell: the home page, the DirectX download page,
// or a plain e-mail address in the mail program.
#pragma once

#include <string>

// The text handed to the shell: "mailto:" and the address when a "@" comes
// before the first "%", "/" or ":", the address unchanged otherwise. Empty
// when that does not fit the 256-character buffer (255 characters and the
// terminating zero).
std::string ShellTextForAddress(const char* address);

// Opens the address with ShellExecuteA "open" (no owner, parameters or
// directory; SW_SHOW).
void OpenAddress(const char* address);
