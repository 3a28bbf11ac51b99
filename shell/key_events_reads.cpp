// Key events on the system's own calls: those the watchdog's reads of
// GetAsyncKeyState saw (key_events.h).
#include "shell/key_events.h"

#include "shell/frame_watchdog.h"

unsigned long KeyEventsReceived() {
    return WatchdogKeyChangesRead();
}
