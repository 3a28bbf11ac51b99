// The layer's file handles, for CloseHandle (which also closes process handles).
#pragma once

#include <windows.h>

// Closes `handle` when it is a file handle of this layer; false otherwise.
bool CloseFileHandle(HANDLE handle);
