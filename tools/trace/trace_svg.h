// The picture of a traced flight: orbit distance, look offsets and the
// camera's heading and elevation over the frames, as one SVG file.
#pragma once

#include <string>
#include <vector>

// One plotted frame.
struct TracePoint {
    long frame;
    float distance; // d
    float lookX;    // look offsets before scaling
    float lookY;
    float heading;   // camera direction F: compass degrees 0..360, 0 along +z, 90 along +x
    float elevation; // degrees above the horizontal plane
};

// What the picture's title says about the run.
struct TraceRun {
    unsigned int seed;
    long frames;
    float rate;
};

// Writes the picture; returns false when the file cannot be written.
bool WriteTraceSvg(const std::string& path, const TraceRun& run,
                   const std::vector<TracePoint>& points);
