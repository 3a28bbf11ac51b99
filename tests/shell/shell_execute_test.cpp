// ShellExecuteA hands the address to xdg-open as one argument, without a
// shell, and reports a missing opener.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Puts a small script named xdg-open in a fresh directory. A test places that directory first in
// PATH, so the call starts the script, which records what it was given.
class ShellExecute : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/halvane-open-XXXXXX";
        directory = mkdtemp(pattern);
        record = directory + "/args";
        // The script writes to a .tmp name and renames it at the end, so a reader finds the whole
        // record or none.
        std::ofstream script(directory + "/xdg-open");
        // Records its arguments one per line, then the count.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << record
               << ".tmp\necho \"$#\" >> " << record << ".tmp\nmv " << record << ".tmp " << record
               << "\n";
        // Closing writes out the buffered text before the script can be run.
        script.close();
        chmod((directory + "/xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        std::system(("rm -rf " + directory).c_str());
    }
    // The opener runs as a separate process, so its record is polled for about two seconds; an
    // empty string means it never came.
    std::string WaitForRecord() {
        for (int i = 0; i < 200; ++i) {
            std::ifstream in(record);
            if (in) {
                std::stringstream text;
                text << in.rdbuf();
                return text.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    std::string directory, record, savedPath;
};

TEST_F(ShellExecute, OpensTheAddressAsOneArgument) {
    setenv("PATH", (directory + ":" + savedPath).c_str(), 1);
    // A shell would split this at the space, the semicolon and the ampersand, and would run the
    // touch command.
    const char* address = "https://example.org/a b?x=1;$(touch /tmp/halvane-pwned)&y='2'";
    HINSTANCE result = ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOW);
    // ShellExecuteA reports success with a value above 32.
    EXPECT_GT(reinterpret_cast<intptr_t>(result), 32);
    EXPECT_EQ(WaitForRecord(), std::string(address) + "\n1\n");
    EXPECT_NE(access("/tmp/halvane-pwned", F_OK), 0);
}

TEST_F(ShellExecute, ReportsAMissingOpenerAndOtherVerbs) {
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "https://example.org/",
                                                       nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);
    // The opener can be found again, so the next two failures come from the verb and from the
    // empty address.
    setenv("PATH", (directory + ":" + savedPath).c_str(), 1);
    EXPECT_EQ(
        reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "print", "x", nullptr, nullptr, SW_SHOW)),
        SE_ERR_NOASSOC);
    EXPECT_EQ(
        reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_SHOW)),
        SE_ERR_FNF);
}

} // namespace
