// The Linux layer's process basics: the tick count's wrap, critical sections
// between threads, and libraries found the way "d3d9.dll" is.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/win32/tick_count.h"

namespace {

// Checks four basics the Windows calls must give on Linux: tick arithmetic modulo 2^32, a lock its
// owner may take twice, loading a library by its Windows name, and questions about the running
// program's own handle. The library tests build their expected paths from the program's own
// location. They therefore need the executable to be called platform_layer_test, the probe library
// to lie in its directory, and that directory to be writable.
TEST(TickCount, MillisecondsCutToThirtyTwoBits) {
    struct Case {
        unsigned long long seconds;
        unsigned long nanoseconds;
        DWORD offset;
        DWORD expected;
    };
    // Part milliseconds are cut, not rounded: 1 s and 999999999 ns give 1999. At 4294967 s, 295 ms
    // makes 4294967295, the largest 32-bit value, so 300 ms comes out as 4.
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 999999999, 0, 1999},
        {4294967, 295000000, 0, 4294967295u}, // the last tick before the wrap
        {4294967, 296000000, 0, 0},           // ...and the wrap
        {4294967, 300000000, 0, 4},
        {10, 0, 0xFFFFFFF0u, 10000u - 16u}, // a test offset wraps the same way
    };
    for (const Case& c : cases)
        EXPECT_EQ(TickCountFromMonotonic(c.seconds, c.nanoseconds, c.offset), c.expected)
            << c.seconds << "." << c.nanoseconds;
    // The loop's rule still sees 30 ms across the wrap.
    DWORD before = TickCountFromMonotonic(4294967, 280000000, 0);
    // before is 4294967280 and after has wrapped to 14; the unsigned subtraction wraps too and
    // gives 30.
    DWORD after = TickCountFromMonotonic(4294967, 310000000, 0);
    EXPECT_EQ(after - before, 30u);
}

TEST(CriticalSection, KeepsOutOtherThreads) {
    CRITICAL_SECTION lock;
    InitializeCriticalSection(&lock);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                EnterCriticalSection(&lock);
                EnterCriticalSection(&lock); // the owner enters again
                // Reading and storing are separate steps, so without exclusion two threads could
                // both read 7 and both store 8, and the total would fall short.
                long seen = counter;
                counter = seen + 1;
                // Each enter needs its own leave; the lock is free for other threads only after
                // the second.
                LeaveCriticalSection(&lock);
                LeaveCriticalSection(&lock);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    DeleteCriticalSection(&lock);
    EXPECT_EQ(counter, 80000);
}

class Libraries : public ::testing::Test {
protected:
    // Keeps the program's path up to and including the last slash, so an empty name gives the
    // directory with its slash.
    static std::string Beside(const std::string& name) {
        char path[PATH_MAX];
        DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
        std::string self(path, length);
        return self.substr(0, self.rfind('/') + 1) + name;
    }
};

TEST_F(Libraries, DllNameLoadsOurLibraryBesideTheProgram) {
    // All three spellings must reach the same file: neither letter case nor the .dll ending
    // matters.
    for (const char* name : {"probe.dll", "PROBE.DLL", "probe"}) {
        HMODULE library = LoadLibraryA(name);
        ASSERT_NE(library, nullptr) << name;
        auto answer = reinterpret_cast<int (*)()>(
            reinterpret_cast<void*>(GetProcAddress(library, "HalvaneProbeAnswer")));
        ASSERT_NE(answer, nullptr) << name;
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(GetProcAddress(library, "NoSuchEntry"), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
        char file[PATH_MAX];
        DWORD length = GetModuleFileNameA(library, file, sizeof file);
        EXPECT_EQ(std::string(file, length), Beside("libhalvane-probe.so"));
        EXPECT_TRUE(FreeLibrary(library));
    }
}

TEST_F(Libraries, UnloadableLibraryGivesNullNotALoaderError) {
    std::string path = Beside("libhalvane-garbage.so");
    std::ofstream(path) << "not a shared library";
    // Cleared so that the error checked below can only come from this load.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("garbage.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    unlink(path.c_str());
}

TEST_F(Libraries, ExecutableHandle) {
    HMODULE self = GetModuleHandleA(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), self);
    char file[PATH_MAX];
    DWORD length = GetModuleFileNameA(self, file, sizeof file);
    EXPECT_EQ(std::string(file, length), Beside("platform_layer_test"));
    char small[5];
    // Five bytes hold four characters and the zero; a cut name returns the buffer's size, not the
    // length of the text.
    EXPECT_EQ(GetModuleFileNameA(self, small, sizeof small), DWORD(sizeof small));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), std::string(file, 4)) << "cut and terminated";
    EXPECT_FALSE(FreeLibrary(self));
    // Any other module handle, such as the instance the entry point makes up,
    // is the program too, and is never unloaded.
    HMODULE instance = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
    length = GetModuleFileNameA(instance, file, sizeof file);
    EXPECT_EQ(std::string(file, length), Beside("platform_layer_test"));
    EXPECT_NE(GetProcAddress(instance, "strlen"), nullptr);
    EXPECT_FALSE(FreeLibrary(instance));
    char directory[PATH_MAX];
    UINT size = GetSystemDirectoryA(directory, sizeof directory);
    EXPECT_EQ(std::string(directory, size) + "/", Beside(""));
}

} // namespace
