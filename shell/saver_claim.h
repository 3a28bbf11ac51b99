// One full-screen saver at a time.
//
// The entry's look for a saver window already showing (entry.cpp) cannot see
// a saver that started in the same instant and has not made its window yet,
// so two starts at once would both run. The screen is therefore also claimed
// by a named kernel object, whose making tells in one atomic step whether
// another start holds it. The start that finds it taken waits for the
// holder's window and hands over to it as the entry would (or ends after
// kClaimWaitMs, when the holder never shows one: its start failed).
#pragma once

#include <windows.h>

// How long a start that found the claim taken waits for the holder's window.
const DWORD kClaimWaitMs = 10000;

// Claims the screen for this full-screen run, or hands over and ends.
void ClaimScreenOrHandOver();
