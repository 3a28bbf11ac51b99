// The one adapter of the layer: the X screen of $DISPLAY and what its OpenGL
// implementation can do, probed once with a small hidden context.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/gl_api.h"

namespace d3d9gl {

struct GlLimits {
    int glMajor = 0, glMinor = 0;
    bool shadersUsable = false; // GLSL 3.30 programs, framebuffer objects, sampler objects
    bool s3tc = false;          // compressed DXT upload
    bool dxtBlocksKept = false; // DXT blocks stored as they are and given back (texture_memory.h)
    bool software = false;      // the GL rasterises on the CPU (no accelerated renderer)
    int rendererMajor = 0;      // the renderer's own major version, where the GL tells it
    int maxTextureSize = 0;
    float maxAnisotropy = 1.0f;
    int maxTextureUnits = 0;
    int maxSamples = 0;               // renderbuffer multisampling
    std::vector<int> fbConfigSamples; // sample counts of the screen's RGB FBConfigs
    // Sample counts that every colour and depth format of a back buffer takes
    // exactly in a renderbuffer (a GL may round other counts up).
    std::vector<int> renderbufferSamples;
    uint64_t videoMemoryBytes = 0;
};

class Adapter {
public:
    // Opens $DISPLAY and probes GL; false (with a message) when there is no usable GLX.
    bool Open();
    void Close();

    Display* display() const { return xDisplay; }
    int screen() const { return xScreen; }
    const GlLimits& limits() const { return gl; }

    // A double-buffered RGBA config for the presenting window, preferring one whose
    // visual is `visualId` (0: any).
    GLXFBConfig ChooseWindowConfig(VisualID visualId, bool* visualMatches) const;

private:
    bool Probe();

    Display* xDisplay = nullptr;
    int xScreen = 0;
    GlLimits gl;
};

} // namespace d3d9gl
