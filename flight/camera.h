// CCamera: placement and lens of the scene camera, and the view, projection
// and view-projection matrices derived from them.
//
// The fields are written directly by their users (the scene build, the main
// projection, the flight's camera placement), who then set `changed`;
// Update() rebuilds the matrices only when it is set. The camera makes no
// device calls: its matrices reach the device as shader constants of the
// planet.
#pragma once

#include "d3dx/vector_math.h"

class CCamera {
public:
    CCamera() = default;
    // Nothing to release; the owner deletes the camera through this.
    virtual ~CCamera() = default;

    // Rebuilds projection, view and their product when `changed` is set.
    void Update();

    D3DXVECTOR3 eye{};
    D3DXVECTOR3 lookAt{};
    D3DXVECTOR3 up{};    // need not be unit length or perpendicular to the view
    float aspect = 0.0f; // width / height of the picture
    float farPlane = 0.0f;
    float nearPlane = 0.0f;
    float fov = 0.0f;     // vertical field of view, radians
    bool changed = false; // set by writers of the fields above
    D3DXMATRIX view{};
    D3DXMATRIX projection{};
    D3DXMATRIX viewProjection{};
};
