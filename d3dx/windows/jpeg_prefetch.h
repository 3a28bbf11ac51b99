// Early decoding of a module's large JPEG resources, on threads of their own.
//
// What it does: the first JPEG a program decodes tells which module its
// pictures live in. That module's other large JPEG resources (the planet's
// normal map, 4096 x 2048, takes a fifth of a second to decode) are then
// decoded at once, each on a thread of its own, while the program goes on with
// its other loading work. A later ReadJpeg of one of them takes the finished
// picture instead of decoding it again.
//
// Who waits: ReadJpeg of a resource that is being decoded waits for that
// decode only; nothing else does. Every result is the one a decode at the time
// of the call would give (the same bytes through the same decoder), so the
// order and outcome of the program's calls do not change, only their timing.
//
// Turning it off: HALVANE_JPEG_PREFETCH=off in the environment, for a test or
// a timing without it.
#pragma once

#include <cstddef>
#include <string>

#include "d3dx/picture.h"

// Decodes a JPEG file held in memory with the Windows Imaging Component (no
// size checks: ReadJpeg makes them).
bool DecodeJpegWithWic(const void* data, size_t size, Picture* out, std::string* error);

// On the first call only: finds the module that holds `data` and starts
// decoding its other large JPEG resources.
void StartJpegPrefetch(const void* data);

// If `data` and `size` are a resource decoded early, waits for its decode,
// hands over the result (*ok as ReadJpeg would return) and forgets it: true.
// False when the picture was not decoded early.
bool TakePrefetchedJpeg(const void* data, size_t size, Picture* out, std::string* error, bool* ok);
