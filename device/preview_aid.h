// Test and preview aid: settings that only exist when asked for in the
// environment, and are inert otherwise. They let a test or a screenshot run
// the full-screen scene reproducibly:
//
//   HALVANE_SEED=n          seed the random generator with n instead of the time
//   HALVANE_WINDOW=WxH      run the scene in a W x H window instead of full screen
//   HALVANE_CAPTURE=list    write these pictures as PNG files: Ln is the loading
//                           screen at step n, a plain number n is scene frame n
//                           (1 is the first), e.g. "L6,L3,L0,1,8,200"
//   HALVANE_CAPTURE_DIR=d   folder of the pictures (default: the current one);
//                           names are loading-<n>.png and frame-<n>.png
//   HALVANE_FRAMES=n        end the run after scene frame n (default with a
//                           capture list: after its last frame)
//   HALVANE_REPORT=path     at the end, write start-up time, frame counts and
//                           drawing times (mean, 99th percentile, longest),
//                           when each loading step was shown, how the run
//                           ended ("ended saver", see WriteRunReport), the
//                           key events that reached it outside its windows'
//                           messages ("key_events n", shell/key_events.h), a
//                           line "back_buffer n w h" for the first frame and
//                           each frame whose back buffer has another size
//                           than the one before, and a line "frame n
//                           start_ms draw_ms" for every frame (each timed
//                           from its start until drawn)
//   HALVANE_UNPACED=1       start each frame as soon as the last one is shown,
//                           not every 30 ms (the flight moves by frames, so
//                           the frames are the same, only sooner); 0 paces
//
// Values are read as every switch is (platform/switches/switches.h): a value
// that is not a number, out of range, or not one of the words a setting
// takes is ignored with a message on standard error naming the setting,
// never wrapped or cut; an empty value is the same as none. The
// pictures and the report are written only to regular files; one that cannot
// be written gets a message on standard error, and the run goes on.
#pragma once

#include <string>
#include <vector>

struct PreviewAid {
    bool hasSeed = false;
    unsigned seed = 0;
    int windowWidth = 0; // 0: full screen as usual
    int windowHeight = 0;
    unsigned loadingCaptures = 0; // bit n: capture loading step n
    std::string frameCaptures;    // ",1,8,200," (bounded by commas), empty for none
    std::string captureDir;
    unsigned lastFrame = 0; // 0: no end
    std::string reportPath;
    // Settings given but refused (not a number, out of range), each as
    // "HALVANE_FRAMES: 4294967297 is out of range (1 to 4294967295)"; the
    // process's aid writes them to standard error once.
    std::vector<std::string> refused;
    bool unpaced = false;

    // True when scene frame `frame` is to be written.
    bool CapturesFrame(unsigned frame) const;
    // Path of a capture file with the given stem ("frame-8").
    std::string CapturePath(const std::string& stem) const;
};

// Parses the aid from explicit values (null where a variable is not set).
PreviewAid ParsePreviewAid(const char* seed, const char* window, const char* capture,
                           const char* captureDir, const char* frames, const char* report);

// The aid of this process, read from the environment once.
const PreviewAid& thePreviewAid();

// The seed the saver starts its random generator with: HALVANE_SEED when it is
// set, otherwise timeSeed.
unsigned PreviewSeedOr(unsigned timeSeed);
