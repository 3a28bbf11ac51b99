// The registry file's text format: what is read, and what a change rewrites.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/registry_file.h"

namespace {

// Checks the registry file's text format in memory, without touching a disk. The first three tests
// parse the same hand-written text and hold it to three promises: its values are found, it is
// written back byte for byte, and a change leaves the other lines alone. The last two start from
// an empty file and check that values survive being written and parsed again, and how keys appear
// and vanish. String data is compared as raw bytes, so the expected values carry the terminating
// zero that a REG_SZ normally has.
std::vector<BYTE> Text(const std::string& text) {
    std::vector<BYTE> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// The compiler removes one level of backslashes first, so the file itself holds \" and \x01 as
// escapes for the parser to undo. Later tests count the bad lines and search for exact pieces of
// this text, so an edit here must be carried into them.
const char kHandWritten[] = "# a comment\n"
                            "; another\n"
                            "\n"
                            "[Software\\Tellwright\\Halvane\\Settings]\n"
                            "ExitOnMouse = \"1\"\n"
                            "  MonitorType=\"3\"  \r\n"
                            "this line means nothing\n"
                            "\"Odd = name\" = \"a \\\"quoted\\\" \\\\ \\x01 text\\n\"\n"
                            "Count = dword:0000002a\n"
                            "Blob = hex:00,ff, 10\n"
                            "Many = hex(7):41,00,00\n"
                            "@ = \"default\"\n"
                            "UseFSAA = \"0\"\n"
                            "UseFSAA = \"1\"\n"
                            "[Broken\n"
                            "Orphan = \"belongs to no key\"\n"
                            "[Other\\Key]\n"
                            "Bad = dword:xyz\n";

TEST(RegistryFile, ReadsEveryKindOfLine) {
    RegistryFile file = RegistryFile::Parse(kHandWritten);
    // Lower case on purpose: the header spells the key with capitals, and the lookup must still
    // find it.
    const std::string settings = "software\\tellwright\\halvane\\settings";
    struct Expected {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    // A dword is written as a number but kept as bytes, lowest first: 0000002a becomes 2a 00 00
    // 00.
    const Expected cases[] = {
        {"ExitOnMouse", REG_SZ, Text("1")},
        {"monitortype", REG_SZ, Text("3")},
        {"Odd = name", REG_SZ, Text("a \"quoted\" \\ \x01 text\n")},
        {"Count", REG_DWORD, {0x2a, 0, 0, 0}},
        {"Blob", REG_BINARY, {0x00, 0xff, 0x10}},
        {"Many", REG_MULTI_SZ, {0x41, 0, 0}},
        {"", REG_SZ, Text("default")},
        {"UseFSAA", REG_SZ, Text("1")}, // the later line counts
    };
    for (const Expected& c : cases) {
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_TRUE(file.FindValue(settings, c.name, type, data)) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
    DWORD type;
    std::vector<BYTE> data;
    // A broken header ends the key before it, so the entry below it must not fall into the
    // settings key.
    EXPECT_FALSE(file.FindValue(settings, "Orphan", type, data));
    EXPECT_FALSE(file.FindValue("Broken", "Orphan", type, data));
    EXPECT_FALSE(file.FindValue("Other\\Key", "Bad", type, data));
    EXPECT_TRUE(file.HasKey("Other\\Key"));
    EXPECT_TRUE(file.HasKey("Software\\Tellwright")) << "keys above a header exist";
    // Only whole key names count, not a leading piece of one.
    EXPECT_FALSE(file.HasKey("Software\\Tell"));
    // "this line...", "[Broken", "Orphan = ...", "Bad = dword:xyz"
    EXPECT_EQ(file.UnreadableLineCount(), 4u);
}

TEST(RegistryFile, UnchangedTextIsWrittenBackAsItWas) {
    RegistryFile file = RegistryFile::Parse(kHandWritten);
    EXPECT_EQ(file.Serialize(), kHandWritten);
}

TEST(RegistryFile, ChangeRewritesOnlyTheLinesItTouches) {
    RegistryFile file = RegistryFile::Parse(kHandWritten);
    const std::string settings = "Software\\Tellwright\\Halvane\\Settings";
    // The name is matched without regard to case, and the rewritten line keeps the spelling in the
    // file but loses its indent, trailing blanks and carriage return.
    file.SetValue(settings, "monitortype", REG_SZ, Text("1"));
    file.SetValue(settings, "UseFSAA", REG_SZ, Text("0"));
    file.SetValue(settings, "NewOne", REG_SZ, Text("5"));
    file.SetValue("Other\\Key", "Fresh", REG_DWORD, {1, 0, 0, 0});
    std::string expected = kHandWritten;
    auto replace = [&](const std::string& from, const std::string& to) {
        size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("  MonitorType=\"3\"  \r\n", "MonitorType = \"1\"\n");
    // The two lines for one name shrink to a single line, and a new value goes after the key's
    // last readable entry, ahead of the broken header.
    replace("UseFSAA = \"0\"\nUseFSAA = \"1\"\n", "UseFSAA = \"0\"\nNewOne = \"5\"\n");
    // The key's one line is unreadable and does not count as an entry, so the new value lands
    // directly under the header.
    replace("[Other\\Key]\n", "[Other\\Key]\nFresh = dword:00000001\n");
    EXPECT_EQ(file.Serialize(), expected);
}

TEST(RegistryFile, AnyNameAndDataSurviveTheText) {
    struct Case {
        std::string name;
        DWORD type;
        std::vector<BYTE> data;
    };
    // These are the inputs a simple writer would confuse or lose: a value really named @ beside
    // the unnamed default, names that look like headers or comments, strings with a missing or
    // inner zero, and a dword of only two bytes. Type and bytes must come back exactly, with no
    // zero added.
    const Case cases[] = {
        {"plain", REG_SZ, Text("text")},
        {"with blank = and \"quotes\"", REG_SZ, Text("\\\"\n\t\r\x7f\xc3\xa9")},
        {"@", REG_SZ, Text("not the default value")},
        {"", REG_SZ, Text("the default value")},
        {"[bracket", REG_SZ, Text("[x]")},
        {"#hash", REG_SZ, Text("#")},
        {"no zero", REG_SZ, {'a', 'b'}},
        {"zero inside", REG_SZ, {'a', 0, 'b', 0}},
        {"empty", REG_SZ, {}},
        {"short dword", REG_DWORD, {1, 2}},
        {"dword", REG_DWORD, {0xff, 0xee, 0xdd, 0xcc}},
        {"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"empty blob", REG_BINARY, {}},
        {"odd type", 0x12345678, {9}},
    };
    RegistryFile file;
    file.CreateKey("K");
    for (const Case& c : cases)
        file.SetValue("K", c.name, c.type, c.data);
    RegistryFile again = RegistryFile::Parse(file.Serialize());
    EXPECT_EQ(again.UnreadableLineCount(), 0u) << file.Serialize();
    for (const Case& c : cases) {
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_TRUE(again.FindValue("K", c.name, type, data)) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
}

TEST(RegistryFile, KeysComeAndGoLikeWindowsKeys) {
    RegistryFile file;
    EXPECT_TRUE(file.CreateKey("A\\B\\C"));
    // Creating A\B\C brought A and A\B into being, so creating A\B reports that nothing new was
    // made.
    EXPECT_FALSE(file.CreateKey("a\\b")) << "exists through its sub key";
    EXPECT_TRUE(file.HasSubKeys("A"));
    file.SetValue("A\\B\\C", "v", REG_SZ, Text("1"));
    file.DeleteKey("A\\B\\C");
    DWORD type;
    std::vector<BYTE> data;
    EXPECT_FALSE(file.HasKey("A\\B\\C"));
    EXPECT_FALSE(file.FindValue("A\\B\\C", "v", type, data));
    EXPECT_TRUE(file.HasKey("A\\B")) << "the parent stays";
    EXPECT_TRUE(file.DeleteValue("A\\B", "x") == false);
}

} // namespace
