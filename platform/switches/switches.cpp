// The switch reader (switches.h).
#include "platform/switches/switches.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool AllDigits(const char* text, int base) {
    if (!*text)
        return false;
    for (const char* c = text; *c; ++c) {
        bool digit = (*c >= '0' && *c <= '9') ||
                     (base == 16 && ((*c >= 'a' && *c <= 'f') || (*c >= 'A' && *c <= 'F')));
        if (!digit)
            return false;
    }
    return true;
}

// A value as a message shows it: a long one (a window number of a hundred
// thousand digits) is cut, so that the message stays one readable line.
std::string Shown(const char* text) {
    const size_t kLongest = 40;
    std::string shown(text, strnlen(text, kLongest + 1));
    if (shown.size() > kLongest)
        shown = shown.substr(0, kLongest) + "...";
    return shown;
}

std::string Quoted(const char* text) {
    return "\"" + Shown(text) + "\"";
}

// Reads digits in `base` into [low, high], refusing with `what` ("a number")
// when the text is not digits and with the range when it is too large or small.
bool ParseDigits(const char* name, const char* shown, const char* digits, int base,
                 const char* what, unsigned long long low, unsigned long long high,
                 unsigned long long* value, std::string* refusal) {
    if (!AllDigits(digits, base)) {
        *refusal = std::string(name) + ": " + Quoted(shown) + " is not " + what;
        return false;
    }
    errno = 0;
    unsigned long long parsed = std::strtoull(digits, nullptr, base);
    if (errno == ERANGE || parsed < low || parsed > high) {
        *refusal = std::string(name) + ": " + Shown(shown) + " is out of range (" +
                   std::to_string(low) + " to " + std::to_string(high) + ")";
        return false;
    }
    *value = parsed;
    return true;
}

} // namespace

const char* SwitchText(const char* name) {
    const char* text = std::getenv(name);
    return text && *text ? text : nullptr;
}

bool ParseWholeNumber(const char* name, const char* text, unsigned long long low,
                      unsigned long long high, unsigned long long* value, std::string* refusal) {
    return ParseDigits(name, text, text, 10, "a number", low, high, value, refusal);
}

int ParseChoice(const char* name, const char* text, std::initializer_list<const char*> choices,
                std::string* refusal) {
    int index = 0;
    std::string list;
    for (const char* choice : choices) {
        if (std::strcmp(text, choice) == 0)
            return index;
        list += (index++ ? ", " : "") + std::string(choice);
    }
    *refusal = std::string(name) + ": " + Quoted(text) + " is not one of " + list;
    return -1;
}

bool ParseWindowNumber(const char* name, const char* text, unsigned long* value,
                       std::string* refusal) {
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    unsigned long long parsed = 0;
    if (!ParseDigits(name, text, hex ? text + 2 : text, hex ? 16 : 10, "a window number", 1,
                     0xFFFFFFFFull, &parsed, refusal))
        return false;
    *value = static_cast<unsigned long>(parsed);
    return true;
}

void SayIgnored(const std::string& refusal) {
    std::fprintf(stderr, "halvane: %s; ignored\n", refusal.c_str());
}

bool WholeSwitch(const char* name, unsigned long long low, unsigned long long high,
                 unsigned long long* value) {
    const char* text = SwitchText(name);
    if (!text)
        return false;
    std::string refusal;
    if (ParseWholeNumber(name, text, low, high, value, &refusal))
        return true;
    SayIgnored(refusal);
    return false;
}

int ChoiceSwitch(const char* name, std::initializer_list<const char*> choices) {
    const char* text = SwitchText(name);
    if (!text)
        return -1;
    std::string refusal;
    int index = ParseChoice(name, text, choices, &refusal);
    if (index < 0)
        SayIgnored(refusal);
    return index;
}
