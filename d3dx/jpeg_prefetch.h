// Early decoding of a module's large JPEG resources, on threads of their own.
//
// What it does: the first texture loaded from a module's resources tells
// which module the program's pictures live in. That module's other large JPEG
// resources (the planet's normal map, 4096 x 2048, is the costliest picture of
// the scene to decode) are then decoded at once, each on a thread of its own,
// while the program goes on with its other loading work. A later texture load
// of one of them takes the finished picture instead of decoding it again.
//
// Who waits: a load of a resource that is being decoded waits for that decode
// only; nothing else does. Every result is the one a decode at the time of the
// call would give (the same bytes through the same decoder), so the order and
// outcome of the program's calls do not change, only their timing. A picture
// never asked for stays decoded until the process ends.
//
// Turning it off: HALVANE_JPEG_PREFETCH=off in the environment, for a test or
// a timing without it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "d3dx/picture.h"
#include "d3dx/texture_image.h"

// On the first call only: starts decoding the large JPEG resources of
// `module`, all but the one at `loading` (the caller decodes that one now).
void StartJpegPrefetch(HMODULE module, const void* loading);

// If `data` and `size` are a resource decoded early, waits for its decode,
// hands over the result (*ok, *picture, *info and *error as DecodePictureFile
// gives them) and forgets it: true. False when it was not decoded early.
bool TakePrefetchedPicture(const void* data, size_t size, Picture* picture, D3DXIMAGE_INFO* info,
                           std::string* error, bool* ok);
