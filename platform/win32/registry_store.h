// Where the registry file lives, and reading and changing it safely.
//
// Readers take no lock: a change is written to a temporary file, flushed to
// disk and renamed over the old file, so a reader sees the old text or the new
// one, never a part. Changes are serialised between processes with flock on a
// lock file beside it, and each change reads the file again under the lock,
// so two programs saving at once both keep their values.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/win32/registry_file.h"

// $HALVANE_REGISTRY_FILE, else $XDG_CONFIG_HOME/halvane/registry, else
// ~/.config/halvane/registry. Empty when no home directory is known.
std::string RegistryFilePath();

// Reads the registry as it is now; a missing file is an empty registry. False
// (with a message naming `call`) when the file exists but cannot be read.
bool LoadRegistry(const char* call, RegistryFile& file);

// Why this thread's last read or change of the file failed, as the message
// said it ("cannot write /home/a/.config/halvane/registry.tmp: No space left
// on device"); empty before any failure. FormatMessageA gives it as the text
// of ERROR_CANTREAD and ERROR_CANTWRITE.
std::string LastRegistryFailure();

// Runs `change` on the current registry under the lock and writes the result
// when the change says so. `change` returns a registry result code and sets
// `changed`; the file is written only for ERROR_SUCCESS with `changed` set.
// A failure to lock, read or write gives ERROR_CANTWRITE or ERROR_CANTREAD.
LONG ChangeRegistry(const char* call,
                    const std::function<LONG(RegistryFile&, bool& changed)>& change);
