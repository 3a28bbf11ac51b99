// The input rules the window procedure and the frame watchdog share, and the
// watchdog's decision from its samples of the input state.
#include "shell/input_rules.h"
#include "shell/stall_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

const int kAlt = 0x12, kCtrl = 0x11, kRightAlt = 0xA5, kF10 = 0x79, kEscape = 0x1B;
const SHORT kDown = static_cast<SHORT>(0x8000), kTapped = 0x0001;
const SHORT kPressed = static_cast<SHORT>(0x8001);

struct KeyCase {
    int vk;
    bool alt, ctrl;
    UINT message;
};

TEST(InputRules, KeyDownMessageIsTheSystems) {
    const KeyCase cases[] = {
        {'X', false, false, WM_KEYDOWN},     {kEscape, false, false, WM_KEYDOWN},
        {'X', true, false, WM_SYSKEYDOWN},   {'X', true, true, WM_KEYDOWN}, // Ctrl+Alt: AltGr
        {kF10, false, false, WM_SYSKEYDOWN}, {kF10, false, true, WM_SYSKEYDOWN},
        {kAlt, false, false, WM_SYSKEYDOWN}, {kRightAlt, false, false, WM_SYSKEYDOWN},
        {kAlt, false, true, WM_KEYDOWN},     {kCtrl, false, false, WM_KEYDOWN},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(KeyDownMessage(c.vk, c.alt, c.ctrl), c.message)
            << "vk " << c.vk << " alt " << c.alt << " ctrl " << c.ctrl;
}

TEST(InputRules, WhichMessagesAndModesEndTheRun) {
    EXPECT_TRUE(KeyMessageEndsRun(RunMode::Saver, WM_KEYDOWN));
    EXPECT_TRUE(KeyMessageEndsRun(RunMode::Preview, WM_KEYDOWN)); // EndSaver then decides
    EXPECT_FALSE(KeyMessageEndsRun(RunMode::Test, WM_KEYDOWN));
    EXPECT_FALSE(KeyMessageEndsRun(RunMode::Saver, WM_SYSKEYDOWN));
    EXPECT_FALSE(KeyMessageEndsRun(RunMode::Saver, WM_KEYUP));

    EXPECT_TRUE(MouseRuleApplies(RunMode::Saver, SaverErrorNone, true));
    EXPECT_TRUE(MouseRuleApplies(RunMode::Saver, DeviceFailed, true));
    EXPECT_FALSE(MouseRuleApplies(RunMode::Saver, NoDirect3D, true));
    EXPECT_FALSE(MouseRuleApplies(RunMode::Saver, SaverErrorNone, false));
    EXPECT_FALSE(MouseRuleApplies(RunMode::Preview, SaverErrorNone, true));
}

// Drives a StallWatch of a full-screen run sample by sample, each sample of a
// frame that is stuck (the watchdog reads nothing before that).
class StallWatchTest : public ::testing::Test {
protected:
    explicit StallWatchTest(bool exitOnMouse = false, SaverError error = SaverErrorNone)
        : watch(RunMode::Saver, error, exitOnMouse) {}

    // A sample of stuck frame `frame` with these key states and the pointer
    // at `cursor`.
    bool Sample(unsigned frame, std::initializer_list<std::pair<int, SHORT>> keys = {},
                POINT cursor = {100, 100}) {
        SHORT states[256] = {};
        for (auto [vk, state] : keys)
            states[vk] = state;
        if (watch.IsNewFrame(frame))
            watch.WatchFrame(frame, windowLast, windowMoves);
        return watch.Sample(states, cursor);
    }

    StallWatch watch;
    MousePosition windowLast{100, 100};
    DWORD windowMoves = 1;
};

TEST_F(StallWatchTest, AKeyWhileTheFrameIsStuckEndsTheRun) {
    EXPECT_FALSE(Sample(1));
    EXPECT_FALSE(Sample(1));
    EXPECT_TRUE(Sample(1, {{'X', kTapped}}));
    EXPECT_TRUE(watch.EndedByKey());
}

// What went down before the watchdog asked is not its to see: the first
// sample of a stuck frame only says which keys are down already.
TEST_F(StallWatchTest, TheFirstSampleOfAStuckFrameOnlyTakesTheKeysAsTheyAre) {
    EXPECT_FALSE(Sample(1, {{'Y', kDown}, {'Z', kTapped}, {'Q', kPressed}}));
    EXPECT_FALSE(Sample(1, {{'Y', kDown}})); // held since: not a new press
    EXPECT_FALSE(Sample(1));                 // released
    EXPECT_TRUE(Sample(1, {{'Y', kPressed}}));
}

TEST_F(StallWatchTest, EachStuckFrameIsWatchedAfresh) {
    EXPECT_FALSE(Sample(1));
    EXPECT_FALSE(Sample(2, {{'X', kTapped}})); // frame 1 ended; frame 2's first sample
    EXPECT_FALSE(Sample(2));
    EXPECT_TRUE(Sample(2, {{'X', kTapped}}));
}

TEST_F(StallWatchTest, SystemKeysAndMouseButtonsNeverEndIt) {
    const std::vector<std::initializer_list<std::pair<int, SHORT>>> samples = {
        {{kAlt, kDown}, {'X', kPressed}},
        {{kAlt, kTapped}, {'X', kTapped}}, // a quick Alt+X between two samples
        {{kRightAlt, kPressed}},
        {{kF10, kTapped}},
        {{1, kPressed}, {2, kPressed}, {4, kPressed}, {5, kPressed}, {6, kPressed}},
    };
    unsigned frame = 1;
    for (const auto& keys : samples) {
        EXPECT_FALSE(Sample(frame)) << "frame " << frame;
        EXPECT_FALSE(Sample(frame, keys)) << "frame " << frame;
        EXPECT_FALSE(Sample(frame)) << "frame " << frame;
        ++frame;
    }
    // Ctrl+Alt makes an ordinary key (AltGr), which does.
    EXPECT_FALSE(Sample(frame));
    EXPECT_TRUE(Sample(frame, {{kCtrl, kDown}, {kAlt, kDown}, {'Q', kPressed}}));
}

TEST_F(StallWatchTest, AltDownAtTheLastSampleStillMakesTheNextKeyASystemKey) {
    // Alt+X where the sample between them saw only Alt going down.
    EXPECT_FALSE(Sample(1));
    EXPECT_FALSE(Sample(1, {{kAlt, kPressed}}));
    EXPECT_FALSE(Sample(1, {{'X', kTapped}}));
    EXPECT_FALSE(Sample(1));
    EXPECT_TRUE(Sample(1, {{'X', kTapped}})); // Alt has been up for a sample
}

TEST(StallWatchOrder, EveryKeyOnceWithAltAndCtrlLast) {
    const int* order = ModifierKeysLast();
    std::vector<int> seen(256, 0);
    for (int i = 0; i < 255; ++i)
        ++seen[order[i]];
    for (int vk = 1; vk < 256; ++vk)
        EXPECT_EQ(seen[vk], 1) << vk;
    std::vector<int> last(order + 249, order + 255);
    std::sort(last.begin(), last.end());
    EXPECT_EQ(last, (std::vector<int>{kCtrl, kAlt, 0xA2, 0xA3, 0xA4, kRightAlt}));
}

class StallWatchMouseTest : public StallWatchTest {
protected:
    StallWatchMouseTest() : StallWatchTest(true) {}
};

TEST_F(StallWatchMouseTest, SixthDistinctPositionCountsOnFromTheWindowsCount) {
    windowMoves = 3; // the window saw three positions, the last at (100, 100)
    EXPECT_FALSE(Sample(1, {}, {100, 100})); // where the window saw it last
    EXPECT_FALSE(Sample(1, {}, {101, 100}));
    EXPECT_FALSE(Sample(1, {}, {102, 100})); // five so far
    EXPECT_FALSE(Sample(1, {}, {102, 100})); // a repeat
    EXPECT_TRUE(Sample(1, {}, {103, 100}));
    EXPECT_FALSE(watch.EndedByKey());
}

TEST_F(StallWatchMouseTest, AMoveBeforeTheFrameWasStuckCountsAtTheFirstSample) {
    windowMoves = 5; // one more distinct position ends it
    EXPECT_TRUE(Sample(1, {}, {140, 100}));
}

TEST_F(StallWatchMouseTest, PositionsOfAFrameThatEndedDoNotCarryOver) {
    for (int x = 101; x <= 104; ++x)
        EXPECT_FALSE(Sample(1, {}, {x, 100})); // five counted
    // The next frame starts from the window's counts again (still 1 at
    // (100, 100): the window has not been told of those positions).
    for (int x = 101; x <= 104; ++x)
        EXPECT_FALSE(Sample(2, {}, {x, 100}));
    EXPECT_TRUE(Sample(2, {}, {105, 100}));
}

struct NoMouseCase {
    bool exitOnMouse;
    SaverError error;
};

TEST(StallWatchNoMouse, MouseCountsOnlyWithExitOnMouseAndDirect3D) {
    for (NoMouseCase c : {NoMouseCase{false, SaverErrorNone}, NoMouseCase{true, NoDirect3D}}) {
        StallWatch watch(RunMode::Saver, c.error, c.exitOnMouse);
        SHORT keys[256] = {};
        watch.WatchFrame(1, MousePosition{0, 0}, 5);
        for (int x = 1; x <= 20; ++x)
            EXPECT_FALSE(watch.Sample(keys, POINT{x, 0})) << c.exitOnMouse;
    }
}

} // namespace
