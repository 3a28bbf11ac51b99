// The message box's buttons, wrapping and keys, without a display.
#include "platform/win32/message_box_layout.h"

#include <gtest/gtest.h>

namespace {

using namespace win32;

// Every character 7 pixels wide: wrapping becomes predictable.
int Measure(const std::string& text) {
    return static_cast<int>(text.size()) * 7;
}

// The default is an index into layout.buttons, so its result is read through that index: MB_YESNO
// | MB_DEFBUTTON2 gives index 1 and so IDNO. An icon flag changes neither the buttons nor the
// default.
TEST(MessageBoxLayout, ButtonsAndDefaultsByType) {
    struct Case {
        UINT type;
        std::vector<int> results;
        int defaultResult;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
    };
    for (const Case& c : cases) {
        BoxLayout layout = LayoutBox(c.type, "text", Measure);
        std::vector<int> results;
        for (const BoxButton& b : layout.buttons)
            results.push_back(b.result);
        EXPECT_EQ(results, c.results) << c.type;
        EXPECT_EQ(layout.buttons[layout.defaultButton].result, c.defaultResult) << c.type;
    }
}

// An answer of 0 means the key chose nothing and the box goes on: Y on a box without a Yes button,
// Escape on a Yes/No box, which has no cancel, and Next, which moves the focus.
TEST(MessageBoxLayout, KeysAnswerAsTheSystemBoxDoes) {
    struct Case {
        UINT type;
        BoxKey key;
        int answer;
    } cases[] = {
        {MB_OK, BoxKey::Press, IDOK},       {MB_OK, BoxKey::Escape, IDOK},
        {MB_OK, BoxKey::LetterY, 0},        {MB_YESNO, BoxKey::Press, IDYES},
        {MB_YESNO, BoxKey::Escape, 0},      {MB_YESNO, BoxKey::LetterN, IDNO},
        {MB_YESNO, BoxKey::LetterY, IDYES}, {MB_OKCANCEL, BoxKey::Escape, IDCANCEL},
        {MB_YESNO, BoxKey::Next, 0},
    };
    for (const Case& c : cases) {
        BoxLayout layout = LayoutBox(c.type, "x", Measure);
        // ApplyBoxKey can move the focus through this pointer, so each case starts from its own
        // copy of the default.
        int focused = layout.defaultButton;
        EXPECT_EQ(ApplyBoxKey(layout, c.key, &focused), c.answer);
    }
    // Tab moves on and wraps round; Enter then presses the focused button.
    BoxLayout layout = LayoutBox(MB_YESNO, "x", Measure);
    // With two buttons the focus goes from 0 to 1 (No), back to 0 (Yes), and Previous from 0 wraps
    // to 1.
    int focused = 0;
    ApplyBoxKey(layout, BoxKey::Next, &focused);
    EXPECT_EQ(ApplyBoxKey(layout, BoxKey::Press, &focused), IDNO);
    ApplyBoxKey(layout, BoxKey::Next, &focused);
    EXPECT_EQ(ApplyBoxKey(layout, BoxKey::Press, &focused), IDYES);
    ApplyBoxKey(layout, BoxKey::Previous, &focused);
    EXPECT_EQ(focused, 1);
}

TEST(MessageBoxLayout, LongTextWrapsAndFitsTheBox) {
    std::string text = "Halvane requires DirectX 9.0 or later. Download latest version of DirectX? "
                       "And a second sentence that is long enough to need a third line here.";
    BoxLayout layout = LayoutBox(MB_YESNO | MB_ICONQUESTION, text, Measure);
    ASSERT_GE(layout.lines.size(), 3u);
    std::string joined;
    // Each line is held to the wrapping width and also, measured from textLeft, to the right
    // margin, so the offset of the text counts too.
    for (const std::string& line : layout.lines) {
        EXPECT_LE(Measure(line), kBoxTextWidth);
        EXPECT_LE(layout.textLeft + Measure(line), layout.width - kBoxMargin);
        joined += (joined.empty() ? "" : " ") + line;
    }
    // One space between lines restores the text only if each wrap drops exactly the space it
    // breaks at and loses no word.
    EXPECT_EQ(joined, text);
    for (const BoxButton& b : layout.buttons) {
        EXPECT_GE(b.x, kBoxMargin);
        EXPECT_LE(b.x + kBoxButtonWidth, layout.width - kBoxMargin);
        EXPECT_LE(b.y + kBoxButtonHeight, layout.height);
    }
    // A carriage return and line feed make one break, with no empty line between and no stray
    // character left.
    EXPECT_EQ(LayoutBox(MB_OK, "one\r\ntwo", Measure).lines,
              (std::vector<std::string>{"one", "two"}));
}

} // namespace
