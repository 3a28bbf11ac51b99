// GLSL programs that stand in for the fixed-function pipeline: the transform
// of positions by world x view x projection, the vertex colours (lighting with
// no lights gives the ambient term), and the texture-stage cascade of colour
// and alpha operations with their arguments.
//
// A stage whose texture is not bound reads D3DTA_TEXTURE as opaque white, so
// "modulate texture with diffuse" passes the diffuse colour unchanged.
#pragma once

#include <d3d9.h>

#include <string>

namespace d3d9gl {

struct FixedStage {
    DWORD colourOp, colourArg0, colourArg1, colourArg2;
    DWORD alphaOp, alphaArg0, alphaArg1, alphaArg2;
    DWORD resultArg, texCoordIndex, constant;
    bool textureBound;
};

struct FixedVertexState {
    bool transformed = false; // D3DFVF_XYZRHW positions
    bool lighting = false;
    bool hasColour0 = false;
    DWORD ambientSource = 0, diffuseSource = 0; // D3DMCS_*
    std::string Key() const;
    std::string Source() const;
};

struct FixedPixelState {
    FixedStage stages[8];
    int stageCount = 0; // stages before the first disabled colour operation
    bool specular = false;
    bool alphaTest = false;
    DWORD alphaFunc = D3DCMP_ALWAYS;
    std::string Key() const;
    std::string Source() const;
};

} // namespace d3d9gl
