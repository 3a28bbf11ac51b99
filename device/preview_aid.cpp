// Reads the test and preview aid from the environment.
#include "device/preview_aid.h"

#include <climits>
#include <cstring>

#include "platform/switches/switches.h"

namespace {

// Reads a decimal number in [low, high]. A value that is not a number, or is
// out of range, is refused with a message naming the setting: wrapping it
// (4294967297 read as 1) would quietly run something else than asked for.
bool ParseNumber(PreviewAid& aid, const char* setting, const char* text, unsigned long long low,
                 unsigned long long high, unsigned long long* value) {
    if (!text)
        return false;
    std::string refusal;
    if (ParseWholeNumber(setting, text, low, high, value, &refusal))
        return true;
    aid.refused.push_back(refusal);
    return false;
}

bool ParseUnsigned(PreviewAid& aid, const char* setting, const char* text, unsigned low,
                   unsigned* value) {
    // With UINT_MAX as the upper limit the narrowing below loses nothing. On failure `*value`
    // keeps what the caller had in it.
    unsigned long long parsed = 0;
    if (!ParseNumber(aid, setting, text, low, UINT_MAX, &parsed))
        return false;
    *value = static_cast<unsigned>(parsed);
    return true;
}

// "WxH", each side 1 to kMaxWindowSide.
bool ParseWindow(PreviewAid& aid, const char* text) {
    const unsigned long long kMaxWindowSide = 16384;
    const char* cross = text ? std::strchr(text, 'x') : nullptr;
    if (!cross) {
        aid.refused.push_back(std::string("HALVANE_WINDOW: \"") + text + "\" is not WxH");
        return false;
    }
    // Splits at the first 'x': "800x600x2" leaves "600x2" as the height, which is refused as not a
    // number.
    std::string w(text, cross), h(cross + 1);
    unsigned long long parsedWidth = 0, parsedHeight = 0;
    // Both sides are parsed before either is stored, so a bad height cannot leave a width without
    // its height; both then stay 0, meaning full screen.
    if (!ParseNumber(aid, "HALVANE_WINDOW", w.c_str(), 1, kMaxWindowSide, &parsedWidth) ||
        !ParseNumber(aid, "HALVANE_WINDOW", h.c_str(), 1, kMaxWindowSide, &parsedHeight))
        return false;
    aid.windowWidth = static_cast<int>(parsedWidth);
    aid.windowHeight = static_cast<int>(parsedHeight);
    return true;
}

} // namespace

bool PreviewAid::CapturesFrame(unsigned frame) const {
    if (frameCaptures.empty())
        return false;
    // The commas on both sides make the match exact: frame 8 looks for ",8,", which is not found
    // in ",18,80,".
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
    aid.hasSeed = ParseUnsigned(aid, "HALVANE_SEED", seed, 0, &aid.seed);
    // ParseWindow puts the text into its message, so it is called only when the variable is set.
    if (window)
        ParseWindow(aid, window);

    unsigned lastCapture = 0;
    if (capture) {
        std::string list = capture;
        size_t start = 0;
        // For "L6,8" (size 4) `start` goes 0, 3, 5: the last item ends at the end of the list, and
        // the step past it ends the loop. An empty list gives one empty item, which is skipped.
        while (start <= list.size()) {
            size_t comma = list.find(',', start);
            if (comma == std::string::npos)
                comma = list.size();
            std::string item = list.substr(start, comma - start);
            unsigned n = 0;
            unsigned long long step = 0;
            if (item.empty()) {
                // ",," and a trailing comma name nothing
            } else if (item[0] == 'L' || item[0] == 'l') {
                // The limit of 6 keeps the shift within the loading steps: "L6" sets bit 6. A bare
                // "L" leaves empty text and is refused.
                if (ParseNumber(aid, "HALVANE_CAPTURE", item.c_str() + 1, 0, 6, &step))
                    aid.loadingCaptures |= 1u << step;
            } else if (ParseUnsigned(aid, "HALVANE_CAPTURE", item.c_str(), 1, &n)) {
                // Only the first number brings its own leading comma; later ones share the
                // previous closing comma: ",1," becomes ",1,8,". Writing the parsed number again
                // turns "08" into the "8" that CapturesFrame looks for.
                aid.frameCaptures +=
                    (aid.frameCaptures.empty() ? "," : "") + std::to_string(n) + ",";
                // Keeps the largest number, since the list may be in any order: "200,8" must run
                // to frame 200.
                if (n > lastCapture)
                    lastCapture = n;
            }
            start = comma + 1;
        }
    }
    if (captureDir)
        aid.captureDir = captureDir;
    // Reached for a refused value as well as one not set. A list of loading steps alone leaves 0,
    // so the run has no set end.
    if (!ParseUnsigned(aid, "HALVANE_FRAMES", frames, 1, &aid.lastFrame))
        aid.lastFrame = lastCapture;
    if (report)
        aid.reportPath = report;
    return aid;
}

const PreviewAid& thePreviewAid() {
    static const PreviewAid aid = [] {
        PreviewAid read =
            ParsePreviewAid(SwitchText("HALVANE_SEED"), SwitchText("HALVANE_WINDOW"),
                            SwitchText("HALVANE_CAPTURE"), SwitchText("HALVANE_CAPTURE_DIR"),
                            SwitchText("HALVANE_FRAMES"), SwitchText("HALVANE_REPORT"));
        for (const std::string& refusal : read.refused)
            SayIgnored(refusal);
        read.unpaced = ChoiceSwitch("HALVANE_UNPACED", {"0", "1"}) == 1;
        return read;
    }();
    return aid;
}

unsigned PreviewSeedOr(unsigned timeSeed) {
    const PreviewAid& aid = thePreviewAid();
    // A separate flag is needed because 0 is a valid seed.
    return aid.hasSeed ? aid.seed : timeSeed;
}
