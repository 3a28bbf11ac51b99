// Device creation, presentation, the lost-device states and read-back.
#include "platform/d3d9/device.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/d3d9/anisotropic_filter.h"
#include "platform/d3d9/direct3d.h"
#include "platform/d3d9/log.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/d3d9/texture_memory.h"
#include "platform/switches/switches.h"

namespace d3d9gl {

namespace {

// Forced loss from the test hook: 0 none, 1 lost, 2 lost-then-not-reset (once).
std::atomic<int> forcedLoss{0};
// Forced losses so far: a device that missed one still needs its reset.
std::atomic<int> forcedLosses{0};

// Xlib's error handler is a plain function for the whole process, so the code comes back through
// this variable. Whoever installs the handler sets it to 0 first. Returning from the handler lets
// the program go on, where Xlib's default one would end it.
int xErrorCode = 0;
int RecordXError(Display*, XErrorEvent* event) {
    xErrorCode = event->error_code;
    return 0;
}

// Answers 0 for a format the layer does not offer; CreateBackBuffer turns that into a failed call.
GLenum DepthFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16:
        return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24X8:
        return GL_DEPTH_COMPONENT24;
    case D3DFMT_D32:
        return GL_DEPTH_COMPONENT32;
    case D3DFMT_D24S8:
        return GL_DEPTH24_STENCIL8;
    default:
        return 0;
    }
}

} // namespace

// The reference keeps the parent alive as long as the device. The display belongs to the adapter,
// so the device uses it but does not close it.
Device::Device(Direct3D* p, Adapter* a) : parent(p), adapter(a), display(a->display()) {
    parent->AddRef();
}

// A failed SetUp is cleaned up by dropping the only reference, which runs the destructor. The
// destructor therefore has to cope with a device that stopped at whichever step failed. The out
// pointer is written only on success.
HRESULT Device::Create(Direct3D* parent, Adapter* adapter, HWND window,
                       D3DPRESENT_PARAMETERS* parameters, Device** out) {
    Device* device = new Device(parent, adapter);
    HRESULT result = device->SetUp(window, *parameters);
    if (FAILED(result)) {
        device->Release();
        return result;
    }
    *out = device;
    return D3D_OK;
}

HRESULT Device::SetUp(HWND hwnd, const D3DPRESENT_PARAMETERS& parameters) {
    const char* call = "IDirect3D9::CreateDevice";
    window = Window(reinterpret_cast<uintptr_t>(hwnd));
    XSync(display, False);
    xErrorCode = 0;
    auto previous = XSetErrorHandler(RecordXError);
    XWindowAttributes attributes = {};
    Status ok = XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!ok || xErrorCode)
        return Fail(D3DERR_INVALIDCALL, call, "0x%lx is not an X window", window);

    bool visualMatches = false;
    GLXFBConfig config =
        adapter->ChooseWindowConfig(XVisualIDFromVisual(attributes.visual), &visualMatches);
    if (!config)
        return Fail(D3DERR_NOTAVAILABLE, call, "no double-buffered GLX configuration");
    drawableWidth = attributes.width;
    drawableHeight = attributes.height;
    if (visualMatches) {
        drawable = window;
    } else {
        // The window's visual cannot take GL: present into a child of our own visual.
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
        XSetWindowAttributes child = {};
        colormap = XCreateColormap(display, window, visual->visual, AllocNone);
        child.colormap = colormap;
        child.background_pixel = 0;
        child.border_pixel = 0;
        drawable =
            XCreateWindow(display, window, 0, 0, UINT(std::max(1, attributes.width)),
                          UINT(std::max(1, attributes.height)), 0, visual->depth, InputOutput,
                          visual->visual, CWColormap | CWBackPixel | CWBorderPixel, &child);
        XFree(visual);
        XMapWindow(display, drawable);
        ownDrawable = true;
    }
    XSelectInput(display, window, VisibilityChangeMask | StructureNotifyMask);
    obscured = false;
    seenForcedLosses = forcedLosses.load();

    context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    if (!context)
        return Fail(D3DERR_NOTAVAILABLE, call, "glXCreateNewContext failed");
    // A CPU rasteriser finishes the frame while Present has already returned.
    const bool presents = limits().software && PresentThread::Enabled();
    current = presents && WindowImage::Enabled() && parking.Create(display, config) ? parking.Get()
                                                                                    : drawable;
    if (!glXMakeCurrent(display, current, context))
        return Fail(D3DERR_NOTAVAILABLE, call, "glXMakeCurrent failed");
    if (!limits().shadersUsable)
        return Fail(D3DERR_NOTAVAILABLE, call, "OpenGL %d.%d is below the 3.3 this layer needs",
                    limits().glMajor, limits().glMinor);

    if (presents)
        presenter.Start(display, config, context, drawable, parking.Get());
    if (current != drawable && !presenter.PutsImages()) {
        // Frames go to the window through the GL after all.
        current = drawable;
        glXMakeCurrent(display, current, context);
    }
    if (limits().software && UploadThread::Enabled())
        uploader.Configure(display, config, context, current);

    presentation = parameters;
    if (presentation.BackBufferWidth == 0)
        presentation.BackBufferWidth = UINT(std::max(1, attributes.width));
    if (presentation.BackBufferHeight == 0)
        presentation.BackBufferHeight = UINT(std::max(1, attributes.height));
    if (presentation.BackBufferFormat == D3DFMT_UNKNOWN)
        presentation.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (presentation.BackBufferCount == 0)
        presentation.BackBufferCount = 1;
    HRESULT result = CreateBackBuffer();
    if (FAILED(result))
        return result;

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &streamBuffer);
    glGenBuffers(1, &streamIndexBuffer);
    glGenSamplers(16, samplers);
    SetDefaultStates();
    weldVertices = limits().software && WeldCache::Enabled();
    ownAnisotropy = limits().software && UseOwnAnisotropicFilter(limits().rendererMajor);

    // 1: lost, 2: waiting for a reset; -1 (not given) leaves the device as it is.
    const int state = ChoiceSwitch("HALVANE_D3D9_DEVICE_STATE", {"lost", "notreset"});
    if (state >= 0)
        forcedLoss = state + 1;
    return D3D_OK;
}

Device::~Device() {
    presenter.Stop();
    uploader.Stop();
    if (context) {
        MakeCurrent();
        for (auto& entry : fvfDeclarations)
            entry.second->Release();
        fvfDeclarations.clear();
        welds.Clear();
        for (auto& entry : programs)
            glDeleteProgram(entry.second.name);
        for (auto& entry : fixedShaders)
            glDeleteShader(entry.second);
        DestroyBackBuffer();
        glDeleteSamplers(16, samplers);
        glDeleteBuffers(1, &streamBuffer);
        glDeleteBuffers(1, &streamIndexBuffer);
        glDeleteVertexArrays(1, &vertexArray);
        glXMakeCurrent(display, None, nullptr);
        glXDestroyContext(display, context);
    }
    parking.Destroy();
    if (ownDrawable)
        XDestroyWindow(display, drawable);
    if (colormap)
        XFreeColormap(display, colormap);
    XSync(display, False);
    parent->Release();
}

void Device::MakeCurrent() {
    if (glXGetCurrentContext() != context)
        glXMakeCurrent(display, current, context);
}

// The set takes no reference, so a texture has to be removed before it is deleted or
// EvictManagedResources would follow a dead pointer.
void Device::TrackTexture(Texture* texture, bool alive) {
    if (alive)
        liveTextures.insert(texture);
    else
        liveTextures.erase(texture);
}

// Builds everything from the presentation member, which the caller sets first. On failure the
// names made so far stay in the members, and DestroyBackBuffer, called by Reset or the destructor,
// frees them.
HRESULT Device::CreateBackBuffer() {
    const char* call = "IDirect3DDevice9::Reset";
    const D3DPRESENT_PARAMETERS& p = presentation;
    if (p.BackBufferFormat != D3DFMT_X8R8G8B8 && p.BackBufferFormat != D3DFMT_A8R8G8B8)
        return Fail(D3DERR_INVALIDCALL, call, "back-buffer format %d is not supported",
                    int(p.BackBufferFormat));
    if (p.BackBufferWidth > UINT(limits().maxTextureSize) ||
        p.BackBufferHeight > UINT(limits().maxTextureSize))
        return Fail(D3DERR_INVALIDCALL, call, "back buffer %u x %u is too large", p.BackBufferWidth,
                    p.BackBufferHeight);
    // The enum's values are the counts themselves, so D3DMULTISAMPLE_4_SAMPLES becomes 4. Lower
    // values leave 0, which the storage call takes as an ordinary single-sampled buffer.
    GLsizei samples = 0;
    if (p.MultiSampleType >= D3DMULTISAMPLE_2_SAMPLES) {
        DWORD levels = 0;
        if (FAILED(parent->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, p.BackBufferFormat,
                                                      p.Windowed, p.MultiSampleType, &levels)))
            return Fail(D3DERR_INVALIDCALL, call, "%d samples are not supported",
                        int(p.MultiSampleType));
        samples = GLsizei(p.MultiSampleType);
    }
    const GLsizei w = GLsizei(p.BackBufferWidth), h = GLsizei(p.BackBufferHeight);
    const GLenum colourFormat = p.BackBufferFormat == D3DFMT_X8R8G8B8 ? GL_RGB8 : GL_RGBA8;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colourBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colourFormat, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    // Without this option depthBuffer stays 0, and Clear then refuses to clear depth or stencil.
    if (p.EnableAutoDepthStencil) {
        GLenum depth = DepthFormat(p.AutoDepthStencilFormat);
        if (!depth)
            return Fail(D3DERR_INVALIDCALL, call, "depth format %d is not supported",
                        int(p.AutoDepthStencilFormat));
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        // Takes the colour buffer's sample count, as a framebuffer whose attachments differ in it
        // is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depth, w, h);
        // The packed format serves depth and stencil from one buffer and is attached as both; the
        // other formats have no stencil part.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                  depth == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                               : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, depthBuffer);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return Fail(D3DERR_NOTAVAILABLE, call, "the GL cannot make a %d x %d back buffer", w, h);
    // A multisampled buffer can be neither shown nor read directly. This single-sampled twin has
    // the same size and colour format, which a resolving blit requires.
    if (samples) {
        glGenFramebuffers(1, &resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
        glGenRenderbuffers(1, &resolveColour);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColour);
        glRenderbufferStorage(GL_RENDERBUFFER, colourFormat, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  resolveColour);
        // Back to the drawn framebuffer, so that the clear at the end does not go to the resolve
        // buffer.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    // Two colour buffers alternate only where the back buffer's contents
    // after Present are undefined anyway: the drawn ones, or the resolved
    // ones of a multisampled back buffer.
    if (presenter.Running() && p.SwapEffect == D3DSWAPEFFECT_DISCARD) {
        // The spare is attached to no framebuffer until HandToPresenter swaps it in. Its name also
        // serves as the switch in Present: not 0 means the frame goes to the presenter.
        glGenRenderbuffers(1, &spareColour);
        glBindRenderbuffer(GL_RENDERBUFFER, spareColour);
        glRenderbufferStorage(GL_RENDERBUFFER, colourFormat, w, h);
    }
    glEnable(GL_MULTISAMPLE);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return D3D_OK;
}

void Device::DestroyBackBuffer() {
    // The frame in flight reads the picture until it is on the window.
    presenter.Wait();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Some of these may be 0, depending on which options were used or how far creation got; GL
    // ignores zero names when deleting.
    GLuint buffers[] = {colourBuffer, depthBuffer, resolveColour, spareColour};
    glDeleteRenderbuffers(4, buffers);
    GLuint framebuffers[] = {framebuffer, resolveFramebuffer};
    glDeleteFramebuffers(2, framebuffers);
    // With the names back at 0 a second call deletes nothing, and tests such as the one for
    // resolveFramebuffer see that the buffer is gone.
    framebuffer = colourBuffer = depthBuffer = resolveFramebuffer = resolveColour = 0;
    spareColour = 0;
}

// Brings lost, needsReset and the drawable's size up to date from the X events, the window's state
// and the test hook. There is no callback for a loss, so TestCooperativeLevel, Reset and Present
// each call this first.
void Device::UpdateLostState() {
    // Empties the queue without blocking. Events for other windows on this connection are dropped,
    // and of several for the same window the last one counts.
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == VisibilityNotify && event.xvisibility.window == window)
            obscured = event.xvisibility.state == VisibilityFullyObscured;
        // X does not resize a child with its parent, so the child we present into has to follow
        // here.
        if (event.type == ConfigureNotify && event.xconfigure.window == window) {
            drawableWidth = event.xconfigure.width;
            drawableHeight = event.xconfigure.height;
            if (ownDrawable)
                XResizeWindow(display, drawable, UINT(std::max(1, drawableWidth)),
                              UINT(std::max(1, drawableHeight)));
        }
    }
    XWindowAttributes attributes = {};
    // The window may already be gone. The query waits for its reply, so the error is recorded
    // before it returns, and the window then counts as not viewable.
    xErrorCode = 0;
    auto previous = XSetErrorHandler(RecordXError);
    Status ok = XGetWindowAttributes(display, window, &attributes);
    XSetErrorHandler(previous);
    // IsViewable also requires every ancestor to be mapped, so hiding a parent window loses the
    // device as well.
    const bool viewable = ok && !xErrorCode && attributes.map_state == IsViewable;
    const int forced = forcedLoss.load();
    // Catches a loss that was forced and lifted again between two calls: forcedLoss is back at 0,
    // but the count has gone from, say, 2 to 3.
    if (forcedLosses.load() != seenForcedLosses) {
        seenForcedLosses = forcedLosses.load();
        needsReset = true;
    }
    if (forced == 1 || !viewable || obscured) {
        lost = true;
        needsReset = true;
    } else {
        // The device is back, but needsReset stays set until Reset succeeds, so a lost device
        // cannot go straight back to drawing.
        lost = false;
        if (forced == 2) {
            needsReset = true;
            // Used up once seen, otherwise the device would ask for a reset again after each one.
            forcedLoss = 0;
        }
    }
}

// Loss is tested first, as Reset is refused while it lasts. The program waits on
// D3DERR_DEVICELOST, calls Reset on D3DERR_DEVICENOTRESET and goes on at D3D_OK.
HRESULT Device::TestCooperativeLevel() {
    UpdateLostState();
    if (lost)
        return D3DERR_DEVICELOST;
    if (needsReset)
        return D3DERR_DEVICENOTRESET;
    return D3D_OK;
}

UINT Device::GetAvailableTextureMem() {
    // Signed, because the textures may add up to more than the assumed memory; the difference then
    // becomes 0 on the next line instead of wrapping round.
    int64_t free = int64_t(limits().videoMemoryBytes) - textureBytes;
    free = std::max<int64_t>(free, 0);
    free &= ~int64_t((1 << 20) - 1); // whole MiB, as the runtime reports
    // 0xFFF00000 is 4095 MiB, the largest whole MiB that a 32-bit UINT holds, so larger cards
    // report that.
    return UINT(std::min<int64_t>(free, 0xFFF00000));
}

HRESULT Device::EvictManagedResources() {
    MakeCurrent();
    // Evict must not remove textures from liveTextures, as this loop is walking it.
    for (Texture* t : liveTextures)
        if (t->pool == D3DPOOL_MANAGED)
            t->Evict();
    return D3D_OK;
}

HRESULT Device::GetDirect3D(IDirect3D9** out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = AddRefed(static_cast<IDirect3D9*>(parent));
    // The reference added above belongs to the caller, who has to release it.
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
    if (!caps)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::GetDeviceCaps", "null caps");
    Direct3D::FillCaps(limits(), caps);
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
    if (swapChain != 0)
        return D3DERR_INVALIDCALL;
    return parent->GetAdapterDisplayMode(0, mode);
}

// Refuses while the device is lost or default-pool resources live, and only then touches the back
// buffer. Success restores the default states and clears needsReset, which lets Present work
// again.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
    const char* call = "IDirect3DDevice9::Reset";
    if (!parameters)
        return Fail(D3DERR_INVALIDCALL, call, "null parameters");
    UpdateLostState();
    if (lost)
        return D3DERR_DEVICELOST;
    if (defaultPoolObjects > 0)
        return Fail(D3DERR_INVALIDCALL, call,
                    "%d default-pool resources are still alive; release them first",
                    defaultPoolObjects);
    MakeCurrent();
    // Kept so that a failure can bring the former back buffer back.
    D3DPRESENT_PARAMETERS old = presentation;
    presentation = *parameters;
    // The drawable's size is current, because UpdateLostState has just read the resize events.
    if (presentation.BackBufferWidth == 0)
        presentation.BackBufferWidth = UINT(std::max(1, drawableWidth));
    if (presentation.BackBufferHeight == 0)
        presentation.BackBufferHeight = UINT(std::max(1, drawableHeight));
    if (presentation.BackBufferFormat == D3DFMT_UNKNOWN)
        presentation.BackBufferFormat = D3DFMT_X8R8G8B8;
    // The old buffers go first, so that both sets never take up memory together.
    DestroyBackBuffer();
    HRESULT result = CreateBackBuffer();
    // Removes what the failed attempt left and rebuilds from the old parameters, so that later
    // calls find a framebuffer. needsReset stays set, so Present fails until a Reset succeeds.
    if (FAILED(result)) {
        DestroyBackBuffer();
        presentation = old;
        CreateBackBuffer();
        needsReset = true;
        return result;
    }
    SetDefaultStates();
    needsReset = false;
    return D3D_OK;
}

// Does nothing for a single-sampled back buffer. Otherwise it leaves both framebuffer bindings
// changed, and its callers bind the drawn framebuffer again when they are done.
void Device::ResolveBackBuffer() {
    if (!resolveFramebuffer)
        return;
    const GLint w = GLint(presentation.BackBufferWidth), h = GLint(presentation.BackBufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
    // The scissor test also cuts blits, so a rectangle left from drawing would leave part of the
    // picture stale.
    glDisable(GL_SCISSOR_TEST);
    // Source and target rectangles are equal because a multisampled blit cannot scale.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

HRESULT Device::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
    UpdateLostState();
    if (lost || needsReset)
        return D3DERR_DEVICELOST;
    MakeCurrent();
    ResolveBackBuffer();
    if (spareColour)
        HandToPresenter();
    else
        CopyToWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (returnFreeMemory && limits().software) {
        ReturnFreeMemory();
        returnFreeMemory = false;
    }
    return D3D_OK;
}

void Device::CopyToWindow() {
    const GLint w = GLint(presentation.BackBufferWidth), h = GLint(presentation.BackBufferHeight);
    if (current != drawable) {
        // From now on this context copies into the window's own buffer.
        current = drawable;
        glXMakeCurrent(display, current, context);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer ? resolveFramebuffer : framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool sameSize = w == drawableWidth && h == drawableHeight;
    glBlitFramebuffer(0, 0, w, h, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    glXSwapBuffers(display, drawable);
}

void Device::HandToPresenter() {
    const GLint w = GLint(presentation.BackBufferWidth), h = GLint(presentation.BackBufferHeight);
    // The picture shown: the drawn buffer, or the one a multisampled back
    // buffer was just resolved into.
    GLuint& shown = resolveFramebuffer ? resolveColour : colourBuffer;
    // The framebuffer whose colour attachment is exchanged below, so it must be the one that holds
    // the shown buffer.
    const GLuint shownFramebuffer = resolveFramebuffer ? resolveFramebuffer : framebuffer;
    // The previous frame's buffer, used next, is free once that frame is on
    // the window.
    presenter.Wait();
    // The fence is set after the frame's last command, so its signal means that the picture is
    // finished.
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Without the flush the fence could stay in this context's queue, and a wait on it from
    // another context might never end.
    glFlush();
    presenter.Submit(shown, w, h, drawableWidth, drawableHeight, fence);
    // Swaps the members themselves, as shown is a reference. With colourBuffer 5 and spareColour
    // 9, buffer 5 goes to the window and 9 is drawn into next; the following frame swaps them
    // back.
    std::swap(shown, spareColour);
    glBindFramebuffer(GL_FRAMEBUFFER, shownFramebuffer);
    // The framebuffer still holds the submitted buffer as its attachment, so the new one has to be
    // attached or the next frame would draw over the picture being shown.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, shown);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

// Each call makes a new Surface that the caller must release. It keeps the size and format of this
// moment.
HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE,
                              IDirect3DSurface9** surface) {
    if (!surface || swapChain != 0 || index != 0)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::GetBackBuffer",
                    "swap chain %u, buffer %u", swapChain, index);
    *surface =
        new Surface(this, Surface::Kind::BackBuffer, presentation.BackBufferWidth,
                    presentation.BackBufferHeight, presentation.BackBufferFormat, D3DPOOL_DEFAULT);
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
    if (index != 0)
        return Fail(D3DERR_NOTFOUND, "IDirect3DDevice9::GetRenderTarget",
                    "only render target 0 exists");
    return GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface);
}

// The caller's buffer must hold the back buffer's height times pitch bytes, with a pitch of at
// least four bytes a pixel. Pixels are written as B, G, R, A, the byte order of the two 32-bit
// formats a back buffer can have.
void Device::ReadBackBuffer(uint8_t* out, UINT pitch) {
    MakeCurrent();
    ResolveBackBuffer();
    const GLint w = GLint(presentation.BackBufferWidth), h = GLint(presentation.BackBufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer ? resolveFramebuffer : framebuffer);
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
    // Four-byte pixels always end on this boundary, so the rows follow each other without padding,
    // as the size of the vector assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    const bool opaque = presentation.BackBufferFormat == D3DFMT_X8R8G8B8;
    for (GLint y = 0; y < h; ++y) {
        uint8_t* target = out + size_t(y) * pitch;
        // GL's first row is the bottom one and Direct3D's the top one. At a height of 480, row 0
        // of the result comes from row 479.
        std::memcpy(target, rows.data() + size_t(h - 1 - y) * size_t(w) * 4, size_t(w) * 4);
        // The X8 format has no alpha of its own, so the fourth byte is filled with 255.
        if (opaque)
            for (GLint x = 0; x < w; ++x)
                target[x * 4 + 3] = 0xFF;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                    IDirect3DSurface9* destination) {
    const char* call = "IDirect3DDevice9::GetRenderTargetData";
    // The casts rely on each surface passed in having been made by this layer.
    auto* source = static_cast<Surface*>(renderTarget);
    auto* target = static_cast<Surface*>(destination);
    if (!source || !target || source->kind != Surface::Kind::BackBuffer)
        return Fail(D3DERR_INVALIDCALL, call, "the source must be the back buffer");
    if (presentation.MultiSampleType >= D3DMULTISAMPLE_2_SAMPLES)
        return Fail(D3DERR_INVALIDCALL, call, "a multisampled back buffer cannot be read back");
    if (target->kind != Surface::Kind::OffscreenPlain || target->pool != D3DPOOL_SYSTEMMEM)
        return Fail(D3DERR_INVALIDCALL, call,
                    "the destination must be a system-memory off-screen surface");
    if (target->width != source->width || target->height != source->height ||
        (target->format != D3DFMT_X8R8G8B8 && target->format != D3DFMT_A8R8G8B8))
        return Fail(D3DERR_INVALIDCALL, call,
                    "the destination differs from the back buffer in size or format");
    // The destination's rows are tightly packed, four bytes a pixel, and the checks above have
    // made its size equal to the back buffer's.
    ReadBackBuffer(target->memory.data(), target->width * 4);
    return D3D_OK;
}

HRESULT Device::BeginScene() {
    if (inScene)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::BeginScene", "already inside a scene");
    inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!inScene)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::EndScene", "not inside a scene");
    inScene = false;
    // The frame before must be on the window before this one goes to the
    // rasteriser: on a CPU rasteriser the presenting thread's copy would
    // otherwise wait for all of this frame (see present_thread.h).
    presenter.Wait();
    glFlush();
    return D3D_OK;
}

// Direct3D clears only inside the viewport and ignores the write masks, while glClear obeys masks
// and scissor but not the viewport. So the masks are opened for each buffer named in flags, and
// every rectangle is cut to the viewport and set as the scissor.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                      DWORD stencil) {
    if (count && !rects)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::Clear", "%u rectangles but none given",
                    count);
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthBuffer)
        return Fail(D3DERR_INVALIDCALL, "IDirect3DDevice9::Clear", "no depth buffer to clear");
    MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // D3DCOLOR holds alpha, red, green and blue from the top byte down: 0x80FF0000 gives red
        // 1.0 and alpha 128 / 255, about 0.5.
        glClearColor(float((colour >> 16) & 255) / 255.0f, float((colour >> 8) & 255) / 255.0f,
                     float(colour & 255) / 255.0f, float(colour >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glDepthMask(GL_TRUE);
        glClearDepth(std::min(1.0f, std::max(0.0f, z)));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // D3DFMT_D24S8 is the one accepted format with stencil bits; with the others the stencil flag
    // has no effect.
    if ((flags & D3DCLEAR_STENCIL) && presentation.AutoDepthStencilFormat == D3DFMT_D24S8) {
        glStencilMask(0xFF);
        glClearStencil(GLint(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    const GLint h = GLint(presentation.BackBufferHeight);
    glEnable(GL_SCISSOR_TEST);
    auto clearRect = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
        x1 = std::max<LONG>(x1, LONG(viewport.X));
        y1 = std::max<LONG>(y1, LONG(viewport.Y));
        x2 = std::min<LONG>(x2, LONG(viewport.X + viewport.Width));
        y2 = std::min<LONG>(y2, LONG(viewport.Y + viewport.Height));
        // A rectangle wholly outside the viewport ends up with its sides crossed, and glScissor
        // rejects a negative size.
        if (x2 <= x1 || y2 <= y1)
            return;
        // GL counts the scissor's y from the bottom. At a height of 480, rows 100 to 200 become y
        // = 280 with a height of 100.
        glScissor(x1, h - y2, x2 - x1, y2 - y1);
        glClear(mask);
    };
    if (count == 0) {
        clearRect(LONG(viewport.X), LONG(viewport.Y), LONG(viewport.X + viewport.Width),
                  LONG(viewport.Y + viewport.Height));
    } else {
        for (DWORD i = 0; i < count; ++i)
            clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    }
    // Left on, the test would cut later drawing to the last cleared rectangle.
    glDisable(GL_SCISSOR_TEST);
    return D3D_OK;
}

} // namespace d3d9gl

// Sets the state for the whole process; a device notices it at its next UpdateLostState. Values
// other than the two tested lift a forced state.
extern "C" __attribute__((visibility("default"))) void HalvaneD3D9ForceDeviceState(HRESULT state) {
    if (state == D3DERR_DEVICELOST) {
        d3d9gl::forcedLoss = 1;
        // Counted as well as set, so that a device which does not look before the loss is lifted
        // still asks for its reset.
        ++d3d9gl::forcedLosses;
    } else if (state == D3DERR_DEVICENOTRESET) {
        d3d9gl::forcedLoss = 2;
    } else
        d3d9gl::forcedLoss = 0;
}
