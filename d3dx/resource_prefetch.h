// Early reading of a module's large resources, on threads of their own: JPEG
// pictures and .X meshes.
//
// What it does: the program names the module its assets live in before it
// makes its Direct3D device, while the GL loads; without that, the first
// texture or mesh loaded from a module's resources names it. That module's
// large JPEG pictures (the planet's normal map, 4096 x 2048, is the costliest
// picture of the scene to decode) and .X meshes (the sky's and the planet's
// spheres, each a compressed file to unpack and read) are then read at once,
// each on a thread of its own, while the program goes on with its other
// loading work. A later load of one of them takes the finished picture or
// mesh instead of reading it again.
//
// Who waits: a load of a resource that is being read waits for that read
// only; nothing else does. Every result is the one a read at the time of the
// call would give (the same bytes through the same reader), so the order and
// outcome of the program's calls do not change, only their timing. A resource
// never asked for stays read until the process ends.
//
// Turning it off: HALVANE_RESOURCE_PREFETCH=off in the environment, for a test
// or a timing without it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "d3dx/picture.h"
#include "d3dx/texture_image.h"
#include "d3dx/xfile.h"

// On the first call only: starts reading the large JPEG and .X resources of
// `module`, all but the one at `loading` (the caller reads that one now; null
// when it reads none).
void StartResourcePrefetch(HMODULE module, const void* loading);

// If `data` and `size` are a picture read early, waits for its decode, hands
// over the result (*ok, *picture, *info and *error as DecodePictureFile gives
// them) and forgets it: true. False when it was not read early.
bool TakePrefetchedPicture(const void* data, size_t size, Picture* picture, D3DXIMAGE_INFO* info,
                           std::string* error, bool* ok);

// The same for a mesh (*ok, *mesh and *error as ReadXFile gives them).
bool TakePrefetchedMesh(const void* data, size_t size, XMesh* mesh, std::string* error, bool* ok);
