// assetgen: paints and encodes every asset of the two programs into one
// directory, and draws the contact sheet that shows them.
//
//   assetgen --out DIR --shader FILE [--seed N] [--quality fast|cluster|iterative]
//            [--colour-map FILE --height-map FILE] [--contact-sheet FILE.png] [--no-build]
//            [--verbose]
//   assetgen --list        the file names the build writes, one a line
//   assetgen --help        the usage
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/assetgen/asset_build.h"
#include "tools/assetgen/contact_sheet.h"

namespace {

int PrintUsage() {
    std::printf(
        "usage: assetgen --out DIR --shader FILE [--seed N] [--quality fast|cluster|iterative]\n"
        "                [--colour-map FILE --height-map FILE] [--contact-sheet FILE.png] "
        "[--no-build]\n"
        "                [--verbose]\n"
        "       assetgen --list\n"
        "       assetgen --help\n");
    return 0;
}

// A wrong command line: one line on standard error, status 2.
int BadUse(const std::string& why) {
    std::fprintf(stderr, "assetgen: %s (assetgen --help shows the usage)\n", why.c_str());
    return 2;
}

// A whole number from 0 to 2^32 - 1, decimal or 0x hexadecimal, and nothing after it.
bool ParseSeed(const std::string& text, uint32_t* seed) {
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull)
        return false;
    *seed = uint32_t(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    AssetOptions options;
    std::string contactSheet;
    bool build = true;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc)
                return false;
            *out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            return PrintUsage();
        } else if (arg == "--list") {
            for (const std::string& name : AssetFileNames())
                std::printf("%s\n", name.c_str());
            return 0;
        } else if (arg == "--out") {
            if (!value(&options.outDir))
                return BadUse("--out needs a directory");
        } else if (arg == "--shader") {
            if (!value(&options.shaderSource))
                return BadUse("--shader needs a file");
        } else if (arg == "--colour-map") {
            if (!value(&options.colourMap))
                return BadUse("--colour-map needs a file");
        } else if (arg == "--height-map") {
            if (!value(&options.heightMap))
                return BadUse("--height-map needs a file");
        } else if (arg == "--contact-sheet") {
            if (!value(&contactSheet))
                return BadUse("--contact-sheet needs a file");
        } else if (arg == "--seed") {
            if (!value(&text))
                return BadUse("--seed needs a number");
            if (!ParseSeed(text, &options.seed))
                return BadUse("--seed: \"" + text +
                              "\" is not a whole number from 0 to 4294967295");
        } else if (arg == "--quality") {
            if (!value(&text))
                return BadUse("--quality needs fast, cluster or iterative");
            if (text == "fast")
                options.quality = Dxt5Quality::Fast;
            else if (text == "cluster")
                options.quality = Dxt5Quality::Cluster;
            else if (text == "iterative")
                options.quality = Dxt5Quality::Iterative;
            else
                return BadUse("--quality: \"" + text + "\" is not fast, cluster or iterative");
        } else if (arg == "--no-build") {
            build = false;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            return BadUse("unknown argument \"" + arg + "\"");
        }
    }
    std::string error;
    if (build && !BuildAssets(options, &error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    if (!contactSheet.empty() && !WriteContactSheet(options.outDir, contactSheet, &error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
