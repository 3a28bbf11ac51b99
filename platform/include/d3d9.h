// The Direct3D 9 interface the programs use, for the Linux build, where our own
// OpenGL layer serves it. Declarations are ours and cover what the programs call.
#pragma once

#include <windows.h>

#include "d3d9types.h"
#include "d3d9caps.h"

struct IDirect3DTexture9;
