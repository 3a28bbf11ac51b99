// The frame watchdog's thread (frame_watchdog.h).
#include "shell/frame_watchdog.h"

#include <algorithm>
#include <atomic>

#include "device/frame_capture.h"
#include "shell/key_events.h"
#include "shell/saver.h"
#include "shell/stall_watch.h"
#include "shell/watchdog_cover.h"

namespace {

// Samples come often once a frame is stuck, so that input ends it soon after;
// until then the thread only looks at the marks, at most this far apart.
const DWORD kSampleMs = 15;
const DWORD kMarkCheckMs = 100;

// The frame in progress (0: none) and when it began. The start is stored
// before the serial, so a sample that sees the serial sees its start.
std::atomic<unsigned> frameInProgress{0};
std::atomic<DWORD> frameStartTick{0};
unsigned framesBegun = 0; // the marking thread only
std::atomic<bool> stopped{false};
std::atomic<unsigned long> keyChangesRead{0};

struct WatchdogRun {
    RunMode mode;
    SaverError error;
    bool exitOnMouse;
    const DWORD* windowMoves;
};
WatchdogRun run;

bool Down(SHORT state) {
    return (state & 0x8000) != 0;
}

// Reads every key; `previous` holds the last read of this stuck frame (all
// up at its start), for counting what the reads saw change.
void ReadKeys(SHORT keys[256], SHORT previous[256]) {
    keys[0] = 0;
    const int* order = ModifierKeysLast();
    unsigned long changes = 0;
    for (int i = 0; i < 255; ++i) {
        const int vk = order[i];
        keys[vk] = GetAsyncKeyState(vk);
        changes += ((keys[vk] & 0x0001) != 0) + (Down(keys[vk]) != Down(previous[vk]));
        previous[vk] = keys[vk];
    }
    keyChangesRead += changes;
}

[[noreturn]] void EndStuckRun(const char* ending) {
    WriteRunReport(ending, KeyEventsReceived());
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
    TerminateProcess(GetCurrentProcess(), 0);
    for (;;)
        Sleep(INFINITE);
}

DWORD WINAPI WatchdogThread(LPVOID) {
    StallWatch watch(run.mode, run.error, run.exitOnMouse);
    SHORT keys[256] = {}, previous[256] = {};
    POINT cursor = {-1, -1};
    bool reading = false;
    while (!stopped.load()) {
        const unsigned frame = frameInProgress.load(std::memory_order_acquire);
        const DWORD elapsed = frame ? GetTickCount() - frameStartTick.load() : 0;
        if (!frame || elapsed <= kStuckFrameMs) {
            // Frames come: nothing is read, and what a stuck one showed goes.
            if (reading)
                CoverWhileStuck(false);
            reading = false;
            WaitAndPumpCover(frame ? std::min(kMarkCheckMs, kStuckFrameMs + 1 - elapsed)
                                   : kMarkCheckMs);
            continue;
        }
        if (watch.IsNewFrame(frame)) {
            // The window procedure's counts hold still while the frame is in
            // progress; read again when it ended meanwhile.
            MousePosition windowLast = lastMousePosition;
            DWORD windowMoves = *run.windowMoves;
            if (frameInProgress.load(std::memory_order_acquire) != frame)
                continue;
            watch.WatchFrame(frame, windowLast, windowMoves);
            cursor = {windowLast.x, windowLast.y};
            std::fill(previous, previous + 256, SHORT(0));
        }
        reading = true;
        CoverWhileStuck(!stopped.load());
        ReadKeys(keys, previous);
        POINT now;
        if (GetCursorPos(&now))
            cursor = now;
        if (watch.Sample(keys, cursor) && !stopped.load() &&
            frameInProgress.load(std::memory_order_acquire) == frame)
            EndStuckRun(watch.EndedByKey() ? "stuck_key" : "stuck_mouse");
        WaitAndPumpCover(kSampleMs);
    }
    DestroyCover();
    return 0;
}

} // namespace

bool StartFrameWatchdog(const RSaver& saver) {
    run = {saver.mode, saverError, exitOnMouse, &saver.mouseMoves};
    stopped = false;
    HANDLE thread = CreateThread(nullptr, 0, WatchdogThread, nullptr, 0, nullptr);
    if (!thread)
        return false;
    CloseHandle(thread); // it ends by itself after StopFrameWatchdog
    return true;
}

void WatchdogFrameBegins() {
    frameStartTick.store(GetTickCount());
    frameInProgress.store(++framesBegun ? framesBegun : ++framesBegun, std::memory_order_release);
}

void WatchdogFrameEnds() {
    frameInProgress.store(0, std::memory_order_release);
}

void StopFrameWatchdog() {
    stopped = true;
    frameInProgress.store(0, std::memory_order_release);
}

unsigned long WatchdogKeyChangesRead() {
    return keyChangesRead.load();
}
