// Parsing of halvane-trace's arguments: whole numbers and a finite rate only,
// each value in its own argument after its option.
#include "trace_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Takes decimal digits up to and including `max`, and writes `value` only on success.
bool ParseWhole(const char* text, unsigned long long max, unsigned long long* value) {
    // strtoull by itself skips leading blanks and takes a sign, turning "-1" into a huge positive
    // number. Requiring a digit first rules that out, and an empty string fails here too, since
    // its terminator is below '0'.
    if (*text < '0' || *text > '9') {
        return false;
    }
    // strtoull reports overflow through errno but leaves it alone on success, so an older error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || v > max) {
        return false;
    }
    *value = v;
    return true;
}

bool ParseRate(const char* text, float* value) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // strtod also accepts "nan" and "inf". A NaN would slip past both range comparisons, as each
    // is false for it, so isfinite has to catch it.
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v) || v <= 0.0 || v > 1000.0) {
        return false;
    }
    *value = static_cast<float>(v);
    return true;
}

} // namespace

const char* TraceUsage() {
    return "usage: halvane-trace [--seed N] [--frames N] [--rate X] [--walker] [--svg FILE]\n"
           "\n"
           "Runs the camera flight frame by frame, as a full-screen run does, and prints\n"
           "one CSV row per frame to standard output.\n"
           "\n"
           "  --seed N     seed of the generator, 0..4294967295 (default: the current time)\n"
           "  --frames N   number of frames, 0..100000000 (default 1000)\n"
           "  --rate X     the path walker's rate factor, above 0 (default 4.5)\n"
           "  --walker     append the walker's state to every row\n"
           "  --svg FILE   also draw the run as an SVG picture into FILE\n"
           "  --help       show this text\n";
}

// Walks the arguments from left to right, so a repeated option keeps its last value. `options` is
// filled on the way and may be partly changed when a later argument fails.
bool ParseTraceOptions(int argc, char** argv, TraceOptions* options, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool takesValue = std::strcmp(arg, "--seed") == 0 ||
                                std::strcmp(arg, "--frames") == 0 ||
                                std::strcmp(arg, "--rate") == 0 || std::strcmp(arg, "--svg") == 0;
        // Checked once here so that each `argv[++i]` below stays inside the arguments.
        if (takesValue && i + 1 >= argc) {
            *error = std::string(arg) + " needs a value";
            return false;
        }
        unsigned long long whole = 0;
        if (std::strcmp(arg, "--seed") == 0) {
            if (!ParseWhole(argv[++i], 0xFFFFFFFFull, &whole)) {
                *error = std::string("bad seed: ") + argv[i];
                return false;
            }
            // Lets the caller tell `--seed 0` from no seed at all, as both leave `seed` at 0.
            options->seedGiven = true;
            options->seed = static_cast<unsigned int>(whole);
        } else if (std::strcmp(arg, "--frames") == 0) {
            if (!ParseWhole(argv[++i], 100000000ull, &whole)) {
                *error = std::string("bad frame count: ") + argv[i];
                return false;
            }
            options->frames = static_cast<long>(whole);
        } else if (std::strcmp(arg, "--rate") == 0) {
            if (!ParseRate(argv[++i], &options->rate)) {
                *error = std::string("bad rate: ") + argv[i];
                return false;
            }
        } else if (std::strcmp(arg, "--svg") == 0) {
            options->svgPath = argv[++i];
            if (options->svgPath.empty()) {
                *error = "--svg needs a file name";
                return false;
            }
        } else if (std::strcmp(arg, "--walker") == 0) {
            options->walker = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            // Parsing goes on after this, so a bad argument further along still fails the call.
            options->help = true;
        } else {
            *error = std::string("unknown argument: ") + arg;
            return false;
        }
    }
    return true;
}
