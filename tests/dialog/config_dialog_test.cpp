// The settings dialog's procedure in a real dialog of the platform (our layer
// on Linux, the system's under Wine): the antialiasing test against a fake
// Direct3D object, the boxes read from the settings, and what each way of
// closing the dialog saves.
//
// A saver whose DialogProc runs the real one and then plays the user: once
// the dialog is initialised it records the boxes, changes them as the case
// says, and posts the case's button.
#include <windows.h>

#include "device/direct3d.h"
#include "shell/dialog_ids.h"
#include "shell/saver.h"
#include "shell/settings.h"
#include "tests/support/fake_direct3d.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace {

FakeDirect3D* theFake = nullptr;
int createCalls = 0;

IDirect3D9* WINAPI FakeCreate(UINT sdkVersion) {
    ++createCalls;
    EXPECT_EQ(sdkVersion, 32u);
    return theFake;
}

IDirect3D9* WINAPI NoObject(UINT) {
    ++createCalls;
    return nullptr;
}

struct Seen {
    bool antialiasingEnabled = false;
    bool exitTicked = false;
    bool antialiasingTicked = false;
    bool pictureSet = false;
};

class UserSaver : public RSaver {
public:
    INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override {
        INT_PTR result = RSaver::DialogProc(dialog, message, wParam, lParam);
        if (message == WM_INITDIALOG) {
            seen.antialiasingEnabled = IsWindowEnabled(GetDlgItem(dialog, kAntialiasingBox)) != 0;
            seen.exitTicked = IsDlgButtonChecked(dialog, kExitOnMouseBox) == BST_CHECKED;
            seen.antialiasingTicked = IsDlgButtonChecked(dialog, kAntialiasingBox) == BST_CHECKED;
            seen.pictureSet =
                SendDlgItemMessageA(dialog, kPictureStatic, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
            if (tickExit >= 0)
                CheckDlgButton(dialog, kExitOnMouseBox, tickExit ? BST_CHECKED : BST_UNCHECKED);
            if (tickAntialiasing >= 0)
                CheckDlgButton(dialog, kAntialiasingBox,
                               tickAntialiasing ? BST_CHECKED : BST_UNCHECKED);
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        }
        return result;
    }

    Seen seen;
    int tickExit = -1; // -1: leave the box as the dialog set it
    int tickAntialiasing = -1;
    int button = kOkButton;
};

class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef _WIN32
        char registry[] = "/tmp/halvane-dialog-test-XXXXXX";
        ASSERT_NE(mkdtemp(registry), nullptr);
        directory = registry;
        setenv("HALVANE_REGISTRY_FILE", (directory + "/registry").c_str(), 1);
        // ShellExecuteA hands addresses to xdg-open: ours writes them down.
        std::ofstream opener(directory + "/xdg-open");
        opener << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << directory << "/opened'\n";
        opener.close();
        chmod((directory + "/xdg-open").c_str(), 0755);
        setenv("PATH", (directory + ":" + std::getenv("PATH")).c_str(), 1);
#endif
        createCalls = 0;
        theFake = &fake;
        direct3DCreate9 = FakeCreate;
    }

    void TearDown() override {
        direct3DCreate9 = nullptr;
        theFake = nullptr;
        // Home Page starts the opener without waiting for it, so it may still be
        // writing into the directory while it is removed: try again a moment later.
        std::error_code error;
        for (int attempt = 0; !directory.empty() && attempt < 50; ++attempt) {
            std::filesystem::remove_all(directory, error);
            if (!error)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Runs the dialog once with the stored settings given, as the program does.
    Seen Run(UserSaver& saver, int exitStored, int antialiasingStored) {
        WriteSettingInt("Settings", "ExitOnMouse", exitStored);
        WriteSettingInt("Settings", "UseFSAA", antialiasingStored);
        saver.instance = GetModuleHandleA(nullptr);
        saver.ShowConfigDialog();
        return saver.seen;
    }

    std::string Opened() {
        std::ifstream file(directory + "/opened");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    FakeDirect3D fake;
    std::string directory;
};

TEST_F(ConfigDialogTest, AntialiasingBoxIsEnabledWhenTwoOrFourSamplesWork) {
    struct Case {
        std::set<int> samples;
        bool enabled;
    } cases[] = {
        {{2}, true},    // 2 samples without 4 is enough
        {{4}, true},    // 4 without 2
        {{2, 4}, true}, //
        {{8}, false},   // only counts the device creation never asks for
        {{}, false},    // none
    };
    for (const Case& c : cases) {
        fake.multiSampleTypes = c.samples;
        fake.log.Clear();
        UserSaver saver;
        Seen seen = Run(saver, 0, 0);
        EXPECT_EQ(seen.antialiasingEnabled, c.enabled) << "samples " << c.samples.size();
        EXPECT_EQ(createCalls, 1);
        createCalls = 0;
        // The object lives only for the test, and the test asks for full
        // screen with a 16-bit depth format on the first adapter's hardware.
        EXPECT_EQ(fake.log.Count("Release(direct3d)"), 1) << fake.log.Dump();
        EXPECT_EQ(theDirect3D, nullptr);
        EXPECT_EQ(fake.log.Count("CheckDeviceMultiSampleType(0, 1, 80, 0, 2)"), 1)
            << fake.log.Dump();
        EXPECT_TRUE(seen.pictureSet);
    }
}

TEST_F(ConfigDialogTest, AntialiasingBoxStaysEnabledWithoutADirect3DObject) {
    direct3DCreate9 = NoObject;
    UserSaver saver;
    EXPECT_TRUE(Run(saver, 0, 0).antialiasingEnabled);
    EXPECT_EQ(createCalls, 1);
}

TEST_F(ConfigDialogTest, BoxesShowTheStoredSettings) {
    struct Case {
        int exitStored, antialiasingStored;
        bool exitTicked, antialiasingTicked;
    } cases[] = {
        {0, 0, false, false}, {1, 0, true, false}, {0, 1, false, true}, {2, 7, true, true}};
    fake.multiSampleTypes = {4};
    for (const Case& c : cases) {
        UserSaver saver;
        saver.button = kCancelButton;
        Seen seen = Run(saver, c.exitStored, c.antialiasingStored);
        EXPECT_EQ(seen.exitTicked, c.exitTicked) << c.exitStored;
        EXPECT_EQ(seen.antialiasingTicked, c.antialiasingTicked) << c.antialiasingStored;
    }
}

TEST_F(ConfigDialogTest, OnlyOkSavesAndItSavesBothBoxes) {
    struct Case {
        const char* name;
        int button;
        std::set<int> samples; // {}: the antialiasing box is disabled
        int exitStored, antialiasingStored;
        int tickExit, tickAntialiasing;
        int exitAfter, antialiasingAfter;
    } cases[] = {
        {"OK saves both", kOkButton, {4}, 0, 0, 1, 1, 1, 1},
        {"OK clears both", kOkButton, {2}, 1, 1, 0, 0, 0, 0},
        {"OK saves a disabled ticked box unchanged", kOkButton, {}, 0, 1, 1, -1, 1, 1},
        {"OK saves a disabled clear box unchanged", kOkButton, {}, 1, 0, -1, -1, 1, 0},
        {"Cancel saves nothing", kCancelButton, {4}, 0, 0, 1, 1, 0, 0},
        {"Escape saves nothing", IDCANCEL, {4}, 1, 0, 0, 1, 1, 0},
        {"Home Page saves nothing", kHomePageButton, {4}, 0, 1, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        fake.multiSampleTypes = c.samples;
        UserSaver saver;
        saver.button = c.button;
        saver.tickExit = c.tickExit;
        saver.tickAntialiasing = c.tickAntialiasing;
        Run(saver, c.exitStored, c.antialiasingStored);
        EXPECT_EQ(ReadSettingInt("Settings", "ExitOnMouse", -1), c.exitAfter) << c.name;
        EXPECT_EQ(ReadSettingInt("Settings", "UseFSAA", -1), c.antialiasingAfter) << c.name;
    }
}

#ifndef _WIN32
// Where the shell can be watched: the layer hands the address to xdg-open.
TEST_F(ConfigDialogTest, HomePageOpensTheAddressAndOtherButtonsDoNot) {
    for (int button : {kOkButton, kCancelButton, IDCANCEL}) {
        UserSaver saver;
        saver.button = button;
        Run(saver, 0, 0);
    }
    EXPECT_EQ(Opened(), "");
    UserSaver saver;
    saver.button = kHomePageButton;
    Run(saver, 0, 0);
    for (int i = 0; i < 50 && Opened().empty(); ++i)
        Sleep(100); // xdg-open runs on its own
    EXPECT_EQ(Opened(), std::string(HALVANE_HOME_PAGE) + "\n");
}
#endif

#ifdef _WIN32
// A save that fails is told in a box owned by the dialog, naming the key and
// the system's reason; OK still closes the dialog once the box is answered.
// Below a volatile key no lasting key can be made, so the save fails.
class BoxWatchingSaver : public UserSaver {
public:
    INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INITDIALOG)
            SetTimer(dialog, kWatch, 100, nullptr);
        if (message == WM_TIMER && wParam == kWatch) {
            // Timers keep coming through the box's own message loop.
            HWND box = FindWindowA("#32770", "Halvane Error");
            if (box) {
                KillTimer(dialog, kWatch);
                owner = GetWindow(box, GW_OWNER);
                this->dialog = dialog;
                char buffer[1024] = {};
                GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
                text = buffer;
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            }
            return FALSE;
        }
        return UserSaver::DialogProc(dialog, message, wParam, lParam);
    }

    static constexpr UINT_PTR kWatch = 77;
    HWND dialog = nullptr, owner = nullptr;
    std::string text;
};

TEST_F(ConfigDialogTest, FailedSaveIsToldInABoxOwnedByTheDialog) {
    const char product[] = "Software\\Tellwright\\Halvane";
    // The key above lasting first: made along with the volatile one, it would
    // be volatile too, and no later save could work.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tellwright", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    RegDeleteTreeA(HKEY_CURRENT_USER, product);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, product, 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    fake.multiSampleTypes = {4};
    BoxWatchingSaver saver;
    saver.tickExit = 1;
    Run(saver, 0, 0);
    RegDeleteTreeA(HKEY_CURRENT_USER, product);
    ASSERT_NE(saver.dialog, nullptr) << "no box told of the failed save";
    EXPECT_EQ(saver.owner, saver.dialog);
    EXPECT_NE(saver.text.find("could not be saved"), std::string::npos) << saver.text;
    EXPECT_NE(saver.text.find("HKEY_CURRENT_USER\\Software\\Tellwright\\Halvane\\Settings: "),
              std::string::npos)
        << saver.text;
    EXPECT_EQ(ReadSettingInt("Settings", "ExitOnMouse", -1), -1);
}
#endif

} // namespace
