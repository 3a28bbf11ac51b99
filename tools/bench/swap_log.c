// Preloaded into a measured program by tools/benchmark.sh: appends the wall
// clock time (microseconds since the epoch) of every buffer swap, GLX or EGL,
// to the file named by SWAP_LOG, one line each. A picture put on a window
// through shared memory (XShmPutImage) outside a swap counts as a swap too:
// that is how the saver's Direct3D layer shows its frames on a software GL
// (the GL's own swap puts its picture that way, and is counted once). A line
// is written whole with one write(2), so swaps from several threads never mix.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int logFile = -2;

// The real function: next in the global scope, or, for a program that loads
// its GL library privately (dlopen with RTLD_LOCAL), from that library.
static void* Next(const char* name, const char* const* libraries) {
    void* function = dlsym(RTLD_NEXT, name);
    for (; !function && *libraries; ++libraries) {
        void* handle = dlopen(*libraries, RTLD_LAZY | RTLD_NOLOAD);
        if (handle)
            function = dlsym(handle, name);
    }
    if (!function) {
        fprintf(stderr, "swap_log: %s not found\n", name);
        abort();
    }
    return function;
}

static void NoteSwap(void) {
    if (logFile == -2) {
        const char* path = getenv("SWAP_LOG");
        logFile = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (logFile < 0)
        return;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    char line[32];
    int n = snprintf(line, sizeof line, "%lld\n",
                     (long long)now.tv_sec * 1000000LL + now.tv_nsec / 1000);
    if (write(logFile, line, (size_t)n) < 0)
        logFile = -1;
}

static const char* const glx[] = {"libGLX.so.0", "libGL.so.1", 0};
static const char* const egl[] = {"libEGL.so.1", 0};

// Set while this thread is inside a swap, whose own puts are not counted.
static __thread int swapping;

void glXSwapBuffers(void* display, unsigned long drawable) {
    static void (*next)(void*, unsigned long);
    if (!next)
        next = (void (*)(void*, unsigned long))Next("glXSwapBuffers", glx);
    swapping = 1;
    next(display, drawable);
    swapping = 0;
    NoteSwap();
}

static const char* const xext[] = {"libXext.so.6", 0};

int XShmPutImage(void* display, unsigned long drawable, void* gc, void* image, int srcX, int srcY,
                 int dstX, int dstY, unsigned width, unsigned height, int sendEvent) {
    static int (*next)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned,
                       int);
    if (!next)
        next = (int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned,
                        int))Next("XShmPutImage", xext);
    int result =
        next(display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height, sendEvent);
    if (!swapping)
        NoteSwap();
    return result;
}

unsigned eglSwapBuffers(void* display, void* surface) {
    static unsigned (*next)(void*, void*);
    if (!next)
        next = (unsigned (*)(void*, void*))Next("eglSwapBuffers", egl);
    swapping = 1;
    unsigned ok = next(display, surface);
    swapping = 0;
    NoteSwap();
    return ok;
}
