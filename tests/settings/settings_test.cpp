// The settings store against the registry of the platform it runs on.
#include <climits>
#include <cstring>
#include <string>

#include "shell/settings.h"
#include "tests/settings/registry_sandbox.h"

#ifndef _WIN32
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#endif

namespace {

class Settings : public RegistrySandbox {
protected:
    static void StoreText(const char* name, const std::string& text) {
        StoreRaw("Settings", name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
};

TEST_F(Settings, FreshAccountGivesEveryDefault) {
    EXPECT_EQ(ReadSettingInt("Settings", "ExitOnMouse", 0), 0);
    EXPECT_EQ(ReadSettingInt("Settings", "UseFSAA", 0), 0);
    EXPECT_EQ(ReadSettingInt("Settings", "MonitorType", 0), 0);
    // The caller's default comes back unchanged, whatever it is.
    EXPECT_EQ(ReadSettingInt("Settings", "MonitorType", -17), -17);
    char buffer[64] = "untouched";
    EXPECT_FALSE(ReadSetting("Settings", "ExitOnMouse", buffer, sizeof buffer));
}

TEST_F(Settings, SavingCreatesTheWholeKeyPathWithDecimalText) {
    ASSERT_FALSE(KeyExists("Software\\Tellwright"));
    WriteSettingInt("Settings", "ExitOnMouse", 1);
    ASSERT_TRUE(KeyExists("Software\\Tellwright\\Halvane\\Settings"));

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tellwright\\Halvane\\Settings", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, size = sizeof(DWORD) * 4;
    char data[16] = {};
    EXPECT_EQ(
        RegQueryValueExA(key, "ExitOnMouse", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(size, 2u) << "the text with its terminating zero";
    EXPECT_STREQ(data, "1");
}

TEST_F(Settings, WrittenNumbersReadBack) {
    for (int value : {0, 1, 7, -1, INT_MAX, INT_MIN}) {
        WriteSettingInt("Settings", "MonitorType", value);
        EXPECT_EQ(ReadSettingInt("Settings", "MonitorType", 42), value);
    }
    // Each value keeps its own slot.
    WriteSettingInt("Settings", "UseFSAA", 1);
    WriteSettingInt("Settings", "ExitOnMouse", 0);
    EXPECT_EQ(ReadSettingInt("Settings", "UseFSAA", 0), 1);
    EXPECT_EQ(ReadSettingInt("Settings", "ExitOnMouse", 1), 0);
}

// Values set by hand, and what ReadSettingInt makes of them (default 99).
struct StoredText {
    const char* text;
    int expected;
};

TEST_F(Settings, HandSetTextsGiveTheirNumberOrTheDefault) {
    const StoredText cases[] = {
        {"7", 7},            // MonitorType 7: read as 7 (the sky treats it like 1)
        {"2", 2},            // ExitOnMouse 2: nonzero, so on
        {"-3", -3},          //
        {" 12", 12},         // leading blanks, as "%d" reads them
        {"+4", 4},           //
        {"12abc", 12},       // a number followed by text
        {"abc", 99},         // no number at all
        {"", 99},            //
        {"0x10", 0},         // decimal only
        {"99999999999", 99}, // too large for an int
    };
    for (const StoredText& c : cases) {
        StoreText("MonitorType", c.text);
        EXPECT_EQ(ReadSettingInt("Settings", "MonitorType", 99), c.expected)
            << '"' << c.text << '"';
    }
    StoreText("ExitOnMouse", "2");
    EXPECT_NE(ReadSettingInt("Settings", "ExitOnMouse", 0), 0);
}

TEST_F(Settings, ValuesLongerThanTheBufferGiveTheDefault) {
    // 63 characters and the zero fill the 64-byte buffer exactly; one more does not fit.
    std::string fits = std::string(62, '0') + "5";
    StoreText("MonitorType", fits);
    EXPECT_EQ(ReadSettingInt("Settings", "MonitorType", 99), 5);
    StoreText("MonitorType", std::string(63, '0') + "5");
    EXPECT_EQ(ReadSettingInt("Settings", "MonitorType", 99), 99);
    StoreText("MonitorType", "1" + std::string(5000, ' '));
    EXPECT_EQ(ReadSettingInt("Settings", "MonitorType", 99), 99);
}

TEST_F(Settings, ReadingNeverWritesPastTheBuffer) {
    StoreText("MonitorType", "123456789");
    char buffer[16];
    for (DWORD capacity : {1u, 4u, 9u}) {
        memset(buffer, '#', sizeof buffer);
        EXPECT_FALSE(ReadSetting("Settings", "MonitorType", buffer, capacity)) << capacity;
        for (DWORD i = capacity; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], '#') << capacity;
    }
    memset(buffer, '#', sizeof buffer);
    EXPECT_TRUE(ReadSetting("Settings", "MonitorType", buffer, 10));
    EXPECT_STREQ(buffer, "123456789");
    EXPECT_EQ(buffer[10], '#');
}

TEST_F(Settings, TextStoredWithoutItsZeroStillReads) {
    StoreRaw("Settings", "MonitorType", REG_SZ, "3", 1);
    EXPECT_EQ(ReadSettingInt("Settings", "MonitorType", 99), 3);
}

TEST_F(Settings, NullRootKeyIsRefused) {
    char buffer[8];
    EXPECT_FALSE(ReadRegistryValue(nullptr, "Software", "x", buffer, sizeof buffer));
    EXPECT_FALSE(WriteRegistryValue(nullptr, "Software\\Tellwright", "x", "1"));
    EXPECT_FALSE(KeyExists("Software\\Tellwright"));
}

#ifndef _WIN32
// A program that holds the registry file's lock and is stopped (kill -STOP,
// a debugger) makes a save fail after a few seconds instead of freezing the
// dialog's OK; the failure the dialog's box shows says why, and the value
// stays as it was.
TEST_F(Settings, SaveWhileAnotherProgramHoldsTheFileFailsAndSaysSo) {
    WriteSettingInt("Settings", "MonitorType", 1);
    const std::string lockPath = std::string(getenv("HALVANE_REGISTRY_FILE")) + ".lock";
    pid_t holder = HoldLockStopped(lockPath);
    ASSERT_GT(holder, 0) << "the holder could not take the lock";

    WriteSettingInt("Settings", "MonitorType", 2);
    char failure[600] = {};
    bool failed = SettingWriteFailure(failure, sizeof failure);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    ASSERT_TRUE(failed);
    EXPECT_NE(strstr(failure, "HKEY_CURRENT_USER\\Software\\Tellwright\\Halvane\\Settings: "),
              nullptr)
        << failure;
    EXPECT_NE(strstr(failure, "another program holds the settings file"), nullptr) << failure;
    EXPECT_EQ(ReadSettingInt("Settings", "MonitorType", 0), 1);
    // Once the holder is gone, saving works again.
    WriteSettingInt("Settings", "MonitorType", 3);
    EXPECT_FALSE(SettingWriteFailure(failure, sizeof failure)) << failure;
    EXPECT_EQ(ReadSettingInt("Settings", "MonitorType", 0), 3);
}
#endif

} // namespace
