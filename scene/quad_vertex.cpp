// The dynamic quad buffers shared by the loading screen, the overlay and the sun.
#include "scene/quad_vertex.h"

IDirect3DVertexBuffer9* theTempVertexBuffer = nullptr;
IDirect3DVertexBuffer9* theTempVertexBuffer2 = nullptr;
