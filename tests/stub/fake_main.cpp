// Stand-in for the main program in the screensaver file's tests, the same
// program on both platforms: notes each start with its command line in the
// file HALVANE_FAKE_MAIN_LOG, stays HALVANE_FAKE_MAIN_MS milliseconds, and
// notes its end.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Note(const char* log, const char* what, const char* detail) {
    if (FILE* file = std::fopen(log, "a")) {
        std::fprintf(file, "%s %s\n", what, detail);
        std::fclose(file);
    }
}

} // namespace

int main() {
    const char* log = std::getenv("HALVANE_FAKE_MAIN_LOG");
    const char* stay = std::getenv("HALVANE_FAKE_MAIN_MS");
    if (!log)
        return 2;
    Note(log, "start", GetCommandLineA());
    Sleep(stay ? static_cast<DWORD>(std::atoi(stay)) : 0);
    Note(log, "end", "");
    return 0;
}
