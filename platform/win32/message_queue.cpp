// The thread's message queue. Messages come out in the system's order:
// posted messages, then the quit request, then input from X, then WM_PAINT
// for a window that needs painting (it stays until the window is painted).
#include "platform/win32/window_system.h"

#include <deque>
#include <poll.h>

using namespace win32;

namespace {

// Two queues, because posted messages go before input however late they were posted. There is no
// lock, so one thread must do all the queueing and fetching.
std::deque<MSG> posted;
std::deque<MSG> input;
bool quitRequested = false;
int quitCode = 0;

// A typed character together with the four message fields that identify its key press.
struct KeyCharacter {
    HWND window;
    WPARAM key;
    LPARAM flags;
    DWORD time;
    unsigned character;
};
// A ring: the 33rd remembered key press overwrites the first, whose message then yields no
// character.
KeyCharacter keyCharacters[32];
unsigned nextKeyCharacter = 0;

// A null window matches every message, and first and last both 0 switch off the range test.
// Otherwise both ends are included.
bool Wanted(const MSG& message, HWND window, UINT first, UINT last) {
    if (window && message.hwnd != window)
        return false;
    if (first == 0 && last == 0)
        return true;
    return message.message >= first && message.message <= last;
}

// Takes the oldest match and skips the others without disturbing their order. Erasing invalidates
// the iterator, so the function returns right after it.
bool TakeFrom(std::deque<MSG>& queue, MSG* out, HWND window, UINT first, UINT last, bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Wanted(*it, window, first, last))
            continue;
        *out = *it;
        if (remove)
            queue.erase(it);
        return true;
    }
    return false;
}

// One message if there is one, without waiting.
bool Fetch(MSG* out, HWND window, UINT first, UINT last, bool remove) {
    // Events already waiting are read first, so that the queues and paint flags below are current.
    PumpEvents(false);
    if (TakeFrom(posted, out, window, first, last, remove))
        return true;
    // The quit request is a flag, not a queue entry, so matching posted messages still come out
    // before it. It is held back while the caller asks for one window, and a peek without removal
    // leaves it set.
    if (quitRequested && !window) {
        *out = {};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(quitCode);
        out->time = NowMilliseconds();
        if (remove)
            quitRequested = false;
        return true;
    }
    if (TakeFrom(input, out, window, first, last, remove))
        return true;
    // WM_PAINT is made up from the record's flag. remove plays no part here: the same message
    // comes back on each call until needsPaint is cleared elsewhere.
    if (first == 0 || (first <= WM_PAINT && last >= WM_PAINT)) {
        for (WindowRecord* record : AllRecords()) {
            if (!record->needsPaint || !record->visible)
                continue;
            if (window && HwndOf(record->id) != window)
                continue;
            *out = {};
            out->hwnd = HwndOf(record->id);
            out->message = WM_PAINT;
            out->time = NowMilliseconds();
            return true;
        }
    }
    return false;
}

} // namespace

namespace win32 {

void QueueInput(const MSG& message) {
    input.push_back(message);
}

// Drops what is still queued for the window; a quit request is unaffected.
void ForgetMessages(HWND window) {
    auto drop = [window](std::deque<MSG>& queue) {
        for (auto it = queue.begin(); it != queue.end();)
            it = it->hwnd == window ? queue.erase(it) : it + 1;
    };
    drop(posted);
    drop(input);
}

// Reads all waiting events, after first sleeping if wait is set and nothing is there yet.
void PumpEvents(bool wait) {
    Display* display = XDisplayIfOpen();
    if (wait) {
        pollfd fds[2] = {};
        int count = 0;
        if (display) {
            XFlush(display);
            // XPending also counts events Xlib has already read from the socket. poll would not
            // see those and could sleep while they wait.
            if (XPending(display) == 0) {
                fds[count].fd = ConnectionNumber(display);
                fds[count++].events = POLLIN;
            } else {
                wait = false;
            }
        }
        if (wait) {
            int power = PowerWatchDescriptor();
            if (power >= 0) {
                fds[count].fd = power;
                fds[count++].events = POLLIN;
            }
            // With no descriptor at all, an endless poll would never return.
            if (count > 0)
                poll(fds, static_cast<nfds_t>(count), -1);
        }
    }
    ReadPowerWatch();
    if (!display)
        return;
    // XNextEvent blocks on an empty queue, so the count is asked again before each event.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        HandleXEvent(event);
    }
}

void RememberKeyCharacter(const MSG& message, unsigned character) {
    keyCharacters[nextKeyCharacter++ % 32] = {message.hwnd, message.wParam, message.lParam,
                                              message.time, character};
}

// The message must still have the window, key, flags and time it was queued with. Unused slots
// hold character 0, which TranslateMessage rejects.
bool RecallKeyCharacter(const MSG& message, unsigned* character) {
    for (const KeyCharacter& entry : keyCharacters) {
        if (entry.window == message.hwnd && entry.key == message.wParam &&
            entry.flags == message.lParam && entry.time == message.time) {
            *character = entry.character;
            return true;
        }
    }
    return false;
}

} // namespace win32

// A null window is accepted and queued without a target; a handle with no record is refused.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !FindRecord(window))
        return FALSE;
    MSG entry = {};
    entry.hwnd = window;
    entry.message = message;
    entry.wParam = wParam;
    entry.lParam = lParam;
    entry.time = NowMilliseconds();
    posted.push_back(entry);
    return TRUE;
}

// Only notes the request; Fetch builds the WM_QUIT later. A second call before that replaces the
// exit code.
void PostQuitMessage(int exitCode) {
    quitRequested = true;
    quitCode = exitCode;
}

// Returns 0 for WM_QUIT alone and -1 on failure, so a loop testing only for nonzero would take a
// failure for a message. Fetch never waits; the sleeping is done by PumpEvents between attempts.
BOOL GetMessageA(LPMSG message, HWND window, UINT first, UINT last) {
    if (!message)
        return -1;
    while (!Fetch(message, window, first, last, true)) {
        if (!XDisplayIfOpen() && PowerWatchDescriptor() < 0 && posted.empty()) {
            // Nothing could ever arrive: no display, no power watch.
            return -1;
        }
        PumpEvents(true);
    }
    return message->message != WM_QUIT;
}

BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    if (!message)
        return FALSE;
    return Fetch(message, window, first, last, (remove & PM_REMOVE) != 0);
}

// Works for key presses that KeyEvent stored a character for; others return FALSE and add nothing.
BOOL TranslateMessage(const MSG* message) {
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return FALSE;
    unsigned character = 0;
    if (!RecallKeyCharacter(*message, &character) || character == 0)
        return FALSE;
    MSG entry = *message;
    entry.message = message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    entry.wParam = character;
    // Put at the front, so the character comes out before messages posted earlier and directly
    // follows its key.
    posted.push_front(entry);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* message) {
    if (!message || !message->hwnd)
        return 0;
    // A WM_PAINT fetched earlier may be outdated: the window may be gone or already painted. It is
    // then dropped without calling the procedure.
    if (message->message == WM_PAINT) {
        WindowRecord* record = FindRecord(message->hwnd);
        if (!record || !record->needsPaint)
            return 0;
    }
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}
