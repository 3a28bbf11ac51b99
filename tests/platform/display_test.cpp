// The display calls and the shell's display list over made-up desktops (a
// fixture file of display devices), XRandR outputs turned into devices, and a
// real Xvfb server.
#include <windows.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win32/display_devices.h"
#include "shell/display_list.h"

namespace {

// Points the layer at a fixture for the length of a test.
class DisplayFixture {
public:
    // The path depends on the process id alone, so test processes running side by side do not
    // overwrite each other's file. Two fixtures alive in one process would share it, so one must
    // be gone before the next is made.
    explicit DisplayFixture(const std::string& text) {
        path = "/tmp/halvane-displays-" + std::to_string(getpid()) + ".txt";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file. The variable set next therefore names a complete file.
        std::ofstream(path) << text;
        setenv("HALVANE_DISPLAY_FIXTURE", path.c_str(), 1);
    }
    // Runs also when a failed ASSERT returns early from a test, so neither the variable nor the
    // file leaks into the next test.
    ~DisplayFixture() {
        unsetenv("HALVANE_DISPLAY_FIXTURE");
        unlink(path.c_str());
    }

private:
    std::string path;
};

// One expected list entry. The rectangle holds left, top, right and bottom, while fixture lines
// give position and size: "1920 0 1280 1024" is expected as {1920, 0, 3200, 1024}.
struct Entry {
    bool monitor;
    RECT rect;
};

// The fixture text is a borrowed pointer, so a string built at run time, such as the ten-device
// one, must outlive the case table.
struct ListCase {
    const char* what;
    const char* fixture;
    std::vector<Entry> expected;
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(DisplayList, MadeUpDesktops) {
    // Ten attached devices in a row, each 100 wide, with the first as primary: "D0
    // attached,primary 0 0 100 50" up to "D9 attached 900 0 100 50".
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += "D" + std::to_string(i) + " attached" + (i ? "" : ",primary") + " " +
               std::to_string(i * 100) + " 0 100 50\n";
    // The expected part of those ten: the last entry is D8 at {800, 0, 900, 50}, and D9 has to be
    // dropped.
    std::vector<Entry> nine;
    for (LONG i = 0; i < 9; ++i)
        nine.push_back({true, {i * 100, 0, i * 100 + 100, 50}});

    // A fixture line is a name, flags joined by commas or "-" for none, then x, y, width and
    // height. The four numbers may be left out to stand for a mode that cannot be read.
    const ListCase cases[] = {
        {"one monitor",
         "\\\\.\\DISPLAY1 attached,primary 0 0 1920 1080\n",
         {{true, {0, 0, 1920, 1080}}}},
        {"two side by side",
         "A attached,primary 0 0 1920 1080\nB attached 1920 0 1280 1024\n",
         {{true, {0, 0, 1920, 1080}}, {true, {1920, 0, 3200, 1024}}}},
        {"mirroring drivers take no entry",
         "M1 mirroring 0 0 1920 1080\nA attached,primary 0 0 800 600\n"
         "M2 attached,mirroring 0 0 800 600\n",
         {{true, {0, 0, 800, 600}}}},
        {"detached devices: an entry with a null monitor",
         "A attached,primary 0 0 800 600\nB -\nC - 800 0 640 480\n",
         {{true, {0, 0, 800, 600}}, {false, {0, 0, 0, 0}}, {false, {0, 0, 0, 0}}}},
        {"more than nine: the first nine", ten.c_str(), nine},
        {"primary reporting another position is placed at (0, 0)",
         "A attached,primary 300 200 1024 768\n",
         {{true, {0, 0, 1024, 768}}}},
        {"attached device whose mode cannot be read: as if not attached",
         "A attached,primary 0 0 800 600\nB attached\n",
         {{true, {0, 0, 800, 600}}, {false, {0, 0, 0, 0}}}},
        {"no devices", "# nothing\n", {}},
    };
    for (const ListCase& c : cases) {
        DisplayFixture fixture(c.fixture);
        DisplayInfo displays[kMaxDisplays];
        // Filled with non-zero junk first, so the zero rectangles and null handles expected below
        // can come only from the call.
        for (DisplayInfo& d : displays)
            d = DisplayInfo{HMONITOR(1), {7, 7, 7, 7}, HWND(1)};
        DWORD count = 99;
        ListDisplays(displays, count);
        // Checked before the loop, so that entries the call did not fill are not compared.
        ASSERT_EQ(count, c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(displays[i].monitor != nullptr, c.expected[i].monitor) << c.what << " " << i;
            EXPECT_TRUE(SameRect(displays[i].rect, c.expected[i].rect)) << c.what << " " << i;
            EXPECT_EQ(displays[i].window, nullptr) << c.what << " " << i;
        }
    }
}

TEST(DisplayCalls, MonitorsModesAndMetricsFromTheFixture) {
    // The desktop runs from x = -1280 to 1920, with the primary second in the file. Off has a mode
    // but no attached flag, so it must not count as part of the desktop.
    DisplayFixture fixture("Left attached -1280 0 1280 1024\n"
                           "Main attached,primary 0 0 1920 1080\n"
                           "Off - 0 0 640 480\n");
    // The straddling rectangle is 10 high and covers x from -100 to 1000: 1000 pixels lie on Left
    // and 10000 on Main, so Main must win.
    RECT onMain = {100, 100, 200, 200}, straddling = {-100, 0, 1000, 10},
         outside = {5000, 5000, 5100, 5100}, onLeft = {-1000, 0, -900, 10};
    HMONITOR left = MonitorFromRect(&onLeft, MONITOR_DEFAULTTONULL);
    HMONITOR main = MonitorFromRect(&onMain, MONITOR_DEFAULTTONULL);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_NE(left, main);
    EXPECT_EQ(MonitorFromRect(&straddling, MONITOR_DEFAULTTONULL), main) << "the larger share";
    EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTOPRIMARY), main);
    // From (5000, 5000) Main's nearest corner is (1920, 1080), closer than Left's at (0, 1024), so
    // the nearest monitor is also the primary here.
    EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTONEAREST), main);

    // The screen metrics are the primary's size, not the 3200 pixels that both monitors span.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);

    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    ASSERT_TRUE(EnumDisplaySettingsA("Left", ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmSize, sizeof mode);
    EXPECT_EQ(mode.dmPosition.x, -1280);
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    EXPECT_EQ(mode.dmPelsHeight, 1024u);
    EXPECT_TRUE(mode.dmFields & DM_POSITION);
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1920u) << "no name: the primary";
    EXPECT_FALSE(EnumDisplaySettingsA("Off", ENUM_CURRENT_SETTINGS, &mode)) << "not attached";
    EXPECT_FALSE(EnumDisplaySettingsA("Nobody", ENUM_CURRENT_SETTINGS, &mode));
    // "Left" was accepted above, so the refusal here comes from the cleared size field alone.
    mode.dmSize = 0;
    EXPECT_FALSE(EnumDisplaySettingsA("Left", ENUM_CURRENT_SETTINGS, &mode));

    DISPLAY_DEVICEA device = {};
    device.cb = sizeof device;
    // Indexes start at 0 and follow the fixture's order, detached devices included: Left is 0,
    // Main 1, Off 2, and 3 is past the end.
    ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 1, &device, 0));
    EXPECT_STREQ(device.DeviceName, "Main");
    EXPECT_EQ(device.StateFlags,
              DWORD(DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE));
    EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 3, &device, 0));
    device.cb = 0;
    EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 0, &device, 0)) << "cb must be set";
}

struct LayoutCase {
    const char* what;
    std::vector<RandrOutput> outputs;
    // Expected devices: description, flags, x, y (width and height as given).
    std::vector<std::tuple<std::string, DWORD, LONG, LONG>> devices;
};

TEST(DisplayCalls, RandrOutputsBecomeDevices) {
    const DWORD attached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
    const DWORD primary = attached | DISPLAY_DEVICE_PRIMARY_DEVICE;
    // The primary comes first and the others keep their given order. Positions are made relative
    // to the primary: with it at x = 1280, the output at 0 moves to -1280. A CRTC of 0 means
    // switched off.
    const LayoutCase cases[] = {
        {"one output, no primary set: the one at the origin",
         {{"screen", true, 5, 0, 0, 1920, 1080, 60, false}},
         {{"screen", primary, 0, 0}}},
        {"primary on the right: it is first, at (0, 0), the other left of it",
         {{"DP-1", true, 1, 0, 0, 1280, 1024, 60, false},
          {"HDMI-1", true, 2, 1280, 0, 1920, 1080, 60, true}},
         {{"HDMI-1", primary, 0, 0}, {"DP-1", attached, -1280, 0}}},
        {"disconnected and switched-off outputs are listed, not attached",
         {{"eDP-1", true, 1, 0, 0, 1920, 1080, 60, true},
          {"VGA-1", false, 0, 0, 0, 0, 0, 60, false},
          {"DP-2", true, 0, 0, 0, 0, 0, 60, false}},
         {{"eDP-1", primary, 0, 0}, {"VGA-1", 0, 0, 0}, {"DP-2", 0, 0, 0}}},
        {"a clone of the same CRTC is not a second desktop area",
         {{"A", true, 1, 0, 0, 1024, 768, 60, true}, {"B", true, 1, 0, 0, 1024, 768, 60, false}},
         {{"A", primary, 0, 0}, {"B", 0, 0, 0}}},
        {"primary switched off: the first active output leads",
         {{"A", true, 0, 0, 0, 0, 0, 60, true}, {"B", true, 3, 500, 0, 800, 600, 60, false}},
         {{"B", primary, 0, 0}, {"A", 0, 0, 0}}},
    };
    for (const LayoutCase& c : cases) {
        DesktopLayout layout = LayoutFromOutputs(c.outputs);
        ASSERT_EQ(layout.devices.size(), c.devices.size()) << c.what;
        for (size_t i = 0; i < c.devices.size(); ++i) {
            const DisplayDevice& d = layout.devices[i];
            // Names are numbered in the resulting order, not the order of the outputs, so a
            // primary given second still becomes DISPLAY1.
            EXPECT_EQ(d.name, "\\\\.\\DISPLAY" + std::to_string(i + 1)) << c.what;
            EXPECT_EQ(d.description, std::get<0>(c.devices[i])) << c.what;
            EXPECT_EQ(d.stateFlags, std::get<1>(c.devices[i])) << c.what << " " << i;
            EXPECT_EQ(d.hasMode, (d.stateFlags & attached) != 0) << c.what << " " << i;
            EXPECT_EQ(d.x, std::get<2>(c.devices[i])) << c.what << " " << i;
            EXPECT_EQ(d.y, std::get<3>(c.devices[i])) << c.what << " " << i;
        }
    }
}

// Runs a check in a child process whose layer has not yet met any X display.
template <typename Check>
int InFreshProcess(Check check) {
    // The child starts with a copy of this process's memory, so it is fresh only while the parent
    // itself has not made the layer open an X display. Environment changes made by the check stay
    // in the child.
    pid_t child = fork();
    // _exit ends the child without running the remaining tests or the exit handlers inherited from
    // the parent. The exit code is all that comes back, hence a check that returns bool.
    if (child == 0)
        _exit(check() ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    // 0 means the check held, 1 that it did not, and 100 that the child did not exit normally, for
    // example after a crash.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(DisplayCalls, NoXDisplayMeansNoDevices) {
    int result = InFreshProcess([] {
        unsetenv("HALVANE_DISPLAY_FIXTURE");
        setenv("DISPLAY", ":9999", 1); // nobody listens there
        DISPLAY_DEVICEA device = {};
        device.cb = sizeof device;
        DisplayInfo displays[kMaxDisplays];
        // Starts non-zero so that the 0 tested below must have been written by the call.
        DWORD count = 5;
        ListDisplays(displays, count);
        return !EnumDisplayDevicesA(nullptr, 0, &device, 0) && count == 0 &&
               GetSystemMetrics(SM_CXSCREEN) == 0;
    });
    EXPECT_EQ(result, 0);
}

TEST(DisplayCalls, RealXvfbDisplay) {
    if (system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    // A display number nobody uses, then wait for the server's socket: asking
    // Xvfb to report its own number through a pipe proved unreliable here.
    int number = 100 + getpid() % 800;
    // The search starts between 100 and 899: process id 12345 gives 445. Either a socket or a lock
    // file marks a number as taken.
    while (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0 ||
           access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
        ++number;
    std::string display = ":" + std::to_string(number);
    pid_t server = fork();
    if (server == 0) {
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x720x24", "+extension",
               "RANDR", "-nolisten", "tcp", static_cast<char*>(nullptr));
        // Reached only if execlp fails. Without it the child would go on as a second copy of the
        // test program.
        _exit(127);
    }
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    // Waits at most 200 times 25 ms, about 5 seconds. The loop also ends on timeout, so the socket
    // is tested once more after it.
    for (int i = 0; i < 200 && access(socket.c_str(), F_OK) != 0; ++i)
        usleep(25000);
    if (access(socket.c_str(), F_OK) != 0) {
        // FAIL returns from the test, so the server has to be stopped and reaped first.
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        FAIL() << "Xvfb did not start on " << display;
    }

    int result = InFreshProcess([&] {
        unsetenv("HALVANE_DISPLAY_FIXTURE");
        setenv("DISPLAY", display.c_str(), 1);
        DisplayInfo displays[kMaxDisplays];
        DWORD count = 0;
        ListDisplays(displays, count);
        // The count is tested first, so the first entry is read only when the call has filled it.
        bool ok = count >= 1 && displays[0].monitor != nullptr &&
                  SameRect(displays[0].rect, RECT{0, 0, 1280, 720});
        ok = ok && GetSystemMetrics(SM_CXSCREEN) == 1280 && GetSystemMetrics(SM_CYSCREEN) == 720;
        // A failed expectation in the child would not reach the parent's report, so the values are
        // printed. stderr is unbuffered, so _exit does not lose them.
        if (!ok)
            fprintf(stderr, "count %u, first (%d, %d, %d, %d), metrics %d x %d\n", unsigned(count),
                    int(displays[0].rect.left), int(displays[0].rect.top),
                    int(displays[0].rect.right), int(displays[0].rect.bottom),
                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        return ok;
    });
    // The server is stopped before the result is judged, so it does not outlive a failing test.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    EXPECT_EQ(result, 0);
}

} // namespace
