// Process calls with the meaning they have on Windows. The same cases run on
// Windows (under Wine) and against the Linux layer: the Windows C runtime's
// own splitting of a command line is the reference for the layer's.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// This test program's directory, with the separator the platform's paths use.
std::string OwnDirectory(char& separator) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string text(path, length);
    size_t slash = text.find_last_of("\\/");
    separator = text[slash];
    return text.substr(0, slash);
}

std::string ProbePath() {
    char separator;
    std::string directory = OwnDirectory(separator);
    return directory + separator + "halvane_process_probe.exe";
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Starts the probe with the command line and waits; its exit code.
DWORD RunProbe(const std::string& arguments) {
    std::string line = "\"" + ProbePath() + "\" " + arguments;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "CreateProcessA failed for " << line;
        return 0xFFFF;
    }
    EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), DWORD(WAIT_OBJECT_0));
    DWORD code = 0xFFFF;
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

struct SplitCase {
    const char* text;               // what follows "dump FILE" on the command line
    std::vector<std::string> words; // the arguments the child sees after them
    bool canonical;                 // the layer rebuilds exactly this text
};

TEST(ProcessCalls, ChildSeesArgumentsSplitByWindowsRules) {
    const SplitCase cases[] = {
        {"a b c", {"a", "b", "c"}, true},
        {"\"a b\" c", {"a b", "c"}, true},
        {"\"ab\\\"c\" \"\\\\\" d", {"ab\"c", "\\", "d"}, false},
        {"a\\\\\\b d\"e f\"g h", {"a\\\\\\b", "de fg", "h"}, false},
        {"a\\\\\\\"b c d", {"a\\\"b", "c", "d"}, false},
        {"a\\\\\\\\\"b c\" d e", {"a\\\\b c", "d", "e"}, false},
        {"\"\"", {""}, true},
        {"x\\y\\ \"C:\\with blank\\\\\"", {"x\\y\\", "C:\\with blank\\"}, true},
        {"\"a\\\\b c\\\\\"", {"a\\\\b c\\"}, true},
        {"a\t\tb", {"a", "b"}, false},
        {"\"unterminated quote", {"unterminated quote"}, false},
        {"a\"b\"\" c d", {"ab\" c d"}, false}, // "" inside quotes: a quote (msvcrt)
    };
    std::string output = "halvane_process_split.out";
    for (const SplitCase& c : cases) {
        std::remove(output.c_str());
        ASSERT_EQ(RunProbe("dump " + output + " " + c.text), 0u) << c.text;
        std::string dump = ReadFile(output);
        std::vector<std::string> words;
        for (size_t start = 0; start < dump.size();) {
            size_t end = dump.find('\0', start);
            words.push_back(dump.substr(start, end - start));
            start = end + 1;
        }
        EXPECT_EQ(words, c.words) << c.text;
        if (c.canonical) {
            std::string line = ReadFile(output + ".line");
            std::string tail = "dump " + output + " " + c.text;
            ASSERT_GE(line.size(), tail.size()) << line;
            EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
        }
    }
    std::remove(output.c_str());
    std::remove((output + ".line").c_str());
}

TEST(ProcessCalls, ExitCodeAndTermination) {
    EXPECT_EQ(RunProbe("exit 3"), 3u);

    std::string line = "\"" + ProbePath() + "\" sleep 20000";
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 50), DWORD(WAIT_TIMEOUT));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    EXPECT_TRUE(TerminateProcess(process.hProcess, 7));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), DWORD(WAIT_OBJECT_0));
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

TEST(ProcessCalls, MissingProgramIsNotStarted) {
    char line[] = "halvane_no_such_program.exe /s";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    EXPECT_FALSE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &startup, &process));
}

TEST(ProcessCalls, FileNamesAreCutToTheBufferAndTerminated) {
    char full[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, full, sizeof full);
    ASSERT_GT(length, 5u);
    // Never past the buffer. (Windows since Vista also terminates the cut text;
    // Wine does not, so that part is checked for the Linux layer alone.)
    char small[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, 5), 5u);
    EXPECT_EQ(std::string(small, 4), std::string(full, 4));
    EXPECT_EQ(small[5], '#');

    char directory[MAX_PATH];
    UINT needed = GetSystemDirectoryA(nullptr, 0);
    ASSERT_GT(needed, 1u);
    EXPECT_EQ(GetSystemDirectoryA(directory, sizeof directory), needed - 1);
    EXPECT_EQ(GetSystemDirectoryA(directory, needed - 1), needed) << "too small: the size needed";
}

TEST(ProcessCalls, CriticalSectionCanBeEnteredAgainByItsOwner) {
    CRITICAL_SECTION lock;
    InitializeCriticalSection(&lock);
    EnterCriticalSection(&lock);
    EnterCriticalSection(&lock);
    LeaveCriticalSection(&lock);
    LeaveCriticalSection(&lock);
    DeleteCriticalSection(&lock);
}

TEST(ProcessCalls, TickCountAdvancesAcrossSleep) {
    DWORD before = GetTickCount();
    Sleep(60);
    DWORD elapsed = GetTickCount() - before;
    EXPECT_GE(elapsed, 40u); // the Windows tick moves in steps of about 16 ms
    EXPECT_LT(elapsed, 60000u);
}

TEST(ProcessCalls, MissingLibraryGivesNull) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("halvane_no_such_library.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

} // namespace
