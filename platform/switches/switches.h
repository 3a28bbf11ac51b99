// Environment switches and test aids: the one reader of every value the
// programs and their layers take from the environment (HALVANE_SEED,
// HALVANE_HOLD_PRESENT, HALVANE_D3D9_GL, XSCREENSAVER_WINDOW, ...), and of
// the host window number of the command line.
//
// A value is taken only when it is one the switch takes; anything else is
// refused by name on standard error and the switch counts as not given,
// never wrapped, cut or guessed at:
//
//   halvane: HALVANE_HOLD_PRESENT: "5x" is not a number; ignored
//   halvane: HALVANE_D3D9_GL: "garbage" is not one of accelerated; ignored
//
// An unset switch and an empty one are the same: not given.
//
// It is plain C++ with no system calls beyond getenv and stderr, so that it
// sits below everything that reads a switch: the part code, the D3DX subset
// and both layers of the Linux build.
//
// Use: a number with WholeSwitch, one of a few words with ChoiceSwitch, a
// path or free text with SwitchText. The Parse... functions do the same on
// a given text and hand the refusal back instead of saying it, for a switch
// whose refusal ends the run, and for tests.
#pragma once

#include <initializer_list>
#include <string>

// The switch's text, or null when it is unset or empty.
const char* SwitchText(const char* name);

// A decimal whole number from `low` to `high` (digits only: no sign, no
// blanks, no other base). False with `refusal` set when `text` is anything
// else; `text` must not be null.
bool ParseWholeNumber(const char* name, const char* text, unsigned long long low,
                      unsigned long long high, unsigned long long* value, std::string* refusal);

// One of `choices`, exactly as written; its index, or -1 with `refusal` set.
int ParseChoice(const char* name, const char* text, std::initializer_list<const char*> choices,
                std::string* refusal);

// A window number as screensaver daemons and window tools write it: decimal,
// or hexadecimal after "0x", from 1 to 4294967295.
bool ParseWindowNumber(const char* name, const char* text, unsigned long* value,
                       std::string* refusal);

// Writes "halvane: <refusal>; ignored" to standard error.
void SayIgnored(const std::string& refusal);

// The environment switch `name` as a whole number from `low` to `high`;
// false when it is not given, or refused (said on standard error).
bool WholeSwitch(const char* name, unsigned long long low, unsigned long long high,
                 unsigned long long* value);

// The environment switch `name` as one of `choices`: its index; -1 when it
// is not given, or refused (said on standard error).
int ChoiceSwitch(const char* name, std::initializer_list<const char*> choices);
