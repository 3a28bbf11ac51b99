// What the test aid's pictures and report do with paths that are not files
// of theirs: each case ends within a generous bound (a named pipe used to
// block the saver for ever), fails with a message that names the file and
// the reason, and leaves what stood there alone.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "device/frame_capture.h"
#include "tests/support/child_process.h"

namespace {

// Checks WriteAidFile against many kinds of path by running each write in a forked child, so that
// a write that hangs or crashes cannot take the test down with it. For each case the parent
// empties the directory, prepares the path, forks, waits with a time limit, and then reads what
// the child wrote to standard error through a pipe. The verdict comes from that text, from the
// exit status and from a look at what is left at the path.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Uses lstat, so a symbolic link is reported as a link and not as its target. A path that cannot
// be examined, such as a missing one, gives 0, which is no file kind.
mode_t KindAt(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

class AidFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/halvane-aid-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override { ASSERT_EQ(system(("rm -rf '" + directory + "'").c_str()), 0); }
    std::string directory;
};

TEST_F(AidFile, WritesOnlyRegularFilesAndSaysWhyOtherwise) {
    const std::vector<uint8_t> bytes = {'P', 'N', 'G', '\n'};
    const std::string file = directory + "/frame-1.png";
    const std::string fifo = directory + "/pipe";
    int reader = -1; // the read end of `fifo` for the case that needs one
    struct Case {
        const char* what;
        std::string path;
        std::function<void()> setUp;
        std::string message; // after "cannot write the picture <path>: "; empty: written
        std::function<bool()> after;
        bool smallFileLimit = false; // RLIMIT_FSIZE below the file's size: a full disk
    };
    const std::string longPath = directory + "/" + std::string(10000, 'n') + ".png";
    const Case cases[] = {
        {"new file", file, [] {}, "", [&] { return ReadAll(file) == "PNG\n"; }},
        {"longer old file", file,
         [&] { std::ofstream(file) << "an older and much longer picture"; }, "",
         [&] { return ReadAll(file) == "PNG\n"; }},
        {"link to a file", directory + "/link",
         [&] { ASSERT_EQ(symlink("frame-1.png", (directory + "/link").c_str()), 0); }, "",
         [&] { return ReadAll(file) == "PNG\n" && KindAt(directory + "/link") == S_IFLNK; }},
        {"named pipe without a reader", fifo, [&] { ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); },
         "No process is on the other end of the pipe", [&] { return KindAt(fifo) == S_IFIFO; }},
        {"named pipe with a reader", fifo,
         [&] {
             ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
             reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
             ASSERT_GE(reader, 0);
         },
         "it is a pipe, not a regular file",
         [&] {
             char got[8];
             return read(reader, got, sizeof got) <= 0; // nothing was written into it
         }},
        {"device", "/dev/full", [] {}, "it is a device, not a regular file",
         [] { return KindAt("/dev/full") == S_IFCHR; }},
        {"directory", directory, [] {}, "Access is denied",
         [&] { return KindAt(directory) == S_IFDIR; }},
        {"missing folder", directory + "/missing/frame-1.png", [] {},
         "The system cannot find the path specified",
         [&] { return KindAt(directory + "/missing") == 0; }},
        {"10,000-character path", longPath, [] {}, "The filename or extension is too long",
         [] { return true; }},
        {"link loop", directory + "/loop",
         [&] { ASSERT_EQ(symlink("loop", (directory + "/loop").c_str()), 0); },
         "The name of the file cannot be resolved by the system",
         [&] { return KindAt(directory + "/loop") == S_IFLNK; }},
        {"full disk", file, [] {}, "There is not enough space on the disk", [] { return true; },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(system(("rm -rf '" + directory + "'/*").c_str()), 0);
        c.setUp();
        // The child's standard error, a pipe: a file would fall under the
        // full-disk case's size limit too. Its few lines fit the pipe's buffer.
        int out[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(out[1], 2);
            if (c.smallFileLimit) {
                signal(SIGXFSZ, SIG_IGN);
                rlimit limit = {2, 2};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            bool written = WriteAidFile("picture", c.path, bytes);
            fprintf(stderr, "\nresult: %d\n", written ? 1 : 0);
            _exit(0);
        }
        close(out[1]);
        int status = 0;
        const bool ended = WaitForChildWithin(child, &status, 30);
        std::string messages;
        char buffer[4096];
        for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
            messages.append(buffer, size_t(got));
        close(out[0]);
        EXPECT_TRUE(ended) << "the write did not end within 30 s";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << messages;
        if (c.message.empty()) {
            EXPECT_EQ(messages, "\nresult: 1\n");
        } else {
            EXPECT_NE(messages.find("halvane: cannot write the picture " + c.path + ": " +
                                    c.message + "\n"),
                      std::string::npos)
                << messages;
            EXPECT_NE(messages.find("result: 0"), std::string::npos) << messages;
        }
        EXPECT_TRUE(c.after()) << "what stood there was changed";
        if (reader >= 0)
            close(reader);
        reader = -1;
    }
}

} // namespace
