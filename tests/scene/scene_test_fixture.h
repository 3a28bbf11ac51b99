// A saver with a recording fake device, the matrix stack, the quad buffers and
// the camera in place, as the scene build leaves them; the globals are put
// back afterwards. Message boxes are recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3dx/d3dx.h"
#include "device/direct3d.h"
#include "flight/camera.h"
#include "flight/random.h"
#include "scene/quad_vertex.h"
#include "scene/scene_globals.h"
#include "scene/scene_message.h"
#include "shell/saver.h"
#include "tests/support/fake_direct3d.h"
#include "tests/support/shell_stand_in.h"

struct ShownMessage {
    HWND owner;
    std::string text;
    std::string caption; // "(none)" for a null caption
};
extern std::vector<ShownMessage> shownMessages;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds what BuildScene makes before its first loading screen, without
    // logging it: the camera, both quad buffers and the main projection.
    void PrepareLikeTheBuild();
    // The vertices of a recorded draw.
    static std::vector<QuadVertex> Vertices(const FakeDevice::Draw& draw, int count = 6);

    FakeDirect3D direct3D;
    FakeDevice& device = direct3D.device;
    RSaver saver;
};
