// assetgen: paints and encodes every asset of the two programs into one
// directory, and draws the contact sheet that shows them.
//
//   assetgen --out DIR --shader FILE [--seed N] [--quality fast|cluster|iterative]
//            [--colour-map FILE --height-map FILE] [--contact-sheet FILE.png] [--no-build]
//            [--verbose]
//   assetgen --list        the file names the build writes, one a line
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/assetgen/asset_build.h"
#include "tools/assetgen/contact_sheet.h"

namespace {

// Returns the exit code for a bad command line, so callers can write return Usage(). It differs
// from the 1 that a failed build or sheet gives.
int Usage() {
    std::fprintf(
        stderr,
        "usage: assetgen --out DIR --shader FILE [--seed N] [--quality fast|cluster|iterative]\n"
        "                [--colour-map FILE --height-map FILE] [--contact-sheet FILE.png] "
        "[--no-build]\n"
        "                [--verbose]\n"
        "       assetgen --list\n");
    return 2;
}

} // namespace

// Reads all options before doing any work, then builds, then draws the sheet. The sheet is read
// from outDir, so with --no-build it shows what is already in that directory.
int main(int argc, char** argv) {
    AssetOptions options;
    std::string contactSheet;
    bool build = true;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // see it as an option. It is taken whatever it looks like: --out --verbose sets the
        // directory to "--verbose". False means the line ended first.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc)
                return false;
            *out = argv[++i];
            return true;
        };
        std::string text;
        // Acts at once and ends the program, so later arguments are not checked; a bad one before
        // it has already led to Usage.
        if (arg == "--list") {
            for (const std::string& name : AssetFileNames())
                std::printf("%s\n", name.c_str());
            return 0;
        } else if (arg == "--out") {
            if (!value(&options.outDir))
                return Usage();
        } else if (arg == "--shader") {
            if (!value(&options.shaderSource))
                return Usage();
        } else if (arg == "--colour-map") {
            if (!value(&options.colourMap))
                return Usage();
        } else if (arg == "--height-map") {
            if (!value(&options.heightMap))
                return Usage();
        } else if (arg == "--contact-sheet") {
            if (!value(&contactSheet))
                return Usage();
        } else if (arg == "--seed") {
            if (!value(&text))
                return Usage();
            // Base 0 accepts prefixes: 0x10 is 16 and 010 is 8. Text that does not start with a
            // number gives 0, without an error.
            options.seed = uint32_t(std::strtoul(text.c_str(), nullptr, 0));
        } else if (arg == "--quality") {
            if (!value(&text))
                return Usage();
            if (text == "fast")
                options.quality = Dxt5Quality::Fast;
            else if (text == "cluster")
                options.quality = Dxt5Quality::Cluster;
            else if (text == "iterative")
                options.quality = Dxt5Quality::Iterative;
            else
                return Usage();
        } else if (arg == "--no-build") {
            build = false;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            return Usage();
        }
    }
    std::string error;
    // The test of build comes first, so --no-build skips the call altogether. A failed build
    // returns here and no sheet is drawn.
    if (build && !BuildAssets(options, &error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    // Must come after the build, whose files it reads. An empty path means no sheet was asked for.
    if (!contactSheet.empty() && !WriteContactSheet(options.outDir, contactSheet, &error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
