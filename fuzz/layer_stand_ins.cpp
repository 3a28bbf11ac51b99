// Stand-ins for the few calls of windows and GDI that the reader files also
// hold beside the readers (the single-instance rule of the command line, the
// stock brush of DeleteObject). No harness reaches them: each one stops the
// run, so that a harness that did would show it at once.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "shell/hand_over.h"

namespace {

[[noreturn]] void Unexpected(const char* call) {
    std::fprintf(stderr, "fuzz harness reached %s, which it stands in for\n", call);
    std::abort();
}

} // namespace

HWND FindWindowA(LPCSTR, LPCSTR) {
    Unexpected("FindWindowA");
}

HGDIOBJ GetStockObject(int) {
    Unexpected("GetStockObject");
}

void HandOverAndEnd(HWND) {
    Unexpected("HandOverAndEnd");
}
