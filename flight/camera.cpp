// CCamera's matrix rebuild.
#include "flight/camera.h"

// Builds projection and view before their product, which puts view first because D3DX transforms
// row vectors.
void CCamera::Update() {
    if (!changed) {
        return;
    }
    changed = false;
    D3DXMatrixPerspectiveFovLH(&projection, fov, aspect, nearPlane, farPlane);
    D3DXMatrixLookAtLH(&view, &eye, &lookAt, &up);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
}
