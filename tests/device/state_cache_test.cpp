// The state caches, the reset and base states, and the check at the start of a frame.
#include "tests/device/device_test_fixture.h"

#include <string>

#include "device/frame_check.h"

namespace {

// The saver's cached setters pass a state on to the device only when it differs from the value
// last accepted, and the tests prove this by comparing the fake device's log with the expected
// call texts, which this helper builds for render states. The later tests cover what happens when
// the caches and the device could disagree: ResetDevice wipes the device's states, and
// CheckDeviceAtFrameStart has to forget the cached values and send the base states again. That
// check first calls EndSaver for a failing device, and endSaverReleasesDevice chooses whether the
// device survives it, which decides if a reset is tried at all.
std::string RenderState(int state, int value) {
    return "SetRenderState(" + std::to_string(state) + ", " + std::to_string(value) + ")";
}

using StateCacheTest = DeviceTest;

TEST_F(StateCacheTest, SameValueTwiceReachesTheDeviceOnce) {
    saver.SetRenderStateCached(D3DRS_ZENABLE, D3DZB_TRUE);
    saver.SetRenderStateCached(D3DRS_ZENABLE, D3DZB_TRUE);
    saver.SetRenderStateCached(D3DRS_ZENABLE, D3DZB_FALSE);
    // The second D3DZB_TRUE is missing from the log because the cache held it, while the change to
    // D3DZB_FALSE goes through.
    EXPECT_EQ(device().log.lines, (std::vector<std::string>{RenderState(D3DRS_ZENABLE, 1),
                                                            RenderState(D3DRS_ZENABLE, 0)}));
}

TEST_F(StateCacheTest, RefusedValueIsNotRecorded) {
    // The fake fails this state, so the cache must not store the value. If it did, the second call
    // would be swallowed and the device would never get the state.
    device().refusedRenderStates.insert(D3DRS_LIGHTING);
    saver.SetRenderStateCached(D3DRS_LIGHTING, FALSE);
    saver.SetRenderStateCached(D3DRS_LIGHTING, FALSE);
    EXPECT_EQ(device().log.Count(RenderState(D3DRS_LIGHTING, 0)), 2);

    // The same rule for the sampler table, with the whole method failing instead of a single
    // state.
    device().results["SetSamplerState"] = D3DERR_INVALIDCALL;
    saver.SetSamplerStateCached(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    saver.SetSamplerStateCached(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    EXPECT_EQ(device().log.Count("SetSamplerState(1, 5, 2)"), 2);
}

TEST_F(StateCacheTest, NumbersOutOfRangeAreIgnored) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing, and it lets one
        // loop drive three different setters.
        void (*set)(RSaver&);
    } cases[] = {
        {"render state 255", [](RSaver& s) { s.SetRenderStateCached(D3DRENDERSTATETYPE(255), 1); }},
        {"sampler 8", [](RSaver& s) { s.SetSamplerStateCached(8, D3DSAMP_MAGFILTER, 2); }},
        {"sampler -1", [](RSaver& s) { s.SetSamplerStateCached(DWORD(-1), D3DSAMP_MAGFILTER, 2); }},
        {"sampler state 255",
         [](RSaver& s) { s.SetSamplerStateCached(0, D3DSAMPLERSTATETYPE(255), 2); }},
        {"stage 8", [](RSaver& s) { s.SetTextureStageStateCached(8, D3DTSS_COLOROP, 4); }},
        {"stage state 300",
         [](RSaver& s) { s.SetTextureStageStateCached(0, D3DTEXTURESTAGESTATETYPE(300), 4); }},
    };
    // The log is not cleared between cases: it has to stay empty throughout, and the count of
    // three below relies on that too. DWORD(-1) becomes 4294967295, so the upper bound is what
    // catches it.
    for (const Case& c : cases) {
        c.set(saver);
        EXPECT_TRUE(device().log.lines.empty()) << c.what << ":\n" << device().log.Dump();
    }
    // The last valid numbers still reach the device.
    saver.SetRenderStateCached(D3DRENDERSTATETYPE(254), 1);
    // Valid samplers and stages are 0 to 7 and valid state numbers end at 254, one below the first
    // refused values above.
    saver.SetSamplerStateCached(7, D3DSAMPLERSTATETYPE(254), 1);
    saver.SetTextureStageStateCached(7, D3DTEXTURESTAGESTATETYPE(254), 1);
    EXPECT_EQ(device().log.lines.size(), 3u);
}

TEST_F(StateCacheTest, SamplerAndStageTablesAreSeparate) {
    // Both are state number 5 with value 2.
    saver.SetSamplerStateCached(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    saver.SetTextureStageStateCached(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // And a different sampler or stage has its own entry.
    saver.SetSamplerStateCached(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    saver.SetTextureStageStateCached(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // With a shared table the second call of each pair would find 2 already stored under number 5
    // and be dropped, leaving fewer than four lines.
    EXPECT_EQ(
        device().log.lines,
        (std::vector<std::string>{"SetSamplerState(0, 5, 2)", "SetTextureStageState(0, 5, 2)",
                                  "SetSamplerState(1, 5, 2)", "SetTextureStageState(1, 5, 2)"}));
}

TEST_F(StateCacheTest, InvalidatedEntryLetsAnyValueThrough) {
    saver.SetTextureStageStateCached(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // Writing a value that no colour operation has into the table makes the next call differ from
    // it. D3DTOP_MODULATE (4) is therefore sent a second time although the device already has it.
    saver.textureStageStateCache[0][D3DTSS_COLOROP] = 0x00FFFFFF;
    saver.SetTextureStageStateCached(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    EXPECT_EQ(device().log.Count("SetTextureStageState(0, 1, 4)"), 2);
}

TEST_F(StateCacheTest, FirstSettingOfEveryStateReachesTheDevice) {
    // Zero is a value states take; the initial fill must not look like it.
    saver.SetRenderStateCached(D3DRS_FOGENABLE, 0);
    saver.SetSamplerStateCached(3, D3DSAMP_MIPMAPLODBIAS, 0);
    saver.SetTextureStageStateCached(2, D3DTSS_TEXCOORDINDEX, 0);
    EXPECT_EQ(device().log.lines.size(), 3u);
}

TEST_F(StateCacheTest, BaseStatesInOrderThroughTheCache) {
    saver.SetRenderStateCached(D3DRS_DITHERENABLE, TRUE); // already as wanted: not sent again
    // Drops the priming call from the log, so the list below holds only what ApplyBaseRenderStates
    // sends.
    device().log.Clear();
    saver.ApplyBaseRenderStates();
    // Eleven states are sent; dithering is the twelfth and is held back by the cache.
    EXPECT_EQ(device().log.lines,
              (std::vector<std::string>{
                  RenderState(D3DRS_CULLMODE, D3DCULL_CW), RenderState(D3DRS_LIGHTING, 0),
                  RenderState(D3DRS_ZENABLE, 1), RenderState(D3DRS_FOGENABLE, 0),
                  RenderState(D3DRS_ALPHABLENDENABLE, 1), RenderState(D3DRS_SHADEMODE, 2),
                  RenderState(D3DRS_ZFUNC, D3DCMP_LESS), RenderState(D3DRS_NORMALIZENORMALS, 0),
                  RenderState(D3DRS_COLORVERTEX, 1), RenderState(D3DRS_SRCBLEND, 5),
                  RenderState(D3DRS_DESTBLEND, 6)}));
}

TEST_F(StateCacheTest, ResetUsesTheDisplayModesFormatWithoutAntialiasing) {
    // A 16-bit format that differs from the fixture's usual one, so a fixed back buffer format in
    // ResetDevice would be noticed.
    direct3D.displayMode.Format = D3DFMT_R5G6B5;
    ASSERT_TRUE(saver.ResetDevice(1280, 1024, nullptr));
    const D3DPRESENT_PARAMETERS& p = device().lastReset;
    EXPECT_EQ(p.BackBufferWidth, 1280u);
    EXPECT_EQ(p.BackBufferHeight, 1024u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_FALSE(p.Windowed);
    EXPECT_TRUE(p.EnableAutoDepthStencil);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_ONE);

    device().results["Reset"] = D3DERR_DEVICELOST;
    EXPECT_FALSE(saver.ResetDevice(1280, 1024, nullptr));

    // The Reset failure set above is still in force, so the false result alone would prove
    // nothing. The empty count shows that without a display mode no reset is attempted.
    direct3D.results["GetAdapterDisplayMode"] = D3DERR_INVALIDCALL;
    device().log.Clear();
    EXPECT_FALSE(saver.ResetDevice(1280, 1024, nullptr));
    EXPECT_EQ(device().log.CountPrefix("Reset("), 0);
}

using FrameCheckTest = DeviceTest;

TEST_F(FrameCheckTest, HealthyDeviceLetsTheFrameProceed) {
    EXPECT_TRUE(CheckDeviceAtFrameStart(saver));
    // A negative result other than the two the check tells apart also proceeds
    // when the device survives EndSaver.
    endSaverReleasesDevice = false;
    // This failure is neither a lost device nor one waiting for a reset. EndSaver is still called,
    // and the frame goes on only because theDevice is not null afterwards.
    device().cooperativeLevels = {D3DERR_DRIVERINTERNALERROR};
    EXPECT_TRUE(CheckDeviceAtFrameStart(saver));
    // One call over both checks, so the healthy device did not cause one.
    EXPECT_EQ(endSaverCalls, 1);
}

TEST_F(FrameCheckTest, LostDeviceInTheFullScreenRunEndsTheSaver) {
    for (HRESULT level : {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET}) {
        // EndSaver cleared the pointer in the previous pass, so it is set again before the next
        // level is tried.
        theDevice = &device();
        endSaverCalls = 0;
        device().log.Clear();
        device().cooperativeLevels = {level};
        EXPECT_FALSE(CheckDeviceAtFrameStart(saver));
        EXPECT_EQ(endSaverCalls, 1);
        EXPECT_EQ(theDevice, nullptr);
        // Even D3DERR_DEVICENOTRESET leads to no reset here, because EndSaver has already given up
        // the device.
        EXPECT_EQ(device().log.CountPrefix("Reset("), 0) << device().log.Dump();
    }
}

TEST_F(FrameCheckTest, SurvivingDeviceIsSkippedWhenLostAndResetWhenAsked) {
    // Keeps theDevice alive through EndSaver, the only way to reach the branches that skip the
    // frame or reset.
    endSaverReleasesDevice = false;
    device().cooperativeLevels = {D3DERR_DEVICELOST};
    // A lost device cannot be reset yet, so the frame is skipped and the device is left for a
    // later check.
    EXPECT_FALSE(CheckDeviceAtFrameStart(saver));
    EXPECT_EQ(device().log.CountPrefix("Reset("), 0);

    // Before the reset the caches hold values the reset will wipe from the device.
    saver.SetRenderStateCached(D3DRS_CULLMODE, D3DCULL_CW);
    saver.SetSamplerStateCached(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device().log.Clear();
    device().cooperativeLevels = {D3DERR_DEVICENOTRESET};
    EXPECT_TRUE(CheckDeviceAtFrameStart(saver));
    // The size comes from the saver's own width and height, which the fixture sets to 800 x 600,
    // and 22 is D3DFMT_X8R8G8B8.
    EXPECT_EQ(device().log.Count("Reset(800, 600, 22, 0)"), 1) << device().log.Dump();
    // Every base state is sent again, including the one the cache held.
    EXPECT_EQ(device().log.CountPrefix("SetRenderState("), 12);
    // The order matters as much as the count: states sent before the reset would be lost with it.
    EXPECT_TRUE(
        device().log.InOrder({"Reset(800, 600, 22, 0)", RenderState(D3DRS_CULLMODE, D3DCULL_CW)}));
    // The base states set no sampler states, so this entry still shows the fill value that marks
    // it as unknown, and the next setting of any filter will reach the device.
    EXPECT_EQ(saver.samplerStateCache[0][D3DSAMP_MAGFILTER], 0xFFFFFFFFu);
}

TEST_F(FrameCheckTest, FailedResetEndsTheSaver) {
    endSaverReleasesDevice = false;
    device().cooperativeLevels = {D3DERR_DEVICENOTRESET};
    device().results["Reset"] = D3DERR_INVALIDCALL;
    EXPECT_FALSE(CheckDeviceAtFrameStart(saver));
    // EndSaver is called once for the failing level and once more after the reset fails. The
    // device survives both calls here, so the false result comes from the failed reset and not
    // from a missing device.
    EXPECT_EQ(endSaverCalls, 2);
    // Base states are sent only after a successful reset.
    EXPECT_EQ(device().log.CountPrefix("SetRenderState("), 0);
}

} // namespace
