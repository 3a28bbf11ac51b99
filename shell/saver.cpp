// The saver object's life: the shell's globals, construction (which seeds
// the generator and draws the first flight segments) and the unused slot.
#include "shell/saver.h"

#include <ctime>

#ifndef HALVANE_STUB
#include "device/preview_aid.h"
#include "flight/random.h"
#endif

RSaver* theSaver = nullptr;
HINSTANCE theInstance = nullptr;
SaverError saverError = SaverErrorNone;
bool exitOnMouse = false;
bool windowProcEnabled = false;

RSaver::RSaver() {
    theSaver = this;
#ifndef HALVANE_STUB
    // The walker is built with its defaults as a member; then the generator is
    // seeded (a test may fix the seed), 20 values are dropped, and the first
    // segments are drawn.
    halvane::SeedAndDiscard(PreviewSeedOr(static_cast<unsigned>(std::time(nullptr))));
    InitFlight();
    fade = 1.0f;
#endif
}

// Releases nothing: RSaver::Shutdown has released everything.
RSaver::~RSaver() = default;

void RSaver::EmptyHook(DWORD, DWORD) {}
