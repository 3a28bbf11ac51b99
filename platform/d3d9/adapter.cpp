// The X screen and its OpenGL limits.
#include "platform/d3d9/adapter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/d3d9/log.h"
#include "platform/d3d9/texture_memory.h"
#include "platform/switches/switches.h"

namespace d3d9gl {

namespace {

// HALVANE_D3D9_GL=accelerated: the layer takes the GL for an accelerated one
// even when it rasterises in software, so that the tests run the path a GPU
// takes (compressed uploads, Present on the program's thread, the GL keeping
// its own texture copies) on a machine without one.
bool TreatedAsAccelerated() {
    return ChoiceSwitch("HALVANE_D3D9_GL", {"accelerated"}) == 0;
}

// HALVANE_D3D9_SCREEN_SAMPLES=0 (see test_hooks.h); 1 is the screen's own.
bool IgnoreScreenSamples() {
    return ChoiceSwitch("HALVANE_D3D9_SCREEN_SAMPLES", {"0", "1"}) == 0;
}

// The sample counts the current GL's renderbuffers take for every colour and
// depth format that CheckDeviceMultiSampleType answers for: those the GL
// lists for each of them.
std::vector<int> RenderbufferSamples() {
    // Intersects the lists: the first format seeds the set and each later one can only remove from
    // it. With {8, 4, 2} for one format and {4, 2} for the next, {4, 2} is left.
    const GLenum formats[] = {GL_RGB8, GL_RGBA8, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24,
                              GL_DEPTH24_STENCIL8};
    std::vector<int> common;
    bool first = true;
    for (GLenum format : formats) {
        // Starts at 0 so that a query the GL refuses reads as a format without counts, which
        // empties the common set.
        GLint listed = 0;
        glGetInternalformativ(GL_RENDERBUFFER, format, GL_NUM_SAMPLE_COUNTS, 1, &listed);
        std::vector<GLint> counts(size_t(std::max(listed, 0)));
        if (listed > 0)
            glGetInternalformativ(GL_RENDERBUFFER, format, GL_SAMPLES, listed, counts.data());
        // The flag is needed because an empty set could also mean that earlier formats had nothing
        // in common; testing common.empty() would then wrongly seed it again.
        if (first) {
            common.assign(counts.begin(), counts.end());
            first = false;
        } else {
            common.erase(std::remove_if(common.begin(), common.end(),
                                        [&](int n) {
                                            return std::find(counts.begin(), counts.end(), n) ==
                                                   counts.end();
                                        }),
                         common.end());
        }
    }
    // A count below 2 is plain drawing, which is chosen by not asking for multisampling, so it
    // does not belong in this list.
    common.erase(std::remove_if(common.begin(), common.end(), [](int n) { return n < 2; }),
                 common.end());
    return common;
}

} // namespace

// Connects, checks for GLX, then probes, in that order since each step uses the one before. A
// failure after the connection closes it again, so xDisplay is non-null only after success and a
// later call starts afresh.
bool Adapter::Open() {
    if (xDisplay)
        return true;
    // A busy server now and then refuses a connection; try again for a second.
    for (int attempt = 0; attempt < 50 && !xDisplay; ++attempt) {
        xDisplay = XOpenDisplay(nullptr);
        // 50 attempts with 20 ms between them make the second.
        if (!xDisplay)
            usleep(20000);
    }
    if (!xDisplay) {
        Fail(0, "Direct3DCreate9", "cannot open X display \"%s\"",
             getenv("DISPLAY") ? getenv("DISPLAY") : "");
        return false;
    }
    xScreen = DefaultScreen(xDisplay);
    int errorBase, eventBase;
    if (!glXQueryExtension(xDisplay, &errorBase, &eventBase)) {
        Fail(0, "Direct3DCreate9", "the X server has no GLX extension");
        Close();
        return false;
    }
    if (!Probe()) {
        Close();
        return false;
    }
    return true;
}

// Clearing the pointer makes a second call do nothing and lets Open connect again. The limits
// already read stay in gl.
void Adapter::Close() {
    if (xDisplay)
        XCloseDisplay(xDisplay);
    xDisplay = nullptr;
}

// Searches twice: first for a single-sampled config with the wanted visual, then for one with
// whatever visual it has. Returns null when neither pass finds one. The caller must look at
// visualMatches, as a returned config need not fit the window it asked about.
GLXFBConfig Adapter::ChooseWindowConfig(VisualID visualId, bool* visualMatches) const {
    const int attributes[] = {GLX_X_RENDERABLE,
                              True,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_DOUBLEBUFFER,
                              True,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              None};
    // Stays 0 when nothing fits and the list is null, so both loops are skipped.
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(xDisplay, xScreen, attributes, &count);
    GLXFBConfig chosen = nullptr;
    *visualMatches = false;
    for (int i = 0; i < count && !chosen; ++i) {
        int samples = 0;
        glXGetFBConfigAttrib(xDisplay, configs[i], GLX_SAMPLES, &samples);
        if (samples > 1)
            continue; // multisampling happens in our own framebuffer
        // A config without an X visual cannot be used to create a window, so it is passed over.
        // The visual's description is a fresh allocation that has to be freed each time round.
        XVisualInfo* visual = glXGetVisualFromFBConfig(xDisplay, configs[i]);
        if (!visual)
            continue;
        if (visualId == 0 || visual->visualid == visualId) {
            chosen = configs[i];
            *visualMatches = visualId != 0;
        }
        XFree(visual);
    }
    // Gives up on the visual but still demands one sample per pixel. visualMatches stays false
    // here, which makes Device::SetUp put a child window of the config's own visual inside the
    // program's window.
    if (!chosen) {
        for (int i = 0; i < count && !chosen; ++i) {
            int samples = 0;
            glXGetFBConfigAttrib(xDisplay, configs[i], GLX_SAMPLES, &samples);
            XVisualInfo* visual = glXGetVisualFromFBConfig(xDisplay, configs[i]);
            if (visual && samples <= 1)
                chosen = configs[i];
            if (visual)
                XFree(visual);
        }
    }
    // Frees only the array; the chosen config is a handle that stays valid while the display is
    // open.
    if (configs)
        XFree(configs);
    return chosen;
}

bool Adapter::Probe() {
    bool ignored;
    GLXFBConfig config = ChooseWindowConfig(0, &ignored);
    if (!config) {
        Fail(0, "Direct3DCreate9", "no double-buffered RGB GLX framebuffer configuration");
        return false;
    }
    // Sample counts the screen offers, for CheckDeviceMultiSampleType; none
    // when a test makes the layer see a screen without them.
    int count = 0;
    GLXFBConfig* all = IgnoreScreenSamples() ? nullptr : glXGetFBConfigs(xDisplay, xScreen, &count);
    for (int i = 0; i < count; ++i) {
        int samples = 0, buffers = 0, red = 0;
        glXGetFBConfigAttrib(xDisplay, all[i], GLX_SAMPLE_BUFFERS, &buffers);
        glXGetFBConfigAttrib(xDisplay, all[i], GLX_SAMPLES, &samples);
        glXGetFBConfigAttrib(xDisplay, all[i], GLX_RED_SIZE, &red);
        if (buffers > 0 && samples > 1 && red >= 8 &&
            std::find(gl.fbConfigSamples.begin(), gl.fbConfigSamples.end(), samples) ==
                gl.fbConfigSamples.end())
            gl.fbConfigSamples.push_back(samples);
    }
    if (all)
        XFree(all);

    XVisualInfo* visual = glXGetVisualFromFBConfig(xDisplay, config);
    Window root = RootWindow(xDisplay, xScreen);
    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(xDisplay, root, visual->visual, AllocNone);
    Window window = XCreateWindow(xDisplay, root, 0, 0, 1, 1, 0, visual->depth, InputOutput,
                                  visual->visual, CWColormap, &attributes);
    XFree(visual);
    GLXContext context = glXCreateNewContext(xDisplay, config, GLX_RGBA_TYPE, nullptr, True);
    bool ok = context && glXMakeCurrent(xDisplay, window, context);
    if (ok) {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (version)
            std::sscanf(version, "%d.%d", &gl.glMajor, &gl.glMinor);
        const int numeric = gl.glMajor * 10 + gl.glMinor;
        gl.shadersUsable = numeric >= 33;
        GLint extensionCount = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &extensionCount);
        bool anisotropy = numeric >= 46;
        bool formatQuery = numeric >= 42;
        for (GLint i = 0; i < extensionCount; ++i) {
            const char* name =
                reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
            if (!name)
                continue;
            if (!std::strcmp(name, "GL_EXT_texture_compression_s3tc"))
                gl.s3tc = true;
            if (!std::strcmp(name, "GL_ARB_internalformat_query"))
                formatQuery = true;
            if (!std::strcmp(name, "GL_EXT_texture_filter_anisotropic") ||
                !std::strcmp(name, "GL_ARB_texture_filter_anisotropic"))
                anisotropy = true;
        }
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gl.maxTextureSize);
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &gl.maxTextureUnits);
        glGetIntegerv(GL_MAX_SAMPLES, &gl.maxSamples);
        if (formatQuery)
            gl.renderbufferSamples = RenderbufferSamples();
        if (anisotropy)
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &gl.maxAnisotropy);
        // Video memory in MiB, where the GL tells it.
        auto queryRenderer =
            reinterpret_cast<PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC>(glXGetProcAddress(
                reinterpret_cast<const GLubyte*>("glXQueryCurrentRendererIntegerMESA")));
        unsigned int megabytes = 0, accelerated = 1;
        if (queryRenderer) {
            queryRenderer(GLX_RENDERER_VIDEO_MEMORY_MESA, &megabytes);
            queryRenderer(GLX_RENDERER_ACCELERATED_MESA, &accelerated);
            unsigned int version[3] = {0, 0, 0};
            if (queryRenderer(GLX_RENDERER_VERSION_MESA, version))
                gl.rendererMajor = int(version[0]);
        }
        gl.videoMemoryBytes = uint64_t(megabytes ? megabytes : 256) << 20;
        gl.software = !accelerated && !TreatedAsAccelerated();
        gl.dxtBlocksKept = gl.s3tc && GlGivesBackDxtBlocks();
    } else {
        Fail(0, "Direct3DCreate9", "cannot create an OpenGL context to read the limits");
    }
    glXMakeCurrent(xDisplay, None, nullptr);
    if (context)
        glXDestroyContext(xDisplay, context);
    XDestroyWindow(xDisplay, window);
    XFreeColormap(xDisplay, attributes.colormap);
    return ok;
}

} // namespace d3d9gl
