#include "platform/win32/command_line.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

void AppendQuoted(std::string& line, const std::string& argument) {
    bool needsQuotes = argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string::npos;
    if (!needsQuotes) {
        line += argument;
        return;
    }
    line += '"';
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    // ...and so are those before the closing quote.
    line.append(backslashes * 2, '\\');
    line += '"';
}

// Reads the program name from `pos`; quotes group, nothing escapes.
std::string ReadProgramName(const std::string& text, size_t& pos) {
    std::string name;
    bool quoted = false;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            quoted = !quoted;
        } else if (IsBlank(c) && !quoted) {
            break;
        } else {
            name += c;
        }
    }
    return name;
}

} // namespace

std::string JoinWindowsCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i == 0) {
            // A program name cannot escape anything; quotes only protect blanks,
            // and keep an empty name (a process may be started with one) from
            // vanishing when it stands alone.
            bool quoted =
                arguments[0].empty() || arguments[0].find_first_of(" \t") != std::string::npos;
            line += quoted ? "\"" + arguments[0] + "\"" : arguments[0];
            continue;
        }
        line += ' ';
        AppendQuoted(line, arguments[i]);
    }
    return line;
}

std::vector<std::string> SplitWindowsCommandLine(const std::string& text) {
    std::vector<std::string> arguments;
    size_t pos = 0;
    if (text.empty())
        return arguments;
    arguments.push_back(ReadProgramName(text, pos));
    while (true) {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        std::string argument;
        bool quoted = false;
        while (pos < text.size() && (quoted || !IsBlank(text[pos]))) {
            size_t backslashes = 0;
            while (pos < text.size() && text[pos] == '\\') {
                ++backslashes;
                ++pos;
            }
            if (pos < text.size() && text[pos] == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2) {
                    argument += '"';
                } else if (quoted && pos + 1 < text.size() && text[pos + 1] == '"') {
                    // "" inside quotes: a literal quote, still inside (the rule
                    // of msvcrt.dll, which our Windows programs use).
                    argument += '"';
                    ++pos;
                } else {
                    quoted = !quoted;
                }
                ++pos;
            } else {
                argument.append(backslashes, '\\');
                if (backslashes == 0 && pos < text.size())
                    argument += text[pos++];
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

std::string WindowsProgramName(const std::string& commandLine) {
    size_t pos = 0;
    return ReadProgramName(commandLine, pos);
}
