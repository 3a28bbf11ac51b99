// The two fixed-function projections: the main one with the real back-buffer
// aspect, and the sky's wide one with the aspect of the monitor setting.
#include "scene/projection.h"
#include "d3dx/d3dx.h"
#include "device/direct3d.h"
#include "flight/camera.h"
#include "scene/scene_globals.h"
#include "shell/saver.h"

namespace {

// Sets the device's projection for the two views of a frame, both with the same near and far
// planes and an identity world transform. SetMainProjection also stores the size it was given, so
// RenderFrame can return to it after SetSkyProjection, which leaves that size and the camera
// alone.
constexpr float kMainFov = 3.14159265358979f / 4; // pi / 4
constexpr float kSkyFov = 1.2566371f;             // 72 degrees
constexpr float kNearPlane = 0.01f;
constexpr float kFarPlane = 300.0f;

void SetIdentityWorld() {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    theDevice->SetTransform(D3DTS_WORLD, &identity);
}

} // namespace

float SkyAspect(int monitorTypeSetting) {
    switch (monitorTypeSetting) {
    case 0:
        return 1.3333334f; // 4:3
    case 1:
        return 1.25f; // 5:4
    case 2:
        return 1.7777778f; // 16:9
    case 3:
        return 1.6f; // 16:10
    default:
        return 1.25f;
    }
}

void RSaver::SetMainProjection(WORD w, WORD h) {
    if (!theDevice)
        return;
    SetIdentityWorld();
    // Avoids division by zero; the stored height then becomes 1 as well.
    if (h == 0)
        h = 1;
    projWidth = w;
    projHeight = h;
    float aspect = static_cast<float>(w) / static_cast<float>(h);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, kMainFov, aspect, kNearPlane, kFarPlane);
    // The planet's vertex program takes its matrix from theCamera, not from the device transform,
    // so the camera needs the same aspect.
    if (theCamera) {
        theCamera->aspect = aspect;
        theCamera->changed = true;
    }
    theDevice->SetTransform(D3DTS_PROJECTION, &projection);
}

void RSaver::SetSkyProjection() {
    if (!theDevice)
        return;
    SetIdentityWorld();
    D3DXMATRIX projection;
    // The sky's eye is 99 from the centre of a sphere of radius 100, so its surface lies between 1
    // and 199 away, inside both planes.
    D3DXMatrixPerspectiveFovLH(&projection, kSkyFov, SkyAspect(monitorType), kNearPlane, kFarPlane);
    theDevice->SetTransform(D3DTS_PROJECTION, &projection);
}
