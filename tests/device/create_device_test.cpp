// Device creation: the Direct3D object, antialiasing choice, presentation
// parameters, vertex-processing fallback and the failure codes.
#include "tests/device/device_test_fixture.h"

#include <cstdio>

#include "d3dx/d3dx.h"
#include "scene/scene_message.h"

namespace {

// Tests run the saver's CreateDevice against a fake Direct3D object handed out through the
// replaceable direct3DCreate9 pointer. The fixture first clears the global object and device, so
// whatever a test finds there afterwards was put there by CreateDevice. Each test then makes the
// fake accept or refuse something and reads the outcome from the return value, saverError, the
// recorded presentation parameters and the order of calls in the fake's log. A successful creation
// also leaves a matrix stack behind, which has to be released before the next one or at teardown.
FakeDirect3D* direct3DToCreate = nullptr;

// Answers null for a wrong SDK version, as the real entry point does, so asking with another
// version would surface as a failed creation.
IDirect3D9* WINAPI CreateFake(UINT sdkVersion) {
    return sdkVersion == D3D_SDK_VERSION ? direct3DToCreate : nullptr;
}

class CreateDeviceTest : public DeviceTest {
protected:
    void SetUp() override {
        // The base fixture points both globals at the fakes, so it has to run before they are
        // cleared here. In the other order the checks on theDevice would pass without CreateDevice
        // doing anything.
        DeviceTest::SetUp();
        theDirect3D = nullptr;
        theDevice = nullptr;
        direct3DToCreate = &direct3D;
        direct3DCreate9 = &CreateFake;
        saver.rendering = false; // the scene build has nothing to do
    }
    void TearDown() override {
        // Tests in which creation fails leave this pointer null.
        if (theMatrixStack)
            theMatrixStack->Release();
        theMatrixStack = nullptr;
        direct3DCreate9 = nullptr;
        DeviceTest::TearDown();
    }
};

TEST_F(CreateDeviceTest, NoDirect3DObject) {
    direct3DToCreate = nullptr;
    EXPECT_FALSE(saver.CreateDevice());
    EXPECT_EQ(saverError, NoDirect3D);
}

TEST_F(CreateDeviceTest, PresentationParameters) {
    testSettings["Settings/MonitorType"] = 2;
    ASSERT_TRUE(saver.CreateDevice());
    EXPECT_EQ(theDevice, &direct3D.device);
    EXPECT_NE(theMatrixStack, nullptr);
    EXPECT_EQ(monitorType, 2);
    EXPECT_EQ(saver.width, DWORD(GetSystemMetrics(SM_CXSCREEN)));
    EXPECT_EQ(saver.height, DWORD(GetSystemMetrics(SM_CYSCREEN)));

    const D3DPRESENT_PARAMETERS& p = direct3D.createdWith;
    EXPECT_EQ(p.BackBufferWidth, saver.width);
    EXPECT_EQ(p.BackBufferHeight, saver.height);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(p.MultiSampleQuality, 0u);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_FALSE(p.Windowed);
    EXPECT_TRUE(p.EnableAutoDepthStencil);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(p.Flags, 0u);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    // Device type 1 is the hardware device and behaviour 64 is hardware vertex processing. The
    // display mode has to be read before creation because the back buffer takes its format from
    // it.
    EXPECT_TRUE(direct3D.log.InOrder(
        {"GetDeviceCaps(0, 1)", "GetAdapterDisplayMode(0)", "CreateDevice(0, 1, 64)"}))
        << direct3D.log.Dump();
}

TEST_F(CreateDeviceTest, AntialiasingChoice) {
    struct Case {
        int useFsaa;
        std::set<int> supported;
        D3DMULTISAMPLE_TYPE expected;
        // Number of support queries expected. Four samples are asked for first, so {2, 4} stops
        // after one query, {2} needs a second, and the empty set uses up both and ends without
        // antialiasing. With the setting off nothing is asked.
        int checks;
    } cases[] = {
        {0, {2, 4}, D3DMULTISAMPLE_NONE, 0},
        {1, {2, 4}, D3DMULTISAMPLE_4_SAMPLES, 1},
        {1, {2}, D3DMULTISAMPLE_2_SAMPLES, 2},
        {1, {}, D3DMULTISAMPLE_NONE, 2},
    };
    for (const Case& c : cases) {
        // Counts are per case. After the loop the log still holds the last case, the one that
        // makes both queries, and the order check below relies on that.
        direct3D.log.Clear();
        direct3D.multiSampleTypes = c.supported;
        testSettings["Settings/UseFSAA"] = c.useFsaa;
        ASSERT_TRUE(saver.CreateDevice());
        EXPECT_EQ(direct3D.createdWith.MultiSampleType, c.expected) << "fsaa " << c.useFsaa;
        EXPECT_EQ(direct3D.log.CountPrefix("CheckDeviceMultiSampleType("), c.checks);
        // Each pass creates a stack, and TearDown can release only the one the pointer holds at
        // the end.
        theMatrixStack->Release();
        theMatrixStack = nullptr;
    }
    // The depth format is tested, full screen.
    EXPECT_TRUE(direct3D.log.InOrder({"CheckDeviceMultiSampleType(0, 1, 80, 0, 4)",
                                      "CheckDeviceMultiSampleType(0, 1, 80, 0, 2)"}));
}

TEST_F(CreateDeviceTest, SoftwareVertexProcessingIsTheFallback) {
    // The fake now refuses hardware vertex processing (64), so the second attempt with 32 is the
    // one that succeeds.
    direct3D.acceptedBehaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    ASSERT_TRUE(saver.CreateDevice());
    EXPECT_EQ(direct3D.log.WithPrefix("CreateDevice("),
              (std::vector<std::string>{"CreateDevice(0, 1, 64)", "CreateDevice(0, 1, 32)"}));
    EXPECT_EQ(theDevice, &direct3D.device);
}

TEST_F(CreateDeviceTest, NoDeviceAtAll) {
    // No behaviour flag is accepted, so both attempts fail. The matrix stack must stay null too,
    // since it is made only once a device exists.
    direct3D.acceptedBehaviour = 0;
    EXPECT_FALSE(saver.CreateDevice());
    EXPECT_EQ(saverError, DeviceFailed);
    EXPECT_EQ(theDevice, nullptr);
    EXPECT_EQ(theMatrixStack, nullptr);
}

TEST_F(CreateDeviceTest, UnreadableCapabilitiesSkipThePixelShaderCheck) {
    direct3D.caps.PixelShaderVersion = 0; // would be refused if it were read
    // The failing call decides here: version 0 must not be taken for a real answer.
    direct3D.results["GetDeviceCaps"] = D3DERR_INVALIDCALL;
    EXPECT_TRUE(saver.CreateDevice());
}

// In the death test's child: shows what would have been shown, on stderr.
int PrintMessage(HWND, LPCSTR text, LPCSTR caption, UINT) {
    // EXPECT_EXIT matches its pattern against the child's stderr, so the text has to go there.
    // Null strings are replaced because printing them with %s is undefined.
    std::fprintf(stderr, "[%s] [%s]\n", caption ? caption : "", text ? text : "");
    return IDOK;
}

TEST_F(CreateDeviceTest, HardwareWithoutPixelShader2EndsTheProcessWithAWarning) {
    direct3D.caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    sceneMessageBox = &PrintMessage;
    // CreateDevice runs in a child process, so its exit leaves this process and its globals
    // untouched. Exit code 0 is part of the expectation: unsuitable hardware ends the program with
    // a warning, not with an error status.
    EXPECT_EXIT(saver.CreateDevice(), ::testing::ExitedWithCode(0),
                "\\[Warning\\] \\[Screensaver requires videocard with Pixel Shader v2\\.0 "
                "support and will not work on this computer \\]");
    // The pointer is a global that outlives the test, so it is put back here for later ones.
    sceneMessageBox = &MessageBoxA;
    // Pixel shader 2.0 itself is enough.
    direct3D.caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    EXPECT_TRUE(saver.CreateDevice());
}

} // namespace
