// CCamera: matrices rebuilt only when marked changed, and the view and
// projection of the scene's start-up placement.
#include <gtest/gtest.h>

#include <cmath>

#include "flight/camera.h"

namespace {

// The scene build's first placement and lens.
void PlaceAsTheSceneBuildDoes(CCamera& camera) {
    // Five up, looking at a point five ahead on the ground: 45 degrees downward.
    camera.eye = D3DXVECTOR3(0, 5, 0);
    camera.lookAt = D3DXVECTOR3(0, 0, 5);
    camera.up = D3DXVECTOR3(0, 1, 0);
    camera.aspect = 1.33333f;
    camera.farPlane = 9600.0f;
    camera.nearPlane = 0.1f;
    // A quarter of pi, 45 degrees from top to bottom of the view.
    camera.fov = 0.7853982f;
    // Update ignores the fields above unless this is set.
    camera.changed = true;
}

} // namespace

TEST(Camera, UpdateWithoutChangeLeavesTheMatrices) {
    CCamera camera;
    PlaceAsTheSceneBuildDoes(camera);
    // Takes back the mark the helper has just set.
    camera.changed = false;
    camera.Update();
    EXPECT_EQ(camera.view, D3DXMATRIX{});
    EXPECT_EQ(camera.projection, D3DXMATRIX{});
    EXPECT_EQ(camera.viewProjection, D3DXMATRIX{});
}

TEST(Camera, OneChangeRebuildsOnce) {
    CCamera camera;
    PlaceAsTheSceneBuildDoes(camera);
    camera.Update();
    EXPECT_FALSE(camera.changed);
    // Copies, since Update writes the camera's own matrices in place.
    const D3DXMATRIX view = camera.view;
    const D3DXMATRIX projection = camera.projection;
    const D3DXMATRIX viewProjection = camera.viewProjection;
    // Written without marking it changed: the second update must not see it.
    camera.eye = D3DXVECTOR3(3, 3, 3);
    camera.fov = 1.0f;
    camera.Update();
    EXPECT_EQ(camera.view, view);
    EXPECT_EQ(camera.projection, projection);
    EXPECT_EQ(camera.viewProjection, viewProjection);
    // Now both pending edits count: the eye alters the view, the lens angle the projection.
    camera.changed = true;
    camera.Update();
    EXPECT_NE(camera.view, view);
    EXPECT_NE(camera.projection, projection);
}

TEST(Camera, ViewPutsTheLookAtPointStraightAhead) {
    CCamera camera;
    PlaceAsTheSceneBuildDoes(camera);
    camera.Update();
    D3DXVECTOR3 inView;
    D3DXVec3TransformCoord(&inView, &camera.lookAt, &camera.view);
    EXPECT_NEAR(inView.x, 0.0f, 1e-6f);
    EXPECT_NEAR(inView.y, 0.0f, 1e-6f);
    // Ahead is positive z, and the distance from (0, 5, 0) to (0, 0, 5) is the root of 25 + 25.
    EXPECT_NEAR(inView.z, std::sqrt(50.0f), 1e-5f);
    // The eye itself is the view's origin.
    D3DXVec3TransformCoord(&inView, &camera.eye, &camera.view);
    EXPECT_NEAR(D3DXVec3Length(&inView), 0.0f, 1e-6f);
}

TEST(Camera, ProjectionScalesAndDepthRange) {
    CCamera camera;
    PlaceAsTheSceneBuildDoes(camera);
    camera.Update();
    const D3DXMATRIX& p = camera.projection;
    // 1 / tan(22.5 degrees), half the lens angle; _11 is this divided by the aspect, 2.41421 /
    // 1.33333.
    EXPECT_NEAR(p._22, 2.41421f, 1e-5f);
    EXPECT_NEAR(p._11, 1.81066f, 1e-5f);
    EXPECT_FLOAT_EQ(p._33, 9600.0f / (9600.0f - 0.1f));
    // Together with _33 this puts depth 0 at the near plane: 0.1 * _33 + _43 = 0.
    EXPECT_FLOAT_EQ(p._43, -0.1f * 9600.0f / (9600.0f - 0.1f));
    // Copies the view depth into w for the perspective division.
    EXPECT_EQ(p._34, 1.0f);
    EXPECT_EQ(p._44, 0.0f);
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &camera.view, &camera.projection);
    // Vectors are rows, so view comes first. Equality is exact, which the reverse order would not
    // meet.
    EXPECT_EQ(camera.viewProjection, product);
}
