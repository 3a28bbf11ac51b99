// The shell's rules on their own: the switch table, the mouse rule, the frame
// pacing, the address text for the shell and the run error texts.
#include "shell/command_line.h"
#include "shell/frame_pacing.h"
#include "shell/mouse_rule.h"
#include "shell/open_address.h"
#include "shell/run_errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The number is 0 where the switch has none or takes none.
struct SwitchCase {
    const char* commandLine;
    RunMode mode;
    DWORD number;
};

// The letter after the first "-" or "/" picks the mode in either case, and an unknown letter such
// as x gives the saver. Digits are read up to the first other character, so "12x34" gives 12, and
// a number too large for a DWORD stops at 0xFFFFFFFF.
const SwitchCase kSwitchCases[] = {
    {"Halvane.exe", RunMode::Saver, 0},
    {"Halvane.exe ", RunMode::Saver, 0},
    {"", RunMode::Saver, 0},
    {"Halvane.exe /s", RunMode::Saver, 0},
    {"Halvane.exe /S", RunMode::Saver, 0},
    {"Halvane.exe -s", RunMode::Saver, 0},
    {"Halvane.exe -S", RunMode::Saver, 0},
    {"Halvane.exe /x", RunMode::Saver, 0},
    {"Halvane.exe /", RunMode::Saver, 0},
    {"Halvane.exe -window-id 0x400007", RunMode::Saver, 0},
    {"Halvane.exe /c", RunMode::Config, 0},
    {"Halvane.exe -C", RunMode::Config, 0},
    {"Halvane.exe /c:5678", RunMode::Config, 5678},
    {"Halvane.exe /t", RunMode::Test, 0},
    {"Halvane.exe -T 99", RunMode::Test, 0}, // no number after t
    {"Halvane.exe /a", RunMode::Password, 0},
    {"Halvane.exe -A 42", RunMode::Password, 42},
    {"Halvane.exe /p 1234", RunMode::Preview, 1234},
    {"Halvane.exe /p:1234", RunMode::Preview, 1234},
    {"Halvane.exe /p1234", RunMode::Preview, 1234},
    {"Halvane.exe -P 1234", RunMode::Preview, 1234},
    {"Halvane.exe /p", RunMode::Preview, 0},
    {"Halvane.exe /p 12x34", RunMode::Preview, 12},
    {"Halvane.exe /p 99999999999999999999", RunMode::Preview, 0xFFFFFFFFu},
    {"\"C:\\Program Files\\Halvane\\Halvane.exe\" /p 1234", RunMode::Preview, 1234},
    // The program name is skipped first: a "-" or "/" inside it is no switch.
    {"\"C:\\my-savers\\Halvane.exe\" /p 7", RunMode::Preview, 7},
    {"C:/Savers/Halvane.exe /c", RunMode::Config, 0},
    {"\"C:\\Program Files\\Halvane.exe", RunMode::Saver, 0}, // unterminated quote
    {"Halvane.exe    /t", RunMode::Test, 0},
    {"Halvane.exe x-p 5", RunMode::Preview, 5}, // the first "-" anywhere counts
};

TEST(SwitchTable, GivesModeAndNumber) {
    for (const SwitchCase& c : kSwitchCases) {
        ParsedSwitches parsed = ParseSwitches(c.commandLine);
        EXPECT_EQ(parsed.mode, c.mode) << c.commandLine;
        EXPECT_EQ(parsed.number, c.number) << c.commandLine;
    }
}

// A null pointer is accepted and gives the same mode as an empty command line.
TEST(SwitchTable, NullCommandLineIsTheSaver) {
    EXPECT_EQ(ParseSwitches(nullptr).mode, RunMode::Saver);
}

// Feeds positions and returns, for each, whether it ended the saver.
std::vector<bool> FeedPositions(const std::vector<std::pair<int, int>>& positions,
                                DWORD* movesOut = nullptr) {
    // The position and the count carry over from one message to the next within a call, and each
    // call starts afresh.
    MousePosition last;
    DWORD moves = 0;
    std::vector<bool> ends;
    // The narrowing casts pack a coordinate as a mouse message does: -1 becomes 0xFFFF and does
    // not spill into the other half.
    for (auto [x, y] : positions)
        ends.push_back(CountMousePosition(MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)),
                                                     static_cast<WORD>(static_cast<SHORT>(y))),
                                          last, moves));
    if (movesOut)
        *movesOut = moves;
    return ends;
}

// The first position counts as a move, so five changes after it reach the limit of six.
TEST(MouseRule, SixthDistinctPositionEnds) {
    DWORD moves = 0;
    auto ends = FeedPositions({{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}, {15, 10}}, &moves);
    EXPECT_EQ(ends, (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_EQ(moves, 6u);
}

// Ten messages hold the five distinct positions x = 5 to 9, one short of the limit.
TEST(MouseRule, RepeatedPositionsDoNotCount) {
    DWORD moves = 0;
    auto ends = FeedPositions(
        {{5, 5}, {5, 5}, {5, 5}, {6, 5}, {6, 5}, {7, 5}, {7, 5}, {8, 5}, {9, 5}, {9, 5}}, &moves);
    EXPECT_EQ(moves, 5u);
    for (bool end : ends)
        EXPECT_FALSE(end);
    // Going back to an earlier position is a new distinct move.
    EXPECT_TRUE(FeedPositions({{1, 1}, {2, 2}, {1, 1}, {2, 2}, {1, 1}, {2, 2}}).back());
}

// If the start value were (0, 0), a first message at the origin would be lost as a repeat.
TEST(MouseRule, FirstMessageCountsEvenAtTheOrigin) {
    DWORD moves = 0;
    FeedPositions({{0, 0}}, &moves);
    EXPECT_EQ(moves, 1u);
    // Only (-1, -1), the start value, repeats the start.
    FeedPositions({{-1, -1}}, &moves);
    EXPECT_EQ(moves, 0u);
}

TEST(MouseRule, CoordinatesAreSigned16Bit) {
    // A window on a display left of the primary gets negative positions.
    MousePosition last;
    DWORD moves = 0;
    // The low word 0xFFFE is x = -2 and the high word 0xFFF6 is y = -10. Read as unsigned they
    // would be 65534 and 65526.
    CountMousePosition(static_cast<LPARAM>(0xFFF6FFFEu), last, moves);
    EXPECT_EQ(last.x, -2);
    EXPECT_EQ(last.y, -10);
}

// The limit is inclusive: 29 ms is too early and 30 ms is due.
TEST(FramePacing, ThirtyMillisecondsApart) {
    EXPECT_FALSE(FrameDue(1000, 1000));
    EXPECT_FALSE(FrameDue(1029, 1000));
    EXPECT_TRUE(FrameDue(1030, 1000));
    EXPECT_TRUE(FrameDue(5000, 1000));
}

// The elapsed time is an unsigned difference, which stays right across the wrap: 14 - 0xFFFFFFF0
// gives 30. Comparing now with last + 30 would break down near the wrap.
TEST(FramePacing, TickWrapDoesNotStopFrames) {
    EXPECT_TRUE(FrameDue(14, 0xFFFFFFF0u));  // 16 ms before the wrap, 14 after
    EXPECT_FALSE(FrameDue(13, 0xFFFFFFF0u)); // 29 ms
    EXPECT_TRUE(FrameDue(0, 0xFFFFFFE2u));   // exactly 30
    EXPECT_FALSE(FrameDue(0xFFFFFFFFu, 0xFFFFFFF0u));
}

// An "@" alone is not enough: a slash, a percent sign or a "mailto:" already there leaves the text
// as it is. A colon after the "@" does not prevent the prefix.
TEST(OpenAddress, MailtoOnlyForAPlainAddress) {
    struct Case {
        const char* address;
        const char* text;
    } cases[] = {
        {"someone@example.org", "mailto:someone@example.org"},
        {"https://example.org/a@b", "https://example.org/a@b"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"example.org/path", "example.org/path"},
        {"name%40x@example.org", "name%40x@example.org"},
        {"a@b:c", "mailto:a@b:c"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellTextForAddress(c.address), c.text) << c.address;
}

// The longest text that passes is 255 characters. A longer one gives an empty text and is not cut
// short, since a cut address could open something else.
TEST(OpenAddress, TooLongForTheBufferOpensNothing) {
    std::string fits(255, 'x');
    EXPECT_EQ(ShellTextForAddress(fits.c_str()), fits);
    std::string tooLong(256, 'x');
    EXPECT_EQ(ShellTextForAddress(tooLong.c_str()), "");
    // "mailto:" counts against the buffer too.
    std::string mail = std::string(245, 'm') + "@e.org"; // 251 + 7 > 255
    EXPECT_EQ(ShellTextForAddress(mail.c_str()), "");
}

// Null means there is nothing to show, because the scene has given its own message. Codes without
// a text of their own get "Unknown error" and not null.
TEST(RunErrors, FixedTexts) {
    EXPECT_STREQ(RunErrorMessage(DeviceFailed),
                 "Unable to initialize Direct3D. You should update video card drivers.");
    EXPECT_EQ(RunErrorMessage(SceneFailed), nullptr);
    EXPECT_STREQ(RunErrorMessage(NoDirect3D), "Unable to create Direct3D object");
    EXPECT_STREQ(RunErrorMessage(0), "Unknown error");
    EXPECT_STREQ(RunErrorMessage(3), "Unknown error");
}

} // namespace
