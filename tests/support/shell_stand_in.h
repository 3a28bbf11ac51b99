// Stand-ins for the shell's part of RSaver and for the settings store, so that
// device and scene tests can build an RSaver without windows, a registry or a
// message loop. Link tests/support/shell_stand_in.cpp instead of the shell.
//
// EndSaver records its calls and, when `endSaverReleasesDevice` is set (the
// default, as in a full-screen run), releases the device and clears theDevice
// the way the shell's shutdown does. ReadSettingInt answers from `testSettings`.
#pragma once

#include <map>
#include <string>

// Values ReadSettingInt returns, keyed by "Subkey/Value"; others give the default.
extern std::map<std::string, int> testSettings;
// Number of RSaver::EndSaver calls so far.
extern int endSaverCalls;
// Whether EndSaver shuts down like a full-screen run (releases the device).
extern bool endSaverReleasesDevice;

// Clears the three state caches to "not set", as window creation does.
class RSaver;
void FillCachesAsAtWindowCreation(RSaver& saver);
