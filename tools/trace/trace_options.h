// Command line of halvane-trace.
#pragma once

#include <string>

struct TraceOptions {
    bool seedGiven = false; // without --seed the clock seeds, as the saver does
    unsigned int seed = 0;
    long frames = 1000;
    float rate = 4.5f; // the walker's rate factor of a full-screen run
    bool walker = false;
    std::string svgPath;
    bool help = false;
};

// The usage text, for standard error on bad arguments and standard output on --help.
const char* TraceUsage();

// Fills `options` from the arguments; on failure returns false and says why in `error`.
bool ParseTraceOptions(int argc, char** argv, TraceOptions* options, std::string* error);
