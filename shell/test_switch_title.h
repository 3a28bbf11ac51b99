// The window a "/t" start looks for before anything else: when it is open,
// the new start brings it to the front and ends. The main program looks for
// its settings dialog; the screensaver file for its own configuration window.
#pragma once

#ifndef HALVANE_STUB
const char* const kTestSwitchTitle = "Halvane v1.0";
#else
const char* const kTestSwitchTitle = "Halvane v1.0 configuration";
#endif
