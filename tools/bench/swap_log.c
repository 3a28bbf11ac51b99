// Preloaded into a measured program by tools/benchmark.sh: appends the wall
// clock time (microseconds since the epoch) of every buffer swap, GLX or EGL,
// to the file named by SWAP_LOG, one line each. A line is written whole with
// one write(2), so swaps from several threads never mix.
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

void glXSwapBuffers(void* display, unsigned long drawable) {
    static void (*next)(void*, unsigned long);
    if (!next)
        next = (void (*)(void*, unsigned long))Next("glXSwapBuffers", glx);
    next(display, drawable);
    NoteSwap();
}

unsigned eglSwapBuffers(void* display, void* surface) {
    static unsigned (*next)(void*, void*);
    if (!next)
        next = (unsigned (*)(void*, void*))Next("eglSwapBuffers", egl);
    unsigned ok = next(display, surface);
    NoteSwap();
    return ok;
}
