// The X connection, error trapping and the window and class records.
#include "platform/win32/window_system.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>
#include <time.h>

namespace win32 {
namespace {

// Keeps one X connection for the process, sends X protocol errors to the innermost live trap or to
// standard error, and holds the program's windows and classes in plain vectors searched from the
// front. XDisplay installs the error handler as it opens the connection, so traps rely on a
// display obtained there. Traps form a stack linked through outer, with innermostTrap as its top.
// The state below has no locking.
Display* theDisplay = nullptr;
bool displayTried = false;
XErrorTrap* innermostTrap = nullptr;
std::map<std::string, Atom> atoms;
std::vector<std::unique_ptr<WindowRecord>> records;
std::vector<WindowClass> classes;
Window hostWindow = 0;

// Errors outside a trap are reported and survived: a window of another
// program can vanish between any two requests.
int ReportingHandler(Display* display, XErrorEvent* error) {
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "halvane: X request %d failed: %s (resource 0x%lx)\n", error->request_code,
                 text, error->resourceid);
    return 0;
}

} // namespace

// Sits outside the unnamed namespace because XErrorTrap names it as a friend, which gives it
// access to the private fields.
int TrapHandler(Display* display, XErrorEvent* error) {
    if (!innermostTrap || innermostTrap->display != display)
        return ReportingHandler(display, error);
    // Later errors are often consequences of the first, so they are dropped: BadWindow (3)
    // followed by BadDrawable (9) leaves 3.
    if (!innermostTrap->firstError)
        innermostTrap->firstError = error->error_code;
    return 0;
}

namespace {
int TrapHandlerEntry(Display* display, XErrorEvent* error) {
    return TrapHandler(display, error);
}
} // namespace

Display* XDisplay() {
    if (theDisplay || displayTried)
        return theDisplay;
    // Set before the attempt, so a failed open is not repeated and its message appears once.
    displayTried = true;
    theDisplay = XOpenDisplay(nullptr);
    if (!theDisplay) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "halvane: cannot open X display \"%s\"\n", name ? name : "");
        return nullptr;
    }
    XSetErrorHandler(TrapHandlerEntry);
    return theDisplay;
}

Display* XDisplayIfOpen() {
    return theDisplay;
}

XErrorTrap::XErrorTrap(Display* display) : display(display), outer(innermostTrap) {
    // Errors arrive asynchronously. Syncing before the trap is pushed delivers those of earlier
    // requests to the outer trap or the report, not to this one.
    if (display)
        XSync(display, False);
    innermostTrap = this;
}

XErrorTrap::~XErrorTrap() {
    // After Finish this trap is no longer on top, so the second round trip is skipped.
    if (innermostTrap == this) {
        if (display)
            XSync(display, False);
        innermostTrap = outer;
    }
}

int XErrorTrap::Finish() {
    // The round trip must come before the pop, or errors still on their way would miss this trap.
    if (display)
        XSync(display, False);
    if (innermostTrap == this)
        innermostTrap = outer;
    return firstError;
}

Atom XAtom(const char* name) {
    auto found = atoms.find(name);
    if (found != atoms.end())
        return found->second;
    Display* display = XDisplay();
    // None is returned without being cached, so the table holds only answers from the server.
    if (!display)
        return None;
    Atom atom = XInternAtom(display, name, False);
    atoms[name] = atom;
    return atom;
}

WindowRecord* FindRecord(HWND window) {
    if (!window)
        return nullptr;
    Window id = XWindowOf(window);
    for (auto& record : records)
        if (record->id == id)
            return record.get();
    return nullptr;
}

std::vector<WindowRecord*> AllRecords() {
    std::vector<WindowRecord*> all;
    for (auto& record : records)
        all.push_back(record.get());
    return all;
}

WindowRecord* AddRecord(Window id) {
    // Records are held by pointer, so their addresses stay put while the vector grows. They end
    // with RemoveRecord.
    records.push_back(std::make_unique<WindowRecord>());
    records.back()->id = id;
    return records.back().get();
}

void RemoveRecord(HWND window) {
    Window id = XWindowOf(window);
    records.erase(
        std::remove_if(records.begin(), records.end(),
                       [id](const std::unique_ptr<WindowRecord>& r) { return r->id == id; }),
        records.end());
}

const WindowClass* FindClass(const char* name) {
    if (!name)
        return nullptr;
    // Classes are stored by value: a returned pointer holds only until AddClass next grows the
    // vector.
    for (auto& windowClass : classes)
        if (strcasecmp(windowClass.name.c_str(), name) == 0)
            return &windowClass;
    return nullptr;
}

bool AddClass(const WindowClass& windowClass) {
    if (FindClass(windowClass.name.c_str()))
        return false;
    classes.push_back(windowClass);
    return true;
}

DWORD NowMilliseconds() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened to 64 bits before multiplying, then cut to a DWORD, which wraps after about 49.7
    // days. 5 s and 250000000 ns give 5250.
    return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000);
}

Window HostWindow() {
    return hostWindow;
}
void SetHostWindow(Window window) {
    hostWindow = window;
}

} // namespace win32
