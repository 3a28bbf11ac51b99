// A sun on the recording fake device: the device globals, the matrix stack,
// the scene's quad buffer and a saver object whose view values the test sets,
// with fake textures in every handle of the sun. The globals are put back
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "d3dx/d3dx.h"
#include "device/direct3d.h"
#include "scene/quad_vertex.h"
#include "shell/saver.h"
#include "sun/sun.h"
#include "tests/support/fake_direct3d.h"
#include "tests/support/shell_stand_in.h"

// Render state numbers and values as the log prints them.
enum : DWORD {
    kZEnable = D3DRS_ZENABLE,
    kZWrite = D3DRS_ZWRITEENABLE,
    kBlend = D3DRS_ALPHABLENDENABLE,
    kSrcBlend = D3DRS_SRCBLEND,
    kDestBlend = D3DRS_DESTBLEND,
    kZFunc = D3DRS_ZFUNC,
};

// One recorded quad as the test reads it back.
struct DrawnQuad {
    std::string texture;
    DWORD colour;
    float halfSize;        // length of the first corner's offset (the up half-axis)
    D3DXVECTOR3 corner[4]; // positions as written, before the world transform
    float uv[4][2];        // first coordinate set
    float uv1[4][2];       // second coordinate set
    D3DXMATRIX world;
    std::map<DWORD, DWORD> renderStates; // render states in force at the draw
};

class SunTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the flare table and gives every handle of the sun a fake texture (tex1.. in the order
    // flare base, halo, disc, broad rays, long rays, stars 0..9, shapes 0..5)
    // and its own quad buffer, as Create would.
    void GiveSunFakeResources();
    // Sets the saver's view values the way the camera placement does.
    void PlaceEye(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt);
    // Draws one frame of the sun with sun angle `angle` and the view set by PlaceEye.
    void DrawSun(float angle, float spriteScale = 0.5f);
    // Every quad drawn so far, with the render states in force at each.
    std::vector<DrawnQuad> Quads() const;
    // Name of a fake texture the sun holds.
    std::string NameOf(IDirect3DTexture9* texture) const { return device.NameOf(texture); }

    FakeDevice device;
    RSaver saver;
    CSun sun;
};

// An eye about 3 from the planet's centre, on the far side from the sun at
// `angle`, whose line toward the sun passes the centre at `clearance`.
D3DXVECTOR3 EyeWithClearance(float clearance, float angle = 0.0f);
// A look-at point 3 ahead of `eye`, turned `degrees` about the world y axis
// away from the direction toward `target`.
D3DXVECTOR3 LookAwayFrom(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, float degrees);
// The sun's position for an angle, as the sun computes it.
D3DXVECTOR3 SunAt(float angle);
