// Result codes of our D3DX calls beside the Direct3D ones.
#pragma once

#include <d3d9.h>

// The data given to a D3DX call (a file, a resource) is missing or malformed.
#ifndef D3DXERR_INVALIDDATA
#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59L)
#endif
