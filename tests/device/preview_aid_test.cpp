// The test and preview aid: parsing of its settings, and the PNG encoder
// checked by decoding what it writes (CRCs and checksum included).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "device/frame_capture.h"
#include "device/present_hold.h"
#include "device/preview_aid.h"
#include "tests/support/png_reader.h"

namespace {

// Settings reach ParsePreviewAid as plain strings, and the tests check the resulting PreviewAid:
// what is taken, what is refused and what an absent setting leaves behind. A refused or absent
// setting keeps its neutral value, which is no seed, a zero window width, no captures and a last
// frame of 0, meaning that the run has no set end. Refusals are collected as messages in the aid
// itself. The last test is independent of these and sends pictures through EncodePng and back
// through a decoder.
TEST(PreviewAid, InertWithoutSettings) {
    PreviewAid aid = ParsePreviewAid(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(aid.hasSeed);
    EXPECT_EQ(aid.windowWidth, 0);
    EXPECT_EQ(aid.loadingCaptures, 0u);
    EXPECT_FALSE(aid.CapturesFrame(1));
    EXPECT_EQ(aid.lastFrame, 0u);
}

TEST(PreviewAid, ParsesEachSetting) {
    // The arguments are, in order, seed, window size, captures, output directory, number of frames
    // and report path.
    PreviewAid aid =
        ParsePreviewAid("42", "640x480", "L6,L3,L0,1,08,200", "/tmp/x", nullptr, "/tmp/r.txt");
    EXPECT_TRUE(aid.hasSeed);
    EXPECT_EQ(aid.seed, 42u);
    EXPECT_EQ(aid.windowWidth, 640);
    EXPECT_EQ(aid.windowHeight, 480);
    // Entries with an L set one bit each in a mask and do not count as frames: L6, L3 and L0 give
    // 64 + 8 + 1 = 73.
    EXPECT_EQ(aid.loadingCaptures, (1u << 6) | (1u << 3) | 1u);
    // The entry 08 is read as decimal 8; a reading that took the leading zero for octal would
    // reject it.
    for (unsigned frame : {1u, 8u, 200u})
        EXPECT_TRUE(aid.CapturesFrame(frame)) << frame;
    // Frames are compared as whole numbers: 2 and 20 are only the leading digits of the listed
    // 200.
    for (unsigned frame : {2u, 20u, 100u})
        EXPECT_FALSE(aid.CapturesFrame(frame)) << frame;
    EXPECT_EQ(aid.lastFrame, 200u); // the run ends after the last capture
    EXPECT_EQ(aid.CapturePath("frame-8"), "/tmp/x/frame-8.png");
    EXPECT_EQ(aid.reportPath, "/tmp/r.txt");

    // An explicit frame count wins over the last capture, so the run goes on to 900 although the
    // only capture is at frame 5.
    EXPECT_EQ(ParsePreviewAid(nullptr, nullptr, "5", nullptr, "900", nullptr).lastFrame, 900u);
}

TEST(PreviewAid, RejectsMalformedValues) {
    struct Case {
        const char* seed;
        const char* window;
        const char* capture;
    } cases[] = {
        {"", "", ""}, {"12a", "640", "L7"}, {"x", "0x480", "L"}, {"-", "640x480x3", "x,0"}};
    // The three settings are parsed independently, so each row tests three bad values at once. In
    // the last row the capture list holds two bad entries, a word and frame 0, as frames count
    // from 1.
    for (const Case& c : cases) {
        PreviewAid aid = ParsePreviewAid(c.seed, c.window, c.capture, nullptr, nullptr, nullptr);
        EXPECT_FALSE(aid.hasSeed) << c.seed;
        EXPECT_EQ(aid.windowWidth, 0) << c.window;
        EXPECT_EQ(aid.loadingCaptures, 0u) << c.capture;
        EXPECT_EQ(aid.lastFrame, 0u) << c.capture;
    }
}

// Numbers past what a setting holds are refused with a message, never wrapped
// modulo 2^32 (4294967297 used to end the run after one frame).
TEST(PreviewAid, OutOfRangeNumbersAreRefusedWithAMessage) {
    // Each refused row fills in a single setting, so exactly one message is expected and it can
    // only come from that setting. The numbers are chosen so that wrapping would give something
    // plausible: 4294967936 is 2^32 + 640 and would pass as a width of 640, L4294967296 would
    // become L0, and 18446744073709551617 is 2^64 + 1, which would turn into 1 even in 64 bits.
    struct Case {
        const char* seed;
        const char* window;
        const char* capture;
        const char* frames;
        const char* message; // the one refusal, or null when everything is taken
    } cases[] = {
        {nullptr, nullptr, nullptr, "4294967297",
         "HALVANE_FRAMES: 4294967297 is out of range (1 to 4294967295)"},
        {nullptr, nullptr, nullptr, "18446744073709551617", "HALVANE_FRAMES: 18446744073709551617"},
        {nullptr, nullptr, nullptr, "0", "HALVANE_FRAMES: 0 is out of range"},
        {nullptr, nullptr, nullptr, "-1", "HALVANE_FRAMES: \"-1\" is not a number"},
        {nullptr, nullptr, "4294967297", nullptr, "HALVANE_CAPTURE: 4294967297 is out of range"},
        {nullptr, nullptr, "L4294967296", nullptr,
         "HALVANE_CAPTURE: 4294967296 is out of range (0 to 6)"},
        {nullptr, nullptr, "L7", nullptr, "HALVANE_CAPTURE: 7 is out of range (0 to 6)"},
        {"4294967296", nullptr, nullptr, nullptr, "HALVANE_SEED: 4294967296 is out of range"},
        {nullptr, "4294967936x480", nullptr, nullptr,
         "HALVANE_WINDOW: 4294967936 is out of range (1 to 16384)"},
        {nullptr, "16385x480", nullptr, nullptr, "HALVANE_WINDOW: 16385 is out of range"},
        {nullptr, "640x480x3", nullptr, nullptr, "HALVANE_WINDOW: \"480x3\" is not a number"},
        // The largest values each setting holds are taken.
        {"4294967295", "16384x16384", "L6,4294967295,", "4294967295", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "largest values");
        PreviewAid aid = ParsePreviewAid(c.seed, c.window, c.capture, nullptr, c.frames, nullptr);
        if (!c.message) {
            // The streamed refused[0] is evaluated only when the expectation fails, which is when
            // the list has an entry, so an empty list is not indexed.
            EXPECT_TRUE(aid.refused.empty()) << aid.refused[0];
            EXPECT_EQ(aid.seed, 4294967295u);
            EXPECT_EQ(aid.windowWidth, 16384);
            // The capture list of this row ends in a comma, so an empty last entry is accepted
            // without a refusal.
            EXPECT_EQ(aid.loadingCaptures, 1u << 6);
            EXPECT_TRUE(aid.CapturesFrame(4294967295u));
            EXPECT_EQ(aid.lastFrame, 4294967295u);
            continue;
        }
        ASSERT_EQ(aid.refused.size(), 1u);
        // A row may give just the start of the message, so the text is searched for and not
        // compared whole.
        EXPECT_NE(aid.refused[0].find(c.message), std::string::npos) << aid.refused[0];
        EXPECT_FALSE(aid.hasSeed);
        EXPECT_EQ(aid.windowWidth, 0);
        EXPECT_EQ(aid.loadingCaptures, 0u);
        // Frames 1 and 0 are what 4294967297 and 4294967296 would wrap to.
        EXPECT_FALSE(aid.CapturesFrame(1));
        EXPECT_FALSE(aid.CapturesFrame(0));
        EXPECT_EQ(aid.lastFrame, 0u) << "no end instead of a wrapped one";
    }
}

TEST(PngWriter, RoundTripsSmallAndMultiBlockPictures) {
    // 1 x 1, and a picture larger than one stored block of 65535 bytes.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{300, 100}}) {
        // The larger picture has 300 * 100 * 3 = 90000 bytes of pixels, so the encoder has to
        // split the data into at least two stored blocks.
        std::vector<uint8_t> rgb(size_t(w) * h * 3);
        // The bytes start 0, 7, 14, 22, so neighbouring channels and pixels differ and swapped
        // channels or a shifted row would show up in the comparison.
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = uint8_t(i * 7 + i / 3);
        RgbPicture picture;
        ASSERT_TRUE(DecodeStoredPng(EncodePng(rgb.data(), w, h), &picture)) << w;
        EXPECT_EQ(picture.width, w);
        EXPECT_EQ(picture.height, h);
        EXPECT_EQ(picture.rgb, rgb);
    }
}

// HALVANE_HOLD_PRESENT: a scene frame, or "L" and a loading step; nothing else
// (4294967297 once held frame 1, and "5x" frame 5).
TEST(HeldPresent, AFrameOrALoadingStepAndNothingElse) {
    struct Case {
        const char* text;
        bool given, loading;
        unsigned number;
        const char* refusal; // null: taken, or not set
    } cases[] = {
        {nullptr, false, false, 0, nullptr},
        {"20", true, false, 20, nullptr},
        {"1", true, false, 1, nullptr},
        {"4294967295", true, false, 4294967295u, nullptr},
        {"L0", true, true, 0, nullptr},
        {"L6", true, true, 6, nullptr},
        {"0", false, false, 0, "HALVANE_HOLD_PRESENT: 0 is out of range (1 to 4294967295)"},
        {"4294967297", false, false, 0, "HALVANE_HOLD_PRESENT: 4294967297 is out of range"},
        {"99999999999", false, false, 0, "HALVANE_HOLD_PRESENT: 99999999999 is out of range"},
        {"-1", false, false, 0, "HALVANE_HOLD_PRESENT: \"-1\" is not a number"},
        {"abc", false, false, 0, "HALVANE_HOLD_PRESENT: \"abc\" is not a number"},
        {"5x", false, false, 0, "HALVANE_HOLD_PRESENT: \"5x\" is not a number"},
        {"L7", false, false, 0, "HALVANE_HOLD_PRESENT: 7 is out of range (0 to 6)"},
        {"L", false, false, 0, "HALVANE_HOLD_PRESENT: \"\" is not a number"},
        {"l3", false, false, 0, "HALVANE_HOLD_PRESENT: \"l3\" is not a number"},
    };
    for (const Case& c : cases) {
        std::string refusal;
        HeldPresent held = ParseHeldPresent(c.text, &refusal);
        const char* shown = c.text ? c.text : "(not set)";
        EXPECT_EQ(held.given, c.given) << shown;
        EXPECT_EQ(held.loading, c.loading) << shown;
        EXPECT_EQ(held.number, c.number) << shown;
        if (c.refusal)
            EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << shown << ": " << refusal;
        else
            EXPECT_EQ(refusal, "") << shown;
    }
}

} // namespace
