// Reads the test and preview aid from the environment.
#include "device/preview_aid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool ParseUnsigned(const char* text, unsigned* value) {
    if (!text || !*text)
        return false;
    char* end = nullptr;
    unsigned long parsed = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0')
        return false;
    *value = static_cast<unsigned>(parsed);
    return true;
}

} // namespace

bool PreviewAid::CapturesFrame(unsigned frame) const {
    if (frameCaptures.empty())
        return false;
    std::string key = "," + std::to_string(frame) + ",";
    return frameCaptures.find(key) != std::string::npos;
}

std::string PreviewAid::CapturePath(const std::string& stem) const {
    std::string dir = captureDir.empty() ? std::string(".") : captureDir;
    return dir + "/" + stem + ".png";
}

PreviewAid ParsePreviewAid(const char* seed, const char* window, const char* capture,
                           const char* captureDir, const char* frames, const char* report) {
    PreviewAid aid;
    aid.hasSeed = ParseUnsigned(seed, &aid.seed);

    int w = 0, h = 0;
    char tail = 0;
    if (window && std::sscanf(window, "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0 &&
        w <= 16384 && h <= 16384) {
        aid.windowWidth = w;
        aid.windowHeight = h;
    }

    unsigned lastCapture = 0;
    if (capture) {
        std::string list = capture;
        size_t start = 0;
        while (start <= list.size()) {
            size_t comma = list.find(',', start);
            if (comma == std::string::npos)
                comma = list.size();
            std::string item = list.substr(start, comma - start);
            unsigned n = 0;
            if (!item.empty() && (item[0] == 'L' || item[0] == 'l')) {
                if (ParseUnsigned(item.c_str() + 1, &n) && n <= 6)
                    aid.loadingCaptures |= 1u << n;
            } else if (ParseUnsigned(item.c_str(), &n) && n > 0) {
                aid.frameCaptures +=
                    (aid.frameCaptures.empty() ? "," : "") + std::to_string(n) + ",";
                if (n > lastCapture)
                    lastCapture = n;
            }
            start = comma + 1;
        }
    }
    if (captureDir)
        aid.captureDir = captureDir;
    if (!ParseUnsigned(frames, &aid.lastFrame))
        aid.lastFrame = lastCapture;
    if (report)
        aid.reportPath = report;
    return aid;
}

const PreviewAid& thePreviewAid() {
    static const PreviewAid aid = [] {
        PreviewAid read =
            ParsePreviewAid(std::getenv("HALVANE_SEED"), std::getenv("HALVANE_WINDOW"),
                            std::getenv("HALVANE_CAPTURE"), std::getenv("HALVANE_CAPTURE_DIR"),
                            std::getenv("HALVANE_FRAMES"), std::getenv("HALVANE_REPORT"));
        const char* unpaced = std::getenv("HALVANE_UNPACED");
        read.unpaced = unpaced && std::strcmp(unpaced, "1") == 0;
        return read;
    }();
    return aid;
}

unsigned PreviewSeedOr(unsigned timeSeed) {
    const PreviewAid& aid = thePreviewAid();
    return aid.hasSeed ? aid.seed : timeSeed;
}
