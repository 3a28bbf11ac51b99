// Key events in the Linux layer: every press and release its record behind
// GetAsyncKeyState delivered (key_events.h, platform/win32/key_record.h).
#include "shell/key_events.h"

#include "platform/win32/key_record.h"

unsigned long KeyEventsReceived() {
    return KeyEventsRecorded();
}
