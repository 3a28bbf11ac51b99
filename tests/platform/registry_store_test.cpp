// The registry file on disk: where it lives, its permissions, and that no
// reader, crash or second program can corrupt or lose it.
#include <windows.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win32/registry_file.h"
#include "platform/win32/registry_store.h"
#include "tests/support/child_process.h"

namespace {

// Drives the registry through the Windows calls and compares the results with the file they leave
// on disk: its place, its permissions, and its content after crashes, rival writers and odd things
// put in its way. SetText and GetText go through the calls, while ReadAll and WriteAll touch the
// file directly, so each side can check the other. The fixture names the file in an environment
// variable, which forked children inherit; that is how several processes come to work on one file.
// A child must end by _exit or a signal, or it would go on to run the remaining tests.
const char kKey[] = "Software\\Tellwright\\Halvane\\Settings";

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces the whole content without lock or rename. The stream is a temporary, so it is flushed
// and closed before the function returns.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Creates the key if needed and stores the text with its terminating zero, so "1" is two bytes.
// The result is true only if both the key and the value were accepted, which is how the tests see
// a refused save.
bool SetText(const char* name, const std::string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    LONG status = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// The value's text, or "<missing>".
std::string GetText(const char* name) {
    // Opens the key without creating it, so that asking for a value never causes a save.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<missing>";
    char text[256] = {};
    // The last byte stays zero, so the text is ended even if the stored data is not. Data over 255
    // bytes does not fit and reads as "<missing>".
    DWORD size = sizeof text - 1;
    LONG status =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? text : "<missing>";
}

// Each test gets an empty directory and the registry file inside it.
class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/halvane-registry-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and
        // not a pointer to a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        path = directory + "/registry";
        saved = getenv("HALVANE_REGISTRY_FILE") ? getenv("HALVANE_REGISTRY_FILE") : "";
        setenv("HALVANE_REGISTRY_FILE", path.c_str(), 1);
    }
    void TearDown() override {
        setenv("HALVANE_REGISTRY_FILE", saved.c_str(), 1);
        std::string command = "rm -rf '" + directory + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    // path does not exist until a test saves or writes it. The store puts its lock and temporary
    // file beside it, as path plus .lock and .tmp, so removing the directory removes them too.
    std::string directory, path, saved;
};

TEST_F(RegistryStore, FileLocationFollowsTheBaseDirectoryRules) {
    // The fixture's variable would override the rules under test.
    unsetenv("HALVANE_REGISTRY_FILE");
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    std::string config = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    struct Case {
        const char* xdg; // null: unset
        std::string expected;
    };
    // A case that does not use the absolute /x/conf must stay last: the save after the loop goes
    // wherever the final case points, and it has to land inside the test's directory.
    const Case cases[] = {
        {"/x/conf", "/x/conf/halvane/registry"},
        {"relative/conf", directory + "/.config/halvane/registry"}, // relative: ignored
        {nullptr, directory + "/.config/halvane/registry"},
    };
    // Puts the default location inside the directory that TearDown deletes, away from the user's
    // own settings.
    setenv("HOME", directory.c_str(), 1);
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(RegistryFilePath(), c.expected) << (c.xdg ? c.xdg : "unset");
    }
    // The first save makes the directories, private to the user.
    ASSERT_TRUE(SetText("ExitOnMouse", "1"));
    struct stat info;
    ASSERT_EQ(stat((directory + "/.config/halvane").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((directory + "/.config/halvane/registry").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // TearDown restores only HALVANE_REGISTRY_FILE, so this test puts the other two variables back
    // itself.
    setenv("HOME", home.c_str(), 1);
    if (config.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

TEST_F(RegistryStore, SavedFileIsPrivateAndReadable) {
    ASSERT_TRUE(SetText("MonitorType", "2"));
    // Loosens the mode between two saves, to show that a save does not carry over the old file's
    // permissions.
    chmod(path.c_str(), 0644);
    ASSERT_TRUE(SetText("MonitorType", "3"));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "each save leaves the file private again";
    std::string text = ReadAll(path);
    EXPECT_NE(text.find("[Software\\Tellwright\\Halvane\\Settings]\nMonitorType = \"3\"\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text[0], '#') << "a new file explains itself";
}

TEST_F(RegistryStore, BrokenFileIsNeverRewrittenByReadsAndKeepsItsLinesOnSave) {
    const std::string broken = "[Software\\Tellwright\\Halvane\\Settings]\n"
                               "MonitorType = \"1\"\n"
                               "<<<< merge conflict >>>>\n"
                               "ExitOnMouse = \"unterminated\n"
                               "\x01\x02 binary junk\n";
    WriteAll(path, broken);
    EXPECT_EQ(GetText("MonitorType"), "1") << "readable entries still count";
    EXPECT_EQ(GetText("ExitOnMouse"), "<missing>");
    EXPECT_EQ(ReadAll(path), broken) << "reads change nothing";

    ASSERT_TRUE(SetText("UseFSAA", "1"));
    // This local hides the fixture's member of the same name, which still holds the earlier
    // environment value for TearDown.
    std::string saved = ReadAll(path);
    for (const char* line : {"<<<< merge conflict >>>>\n", "ExitOnMouse = \"unterminated\n",
                             "\x01\x02 binary junk\n", "UseFSAA = \"1\"\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line;
    EXPECT_EQ(GetText("MonitorType"), "1");
}

TEST_F(RegistryStore, CrashBeforeTheRenameLeavesTheOldFile) {
    ASSERT_TRUE(SetText("MonitorType", "1"));
    std::string before = ReadAll(path);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set after the fork, so only the child meets the fault; the parent's later save runs
        // normally.
        setenv("HALVANE_REGISTRY_FAULT", "stop-before-rename", 1);
        SetText("MonitorType", "2");
        _exit(0); // not reached: the fault stops the writer
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The status tells the two ways out apart: 86 comes from the fault, while a save that ran to
    // its end would reach _exit(0).
    EXPECT_EQ(WEXITSTATUS(status), 86) << "the fault hook did not fire";
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(GetText("MonitorType"), "1");
    // The next save gets past the left-over temporary file.
    ASSERT_TRUE(SetText("MonitorType", "3"));
    EXPECT_EQ(GetText("MonitorType"), "3");
}

TEST_F(RegistryStore, KilledWritersNeverLeaveAPartFile) {
    // With a value stored before any writer starts, a missing one can only mean loss, even if the
    // child is killed before its first save.
    ASSERT_TRUE(SetText("Counter", "0"));
    for (int round = 0; round < 15; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop ends only by the kill. The padding makes each save longer but still fits
            // GetText's 255 bytes, and atoi stops at the first blank, so the number reads back.
            for (int i = 1;; ++i)
                SetText("Counter", std::to_string(i) + std::string(200, ' '));
        }
        // The wait grows from 3 ms to 24 ms over the rounds, so the kill strikes at different
        // moments of a save.
        usleep(static_cast<useconds_t>(3000 + round * 1500));
        kill(child, SIGKILL);
        // Waits until the writer is really gone, so the checks see what it left and not a save
        // still under way.
        waitpid(child, nullptr, 0);
        RegistryFile file;
        ASSERT_TRUE(LoadRegistry("test", file));
        EXPECT_EQ(file.UnreadableLineCount(), 0u) << "round " << round;
        std::string counter = GetText("Counter");
        ASSERT_NE(counter, "<missing>") << "round " << round;
        EXPECT_GE(atoi(counter.c_str()), 0);
    }
}

TEST_F(RegistryStore, ProgramsSavingAtOnceKeepEveryValue) {
    const int programs = 6, valuesEach = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < programs; ++p) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            for (int v = 0; v < valuesEach; ++v) {
                // Each program has names of its own, such as P3V7, so none of the 150 values may
                // be missing at the end, whatever the order of saves.
                std::string name = "P" + std::to_string(p) + "V" + std::to_string(v);
                // The save stands before && ok, so it still runs after an earlier failure.
                ok = SetText(name.c_str(), std::to_string(v)) && ok;
                ok = SetText("Shared", std::to_string(p)) && ok;
            }
            // A failure noted inside the child would not reach the parent's test result; the exit
            // status carries it over.
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Without the lock, one program's read-change-write would drop another's values.
    for (int p = 0; p < programs; ++p) {
        for (int v = 0; v < valuesEach; ++v) {
            std::string name = "P" + std::to_string(p) + "V" + std::to_string(v);
            EXPECT_EQ(GetText(name.c_str()), std::to_string(v)) << name;
        }
    }
    // Which program saves last is a matter of timing, so any of the six numbers is right.
    int shared = atoi(GetText("Shared").c_str());
    EXPECT_TRUE(shared >= 0 && shared < programs);
    RegistryFile file;
    ASSERT_TRUE(LoadRegistry("test", file));
    EXPECT_EQ(file.UnreadableLineCount(), 0u);
}

TEST_F(RegistryStore, KeyDeletedElsewhereIsReportedOnItsOpenHandle) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kKey), ERROR_SUCCESS);
    const BYTE one[] = "1";
    // The write must fail rather than quietly bring the deleted key back. The two bytes are the
    // digit and its zero.
    EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_SZ, one, 2), ERROR_KEY_DELETED);
    // A handle to a deleted key is still open and has to be closed like any other.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE) << "a handle closes once";
}

// What stands where the registry file (or its lock) should be, and what a read
// and a save must then give. Each case runs in a child process that must end
// within a generous bound (a named pipe used to block the read for ever), as
// an ordinary user: as root, permissions would not refuse anything.
TEST_F(RegistryStore, OnlyARegistryFileIsReadAndNothingElseIsSavedOver) {
    const std::string dotfiles = directory + "/dotfiles";
    const std::string value = "[Software\\Tellwright\\Halvane\\Settings]\nExitOnMouse = \"0\"\n";
    auto isLinkTo = [](const std::string& link, const std::string& target) {
        char buffer[512];
        ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
        return length > 0 && std::string(buffer, size_t(length)) == target;
    };
    auto mode = [](const std::string& where) {
        struct stat info;
        return lstat(where.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
    };
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::string read;    // ExitOnMouse as read, or "<missing>" (the default)
        bool saved;          // whether setting ExitOnMouse to 1 succeeds
        std::string message; // in what the layer reports; empty: no report
        std::function<bool()> after;
    };
    // A program that took the lock and was then stopped (kill -STOP, a debugger).
    pid_t holder = 0;
    auto holdLockStopped = [&] {
        holder = HoldLockStopped(path + ".lock");
        ASSERT_GT(holder, 0) << "the holder could not take the lock";
    };
    // A file of exactly the largest size the store reads, padded with a comment.
    const off_t limit = off_t(16) << 20;
    auto fileOfLimitSize = [&](const std::string& head) {
        std::string text = head + "#";
        text.append(size_t(limit) - text.size() - 1, '.');
        WriteAll(path, text + "\n");
    };
    auto sizeOf = [](const std::string& where) {
        struct stat info;
        return stat(where.c_str(), &info) == 0 ? info.st_size : off_t(-1);
    };
    const std::string folderFile = directory + "/halvane";
    const Case cases[] = {
        {"named pipe", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "<missing>", false,
         "it is a named pipe, not a registry file", [&] { return mode(path) == S_IFIFO; }},
        {"link to a device", [&] { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }, "<missing>",
         false, "it is a character device", [&] { return isLinkTo(path, "/dev/zero"); }},
        {"link to a file",
         [&] {
             ASSERT_EQ(mkdir(dotfiles.c_str(), 0700), 0);
             WriteAll(dotfiles + "/registry", value);
             ASSERT_EQ(symlink("dotfiles/registry", path.c_str()), 0);
         },
         "0", true, "",
         [&] {
             return isLinkTo(path, "dotfiles/registry") &&
                    ReadAll(dotfiles + "/registry").find("ExitOnMouse = \"1\"") !=
                        std::string::npos &&
                    mode(dotfiles + "/registry.tmp") == 0;
         }},
        {"dangling link", [&] { ASSERT_EQ(symlink(dotfiles.c_str(), path.c_str()), 0); },
         "<missing>", true, "",
         [&] {
             return isLinkTo(path, dotfiles) && mode(dotfiles) == S_IFREG &&
                    ReadAll(dotfiles).find("ExitOnMouse = \"1\"") != std::string::npos;
         }},
        {"dangling link into a missing folder",
         [&] { ASSERT_EQ(symlink("nowhere/registry", path.c_str()), 0); }, "<missing>", false,
         "nowhere/registry.tmp: No such file or directory",
         [&] { return isLinkTo(path, "nowhere/registry"); }},
        {"lock file a link",
         [&] {
             ASSERT_EQ(symlink((directory + "/elsewhere").c_str(), (path + ".lock").c_str()), 0);
         },
         "<missing>", false, "registry.lock: it is a symbolic link",
         [&] { return mode(directory + "/elsewhere") == 0 && mode(path) == 0; }},
        {"unreadable file",
         [&] {
             WriteAll(path, value);
             ASSERT_EQ(chmod(path.c_str(), 0), 0);
         },
         "<missing>", false, "cannot open " + path + ": Permission denied",
         [&] { return ReadAll(path) == value; }},
        {"huge file", // sparse: no disk space taken
         [&] {
             WriteAll(path, value);
             ASSERT_EQ(truncate(path.c_str(), off_t(64) << 20), 0);
         },
         "<missing>", false, "far more than a registry file holds",
         [&] {
             struct stat info;
             return stat(path.c_str(), &info) == 0 && info.st_size == off_t(64) << 20;
         }},
        {"directory", [&] { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }, "<missing>", false,
         "it is a directory", [&] { return mode(path) == S_IFDIR; }},
        {"read-only folder",
         [&] {
             WriteAll(path, value);
             WriteAll(path + ".lock", ""); // left by earlier saves
             ASSERT_EQ(chmod(directory.c_str(), 0500), 0);
         },
         "0", false, "cannot create " + path + ".tmp: Permission denied",
         [&] { return ReadAll(path) == value; }},
        // Opening a pipe to write to it waits for a reader: the save used to
        // hang there for ever, holding the lock.
        {"named pipe as the temporary file",
         [&] {
             WriteAll(path, value);
             ASSERT_EQ(mkfifo((path + ".tmp").c_str(), 0600), 0);
         },
         "0", false, "registry.tmp: it is a named pipe",
         [&] { return ReadAll(path) == value && mode(path + ".tmp") == S_IFIFO; }},
        {"temporary file a link",
         [&] {
             WriteAll(path, value);
             ASSERT_EQ(symlink("/dev/null", (path + ".tmp").c_str()), 0);
         },
         "0", false, "registry.tmp: it is a symbolic link",
         [&] { return ReadAll(path) == value && mode(path + ".tmp") == S_IFLNK; }},
        {"lock held by a stopped program",
         [&] {
             WriteAll(path, value);
             holdLockStopped();
         },
         "0", false, "another program holds the settings file",
         [&] { return ReadAll(path) == value; }},
        // The largest file it reads is the largest it writes: a save that
        // would grow it past that is refused, so the user is never locked out.
        {"file at the size limit, a save that grows it",
         [&] { fileOfLimitSize("[Software\\Tellwright\\Halvane]\n"); }, "<missing>", false,
         "bytes is more than a registry file may hold (16777216 bytes)",
         [&] {
             return sizeOf(path) == limit && ReadAll(path).find("ExitOnMouse") == std::string::npos;
         }},
        {"file at the size limit, a save of the same size", [&] { fileOfLimitSize(value); }, "0",
         true, "",
         [&] {
             return sizeOf(path) == limit &&
                    ReadAll(path).find("ExitOnMouse = \"1\"") != std::string::npos;
         }},
        {"file in the folder's place",
         [&] {
             WriteAll(folderFile, value);
             setenv("HALVANE_REGISTRY_FILE", (folderFile + "/registry").c_str(), 1);
         },
         "<missing>", false,
         "cannot create the directory of " + folderFile + "/registry: " + folderFile +
             " is a regular file",
         [&] { return ReadAll(folderFile) == value; }},
    };
    auto stopHolder = [&] {
        if (holder > 0) {
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
        }
        holder = 0;
    };
    const bool root = geteuid() == 0;
    const uid_t nobody = 65534;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("HALVANE_REGISTRY_FILE", path.c_str(), 1);
        chmod(directory.c_str(), 0700);
        ASSERT_EQ(system(("rm -rf '" + directory + "'/* '" + directory + "'/.[!.]*").c_str()), 0);
        c.setUp();
        if (root) {
            ASSERT_EQ(system(("chown -hR 65534:65534 '" + directory + "'").c_str()), 0);
        }
        // The child's standard error, where the layer reports.
        char report[] = "/tmp/halvane-registry-report-XXXXXX";
        int out = mkstemp(report);
        ASSERT_GE(out, 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(out, 2);
            if (root && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
                _exit(90);
            // Nothing may leave this block: the child must not run the rest of the tests.
            try {
                std::string read = GetText("ExitOnMouse");
                bool saved = SetText("ExitOnMouse", "1");
                fprintf(stderr, "\nresult: %s %d\n", read.c_str(), saved ? 1 : 0);
            } catch (const std::exception& error) {
                fprintf(stderr, "\nthrew %s\n", error.what());
                _exit(91);
            }
            _exit(0);
        }
        close(out);
        int status = 0;
        if (!WaitForChildWithin(child, &status, 30)) {
            ADD_FAILURE() << "the read or save did not end within 30 s";
            unlink(report);
            stopHolder();
            continue;
        }
        std::string messages = ReadAll(report);
        unlink(report);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << ": " << messages;
        std::string expected = "result: " + c.read + " " + (c.saved ? "1" : "0") + "\n";
        EXPECT_NE(messages.find(expected), std::string::npos) << messages;
        if (c.message.empty())
            EXPECT_EQ(messages.find("halvane: "), std::string::npos) << messages;
        else
            EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        EXPECT_TRUE(c.after()) << "what stood there was changed";
        EXPECT_EQ(messages.find("Success"), std::string::npos) << "a stale errno: " << messages;
        stopHolder();
    }
    chmod(directory.c_str(), 0700);
    setenv("HALVANE_REGISTRY_FILE", path.c_str(), 1);
}

} // namespace
