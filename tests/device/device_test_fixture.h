// A saver with a recording fake device behind theDevice, and the globals put
// back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "device/direct3d.h"
#include "shell/saver.h"
#include "tests/support/fake_direct3d.h"
#include "tests/support/shell_stand_in.h"

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        theDirect3D = &direct3D;
        theDevice = &direct3D.device;
        endSaverCalls = 0;
        endSaverReleasesDevice = true;
        testSettings.clear();
        saverError = SaverErrorNone;
        saver.width = 800;
        saver.height = 600;
    }
    void TearDown() override {
        theDevice = nullptr;
        theDirect3D = nullptr;
    }
    FakeDevice& device() { return direct3D.device; }

    FakeDirect3D direct3D;
    RSaver saver;
};
