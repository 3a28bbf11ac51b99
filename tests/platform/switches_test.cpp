// The one reader of the environment switches and test aids, by a table of
// values: what each kind of switch takes, and the message naming the switch
// for everything else. Runs on both builds.
#include "platform/switches/switches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char* const kName = "HALVANE_X";

struct NumberCase {
    const char* text;
    unsigned long long low, high;
    bool taken;
    unsigned long long value;
    const char* refusal; // the whole message, or its start when it ends in "..."
};

void ExpectRefusal(const std::string& refusal, const char* expected, const char* text) {
    std::string want = expected;
    if (want.size() > 3 && want.compare(want.size() - 3, 3, "...") == 0)
        EXPECT_EQ(refusal.substr(0, want.size() - 3), want.substr(0, want.size() - 3)) << text;
    else
        EXPECT_EQ(refusal, want) << text;
}

TEST(Switches, WholeNumbersAreDecimalDigitsInRangeAndNothingElse) {
    const std::string longDigits(100000, '9');
    const NumberCase cases[] = {
        {"0", 0, 10, true, 0, ""},
        {"10", 0, 10, true, 10, ""},
        {"007", 0, 10, true, 7, ""},
        {"4294967295", 1, 4294967295ull, true, 4294967295ull, ""},
        {"11", 0, 10, false, 0, "HALVANE_X: 11 is out of range (0 to 10)"},
        {"0", 1, 10, false, 0, "HALVANE_X: 0 is out of range (1 to 10)"},
        // Wrapping modulo 2^32 once held frame 1 for 4294967297.
        {"4294967297", 1, 4294967295ull, false, 0,
         "HALVANE_X: 4294967297 is out of range (1 to 4294967295)"},
        {"99999999999", 1, 4294967295ull, false, 0, "HALVANE_X: 99999999999 is out of range..."},
        {"18446744073709551616", 0, 10, false, 0, "HALVANE_X: 18446744073709551616 is out..."},
        {longDigits.c_str(), 1, 10, false, 0,
         "HALVANE_X: 9999999999999999999999999999999999999999... is out of range (1 to 10)"},
        {"", 0, 10, false, 0, "HALVANE_X: \"\" is not a number"},
        {"-1", 0, 10, false, 0, "HALVANE_X: \"-1\" is not a number"},
        {"+1", 0, 10, false, 0, "HALVANE_X: \"+1\" is not a number"},
        {" 1", 0, 10, false, 0, "HALVANE_X: \" 1\" is not a number"},
        {"1 ", 0, 10, false, 0, "HALVANE_X: \"1 \" is not a number"},
        {"5x", 0, 10, false, 0, "HALVANE_X: \"5x\" is not a number"},
        {"abc", 0, 10, false, 0, "HALVANE_X: \"abc\" is not a number"},
        {"1e9", 0, 2000000000, false, 0, "HALVANE_X: \"1e9\" is not a number"},
        {"0x10", 0, 100, false, 0, "HALVANE_X: \"0x10\" is not a number"},
        {"2.5", 0, 10, false, 0, "HALVANE_X: \"2.5\" is not a number"},
    };
    for (const NumberCase& c : cases) {
        unsigned long long value = 12345;
        std::string refusal;
        const bool taken = ParseWholeNumber(kName, c.text, c.low, c.high, &value, &refusal);
        EXPECT_EQ(taken, c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(refusal, "") << c.text;
        } else {
            EXPECT_EQ(value, 12345u) << "a refused value leaves the result alone: " << c.text;
            ExpectRefusal(refusal, c.refusal, c.text);
        }
    }
}

struct ChoiceCase {
    const char* text;
    int index;
};

TEST(Switches, ChoicesAreTakenExactlyAsWritten) {
    const ChoiceCase cases[] = {
        {"0", 0}, {"1", 1}, {"2", -1}, {"yes", -1}, {"", -1}, {"01", -1}, {"1 ", -1}, {"-1", -1},
    };
    for (const ChoiceCase& c : cases) {
        std::string refusal;
        EXPECT_EQ(ParseChoice(kName, c.text, {"0", "1"}, &refusal), c.index) << c.text;
        if (c.index < 0)
            EXPECT_EQ(refusal, std::string("HALVANE_X: \"") + c.text + "\" is not one of 0, 1");
        else
            EXPECT_EQ(refusal, "");
    }
    std::string refusal;
    EXPECT_EQ(ParseChoice(kName, "Accelerated", {"accelerated"}, &refusal), -1);
    EXPECT_EQ(refusal, "HALVANE_X: \"Accelerated\" is not one of accelerated");
}

struct WindowCase {
    const char* text;
    bool taken;
    unsigned long value;
    const char* refusal;
};

// XSCREENSAVER_WINDOW and -window-id: the daemon writes hexadecimal, people
// decimal; anything else is refused, never saturated or taken as 0.
TEST(Switches, WindowNumbersAreDecimalOrHexadecimal) {
    const std::string longDigits(100000, '1');
    const WindowCase cases[] = {
        {"12345678", true, 12345678, ""},
        {"0x1a00001", true, 0x1a00001, ""},
        {"0X1A", true, 0x1a, ""},
        {"0x7fffffff", true, 0x7fffffff, ""},
        {"4294967295", true, 4294967295ul, ""},
        {"0", false, 0, "XSCREENSAVER_WINDOW: 0 is out of range (1 to 4294967295)"},
        {"0x0", false, 0, "XSCREENSAVER_WINDOW: 0x0 is out of range (1 to 4294967295)"},
        {"4294967296", false, 0, "XSCREENSAVER_WINDOW: 4294967296 is out of range..."},
        {"0x100000000", false, 0, "XSCREENSAVER_WINDOW: 0x100000000 is out of range..."},
        {longDigits.c_str(), false, 0,
         "XSCREENSAVER_WINDOW: 1111111111111111111111111111111111111111... is out of range..."},
        {"garbage", false, 0, "XSCREENSAVER_WINDOW: \"garbage\" is not a window number"},
        {"0x", false, 0, "XSCREENSAVER_WINDOW: \"0x\" is not a window number"},
        {"0xg", false, 0, "XSCREENSAVER_WINDOW: \"0xg\" is not a window number"},
        {"-5", false, 0, "XSCREENSAVER_WINDOW: \"-5\" is not a window number"},
        {"12 ", false, 0, "XSCREENSAVER_WINDOW: \"12 \" is not a window number"},
        {"", false, 0, "XSCREENSAVER_WINDOW: \"\" is not a window number"},
    };
    for (const WindowCase& c : cases) {
        unsigned long value = 7;
        std::string refusal;
        EXPECT_EQ(ParseWindowNumber("XSCREENSAVER_WINDOW", c.text, &value, &refusal), c.taken)
            << c.text;
        if (c.taken)
            EXPECT_EQ(value, c.value) << c.text;
        else
            ExpectRefusal(refusal, c.refusal, c.text);
    }
}

// The environment readers: unset and empty are not given and say nothing; a
// bad value is said once per reading, by name, and counts as not given.
TEST(Switches, TheEnvironmentReadersSayWhatTheyRefuse) {
    static char unset[] = "HALVANE_SWITCH_TEST=";
    static char number[] = "HALVANE_SWITCH_TEST=42";
    static char bad[] = "HALVANE_SWITCH_TEST=42x";
    static char word[] = "HALVANE_SWITCH_TEST=keep";
    unsigned long long value = 0;

    putenv(unset);
    testing::internal::CaptureStderr();
    EXPECT_EQ(SwitchText("HALVANE_SWITCH_TEST"), nullptr);
    EXPECT_FALSE(WholeSwitch("HALVANE_SWITCH_TEST", 0, 100, &value));
    EXPECT_EQ(ChoiceSwitch("HALVANE_SWITCH_TEST", {"drop", "keep"}), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    putenv(number);
    EXPECT_TRUE(WholeSwitch("HALVANE_SWITCH_TEST", 0, 100, &value));
    EXPECT_EQ(value, 42u);

    putenv(bad);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WholeSwitch("HALVANE_SWITCH_TEST", 0, 100, &value));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "halvane: HALVANE_SWITCH_TEST: \"42x\" is not a number; ignored\n");

    putenv(word);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ChoiceSwitch("HALVANE_SWITCH_TEST", {"drop", "keep"}), 1);
    EXPECT_EQ(ChoiceSwitch("HALVANE_SWITCH_TEST", {"0", "1"}), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "halvane: HALVANE_SWITCH_TEST: \"keep\" is not one of 0, 1; ignored\n");
    putenv(unset);
}

} // namespace
