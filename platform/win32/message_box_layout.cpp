// Message box layout and keys.
#include "platform/win32/message_box_layout.h"

#include <algorithm>

namespace win32 {
namespace {

// Breaks one paragraph at blanks so that no line is wider than the limit
// (a single word wider than that keeps its own line).
void WrapParagraph(const std::string& paragraph,
                   const std::function<int(const std::string&)>& measure,
                   std::vector<std::string>& lines) {
    // Greedy: line collects words until the next one would make it too wide.
    std::string line;
    size_t start = 0;
    // The <= lets an empty paragraph through once, so a blank line in the text yields one empty
    // line.
    while (start <= paragraph.size()) {
        size_t end = paragraph.find(' ', start);
        if (end == std::string::npos)
            end = paragraph.size();
        std::string word = paragraph.substr(start, end - start);
        std::string candidate = line.empty() ? word : line + " " + word;
        // An empty line takes its word unmeasured, which lets an overlong word stand alone instead
        // of pushing out an empty line first.
        if (!line.empty() && measure(candidate) > kBoxTextWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        start = end + 1;
    }
    lines.push_back(line);
}

} // namespace

// Works in two stages: buttons and icon from the type bits, then, if there is a measure, the
// wrapped text and all positions.
BoxLayout LayoutBox(UINT type, const std::string& text,
                    const std::function<int(const std::string&)>& measure, int lineHeight) {
    BoxLayout layout;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        layout.buttons = {{"OK", IDOK}, {"Cancel", IDCANCEL}};
        layout.cancelButton = 1;
        break;
    // cancelButton stays -1, so Escape finds nothing to answer.
    case MB_YESNO:
        layout.buttons = {{"Yes", IDYES}, {"No", IDNO}};
        break;
    default: // MB_OK, and what we do not offer
        layout.buttons = {{"OK", IDOK}};
        layout.cancelButton = 0;
        break;
    }
    // The second button is the default only if there is one, which keeps defaultButton a valid
    // index.
    if ((type & MB_DEFMASK) == MB_DEFBUTTON2 && layout.buttons.size() > 1)
        layout.defaultButton = 1;
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        layout.icon = BoxIcon::Error;
        break;
    case MB_ICONQUESTION:
        layout.icon = BoxIcon::Question;
        break;
    case MB_ICONWARNING:
        layout.icon = BoxIcon::Warning;
        break;
    case MB_ICONINFORMATION:
        layout.icon = BoxIcon::Information;
        break;
    default:
        break;
    }
    // Lines, positions and sizes keep their initial values here; only the buttons, their indices
    // and the icon are usable.
    if (!measure)
        return layout;

    std::string paragraph;
    // Dropping '\r' makes "\r\n" a single break. The last paragraph is wrapped after the loop even
    // when empty, so there is always at least one line, and "a\n" gives two.
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            WrapParagraph(paragraph, measure, layout.lines);
            paragraph.clear();
        } else {
            paragraph += c;
        }
    }
    WrapParagraph(paragraph, measure, layout.lines);

    int textWidth = 0;
    for (const std::string& line : layout.lines)
        textWidth = std::max(textWidth, measure(line));
    int textHeight = static_cast<int>(layout.lines.size()) * lineHeight;
    // With an icon the text starts at 16 + 32 + 16 = 64, otherwise at 16.
    layout.textLeft = kBoxMargin + (layout.icon != BoxIcon::Plain ? kBoxIconSize + kBoxMargin : 0);
    int contentHeight = std::max(textHeight, layout.icon != BoxIcon::Plain ? kBoxIconSize : 0);
    // Text shorter than the icon is centred beside it: one line of 18 pixels starts at 16 + (32 -
    // 18) / 2 = 23.
    layout.textTop = kBoxMargin + (contentHeight - textHeight) / 2;
    // The gap after the last button is taken off again: two buttons need 2 * 88 - 8 = 168.
    int buttonsWidth =
        static_cast<int>(layout.buttons.size()) * (kBoxButtonWidth + kBoxButtonGap) - kBoxButtonGap;
    layout.width =
        std::max({layout.textLeft + textWidth + kBoxMargin, buttonsWidth + 2 * kBoxMargin, 200});
    // Of the two margins below the content, Paint fills the first white and leaves the second
    // grey. Content 32 high puts the buttons at 80 and makes the box 122 high.
    layout.buttonTop = kBoxMargin + contentHeight + 2 * kBoxMargin;
    layout.height = layout.buttonTop + kBoxButtonHeight + kBoxMargin;
    // The row is aligned to the right margin: in a box 300 wide, two buttons stand at 116 and 204.
    int x = layout.width - kBoxMargin - buttonsWidth;
    for (BoxButton& button : layout.buttons) {
        button.x = x;
        button.y = layout.buttonTop;
        x += kBoxButtonWidth + kBoxButtonGap;
    }
    return layout;
}

// focused must hold a valid button index on entry; the steps wrap around and keep it so. Previous
// adds count first because 0 - 1 would give a negative remainder: with two buttons, 0 goes to (0 +
// 2 - 1) % 2 = 1.
int ApplyBoxKey(const BoxLayout& layout, BoxKey key, int* focused) {
    int count = static_cast<int>(layout.buttons.size());
    switch (key) {
    case BoxKey::Next:
        *focused = (*focused + 1) % count;
        return 0;
    case BoxKey::Previous:
        *focused = (*focused + count - 1) % count;
        return 0;
    case BoxKey::Press:
        return layout.buttons[*focused].result;
    case BoxKey::Escape:
        return layout.cancelButton >= 0 ? layout.buttons[layout.cancelButton].result : 0;
    case BoxKey::LetterY:
    case BoxKey::LetterN: {
        // The letter answers only when the box has that button, so Y does nothing in an OK box.
        int wanted = key == BoxKey::LetterY ? IDYES : IDNO;
        for (const BoxButton& button : layout.buttons)
            if (button.result == wanted)
                return wanted;
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace win32
