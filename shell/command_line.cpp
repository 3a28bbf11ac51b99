// RSaver::ParseCommandLine and the switch table it reads.
#include "shell/command_line.h"

#include "shell/hand_over.h"
#include "shell/saver.h"
#include "shell/test_switch_title.h"

// One pointer moves forward through the text, from program name to switch to digits, and each
// stage may stop at the terminating zero. An early return hands back what is set so far, so a null
// or switchless line gives Saver and 0.
ParsedSwitches ParseSwitches(const char* commandLine) {
    ParsedSwitches parsed;
    if (!commandLine)
        return parsed;
    const char* p = commandLine;

    // The program name: a quoted path may hold blanks.
    if (*p == '"') {
        ++p;
        while (*p && *p != '"')
            ++p;
        if (*p)
            ++p;
    } else {
        while (*p && *p != ' ')
            ++p;
        if (*p)
            ++p;
    }

    // A dash inside a word counts too: in "saver.exe my-file /c" the letter read is f, so the
    // result is Saver.
    while (*p && *p != '/' && *p != '-')
        ++p;
    if (!*p)
        return parsed;
    // At worst this reads the terminating zero, which falls to the default case.
    char letter = p[1];
    switch (letter) {
    case 'a':
    case 'A':
        parsed.mode = RunMode::Password;
        break;
    case 'c':
    case 'C':
        parsed.mode = RunMode::Config;
        break;
    case 'p':
    case 'P':
        parsed.mode = RunMode::Preview;
        break;
    case 't':
    case 'T':
        parsed.mode = RunMode::Test;
        return parsed;
    default:
        return parsed; // Saver
    }

    const char* digits = p + 2;
    // Everything before a digit is skipped, a minus sign included: "/p -12" gives 12.
    while (*digits && (*digits < '0' || *digits > '9'))
        ++digits;
    unsigned long long number = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits) {
        number = number * 10 + static_cast<unsigned>(*digits - '0');
        // Capping after each digit keeps the next multiplication far inside 64 bits, however many
        // digits follow: 4294967296 becomes 4294967295.
        if (number > 0xFFFFFFFFull)
            number = 0xFFFFFFFFull;
    }
    parsed.number = static_cast<DWORD>(number);
    return parsed;
}

RunMode RSaver::ParseCommandLine(const char* commandLine) {
    parentWindow = nullptr;
    ParsedSwitches parsed = ParseSwitches(commandLine);
    parentWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(parsed.number));
    // "/c" with the settings dialog already open brings it forward instead;
    // "/t" does the same with the window of shell/test_switch_title.h.
    if (parsed.mode == RunMode::Config) {
        if (HWND dialog = FindWindowA(nullptr, "Halvane v1.0"))
            HandOverAndEnd(dialog);
    }
    if (parsed.mode == RunMode::Test) {
        if (HWND running = FindWindowA(nullptr, kTestSwitchTitle))
            HandOverAndEnd(running);
    }
    return parsed.mode;
}
