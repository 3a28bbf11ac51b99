// Direct3D 9 value types, enumerations and constants of the Linux layer.
#pragma once

#include "win32/base.h"

typedef DWORD D3DCOLOR;

struct D3DVECTOR {
    float x, y, z;
};

struct D3DMATRIX {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

// State enumerations (values filled in by the Direct3D layer).
enum D3DRENDERSTATETYPE : DWORD { D3DRS_FORCE_DWORD = 0x7fffffff };
enum D3DSAMPLERSTATETYPE : DWORD { D3DSAMP_FORCE_DWORD = 0x7fffffff };
enum D3DTEXTURESTAGESTATETYPE : DWORD { D3DTSS_FORCE_DWORD = 0x7fffffff };
