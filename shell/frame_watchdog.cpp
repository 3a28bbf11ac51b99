// The frame watchdog's thread (frame_watchdog.h).
#include "shell/frame_watchdog.h"

#include <atomic>

#include "shell/saver.h"
#include "shell/stall_watch.h"
#include "shell/watchdog_cover.h"

namespace {

// Samples come often once a frame is slow, so that a stuck frame ends soon
// after its second; while frames keep coming they are sparse, as reading
// every key costs a call each (a key pressed between two samples is still
// seen: its state keeps the press until it is read).
const DWORD kSampleMs = 15;
const DWORD kIdleSampleMs = 100;
const DWORD kSlowFrameMs = 250;

// The frame in progress (0: none) and when it began. The start is stored
// before the serial, so a sample that sees the serial sees its start.
std::atomic<unsigned> frameInProgress{0};
std::atomic<DWORD> frameStartTick{0};
unsigned framesBegun = 0; // the run loop's thread only
std::atomic<bool> stopped{false};

struct WatchdogRun {
    RunMode mode;
    SaverError error;
    bool exitOnMouse;
    const DWORD* windowMoves;
};
WatchdogRun run;

void ReadKeys(SHORT keys[256]) {
    keys[0] = 0;
    const int* order = ModifierKeysLast();
    for (int i = 0; i < 255; ++i)
        keys[order[i]] = GetAsyncKeyState(order[i]);
}

[[noreturn]] void EndStuckRun() {
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
    TerminateProcess(GetCurrentProcess(), 0);
    for (;;)
        Sleep(INFINITE);
}

DWORD WINAPI WatchdogThread(LPVOID) {
    StallWatch watch(run.mode, run.error, run.exitOnMouse);
    SHORT keys[256];
    POINT cursor = {-1, -1};
    ReadKeys(keys); // clears what went down before the run
    watch.Sample(0, 0, keys, cursor);
    while (!stopped.load()) {
        unsigned frame = frameInProgress.load(std::memory_order_acquire);
        DWORD elapsed = frame ? GetTickCount() - frameStartTick.load() : 0;
        WaitAndPumpCover(frame && elapsed + kIdleSampleMs > kSlowFrameMs ? kSampleMs
                                                                         : kIdleSampleMs);
        frame = frameInProgress.load(std::memory_order_acquire);
        elapsed = frame ? GetTickCount() - frameStartTick.load() : 0;
        if (frame && watch.IsNewFrame(frame)) {
            // The window procedure's counts hold still while the frame is in
            // progress; read again when it ended meanwhile.
            MousePosition windowLast = lastMousePosition;
            DWORD windowMoves = *run.windowMoves;
            if (frameInProgress.load(std::memory_order_acquire) != frame)
                continue;
            watch.WatchFrame(frame, windowLast, windowMoves);
        }
        ReadKeys(keys);
        POINT now;
        if (GetCursorPos(&now))
            cursor = now;
        CoverWhileStuck(frame && elapsed > kStuckFrameMs && !stopped.load());
        if (watch.Sample(frame, elapsed, keys, cursor) && !stopped.load())
            EndStuckRun();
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
