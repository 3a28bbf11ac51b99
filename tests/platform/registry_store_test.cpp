// The registry file on disk: where it lives, its permissions, and that no
// reader, crash or second program can corrupt or lose it.
#include <windows.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win32/registry_file.h"
#include "platform/win32/registry_store.h"

namespace {

const char kKey[] = "Software\\Tellwright\\Halvane\\Settings";

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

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
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<missing>";
    char text[256] = {};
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

    std::string directory, path, saved;
};

TEST_F(RegistryStore, FileLocationFollowsTheBaseDirectoryRules) {
    unsetenv("HALVANE_REGISTRY_FILE");
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    std::string config = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    struct Case {
        const char* xdg; // null: unset
        std::string expected;
    };
    const Case cases[] = {
        {"/x/conf", "/x/conf/halvane/registry"},
        {"relative/conf", directory + "/.config/halvane/registry"}, // relative: ignored
        {nullptr, directory + "/.config/halvane/registry"},
    };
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

    setenv("HOME", home.c_str(), 1);
    if (config.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

TEST_F(RegistryStore, SavedFileIsPrivateAndReadable) {
    ASSERT_TRUE(SetText("MonitorType", "2"));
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
        setenv("HALVANE_REGISTRY_FAULT", "stop-before-rename", 1);
        SetText("MonitorType", "2");
        _exit(0); // not reached: the fault stops the writer
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 86) << "the fault hook did not fire";
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(GetText("MonitorType"), "1");
    // The next save gets past the left-over temporary file.
    ASSERT_TRUE(SetText("MonitorType", "3"));
    EXPECT_EQ(GetText("MonitorType"), "3");
}

TEST_F(RegistryStore, KilledWritersNeverLeaveAPartFile) {
    ASSERT_TRUE(SetText("Counter", "0"));
    for (int round = 0; round < 15; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 1;; ++i)
                SetText("Counter", std::to_string(i) + std::string(200, ' '));
        }
        usleep(static_cast<useconds_t>(3000 + round * 1500));
        kill(child, SIGKILL);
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
                std::string name = "P" + std::to_string(p) + "V" + std::to_string(v);
                ok = SetText(name.c_str(), std::to_string(v)) && ok;
                ok = SetText("Shared", std::to_string(p)) && ok;
            }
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
    EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_SZ, one, 2), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE) << "a handle closes once";
}

} // namespace
