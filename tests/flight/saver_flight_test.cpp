// The flight: the first segments, the easing of distance and look offsets,
// the segment redraws, the camera placement and long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flight/camera.h"
#include "flight/random.h"
#include "flight/saver_flight.h"
#include "scene/scene_globals.h"
#include "scripted_random.h"

namespace {

// A camera as the scene build leaves it, installed as theCamera.
class FlightTest : public ::testing::Test {
protected:
    // theCamera must point at a live object, because PlaceCamera writes the eye, look-at point and
    // up vector into it. Setting firstFrame makes the next AdvanceFlight do the 200-step warm-up.
    void SetUp() override {
        camera.aspect = 1.33333f;
        camera.farPlane = 9600.0f;
        camera.nearPlane = 0.1f;
        camera.fov = 0.7853982f;
        theCamera = &camera;
        firstFrame = true;
    }
    // The camera dies with the fixture, so theCamera is cleared before it can dangle. firstFrame
    // is a global and goes back to true for the next test.
    void TearDown() override {
        theCamera = nullptr;
        firstFrame = true;
    }

    // A flight started as the saver starts it.
    static SaverFlight Started(unsigned seed, float rate = 4.5f) {
        // Seeding comes before InitFlight draws anything, so one seed gives one flight. The rate
        // is set before the walker's first step because InitRoute turns it into stepLength, 4.5
        // giving 0.0045.
        halvane::SeedAndDiscard(seed);
        SaverFlight flight;
        flight.walker.rateFactor = rate;
        flight.InitFlight();
        return flight;
    }

    // One frame as the scene runs it (the sun step only clears firstFrame here).
    static CameraPoints Frame(SaverFlight& flight) {
        // AdvanceFlight has to see firstFrame before it is cleared. Clearing it afterwards makes
        // later frames take one walker step instead of repeating the warm-up.
        const FlightView view = flight.AdvanceFlight();
        firstFrame = false;
        return flight.PlaceCamera(view.forward, view.up);
    }

    CCamera camera;
};

// Distance segment lengths by duration factor.
struct FrameRange {
    float lo, hi;
};

} // namespace

TEST_F(FlightTest, InitFlightWithEveryDrawAtTheTop) {
    // A draw of 32767 puts the start distance at the top of its range, 2.9. That is above 2.25, so
    // the duration factor is 1.5 and the segment gets 4500 x 1.5 x 0.5 = 3375 frames.
    ConstantRandom top(32767);
    SaverFlight flight;
    flight.InitFlight();
    EXPECT_FLOAT_EQ(flight.orbitDistance, 2.9f);
    EXPECT_FLOAT_EQ(flight.targetDistance, 5.0f);
    EXPECT_EQ(flight.distanceFramesLeft, 3375.0f);
    EXPECT_EQ(flight.distanceFramesDone, 0.0f);
    EXPECT_FLOAT_EQ(flight.distanceStep, (5.0f - 2.9f) / 3375.0f);
    EXPECT_FLOAT_EQ(flight.lookOffsetX, 1.3f);
    EXPECT_FLOAT_EQ(flight.lookOffsetXTarget, 1.3f);
    EXPECT_EQ(flight.lookFramesLeft, 6750.0f);
    EXPECT_FLOAT_EQ(flight.lookOffsetY, 1.1f);
    EXPECT_FLOAT_EQ(flight.lookOffsetYTarget, 1.0f);
    EXPECT_EQ(flight.lookFramesDone, 0.0f);
}

TEST_F(FlightTest, InitFlightDrawsItsFirstTargetByTheStartUpRule) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const SaverFlight f = Started(seed);
        ASSERT_GE(f.orbitDistance, 1.9f);
        ASSERT_LE(f.orbitDistance, 2.9f);
        const float delta = std::fabs(f.targetDistance - f.orbitDistance);
        // Start-up has its own table: it splits at 2.25 and allows changes of 1.5 to 3 or 0.5 to
        // 1.5, while RedrawDistance splits at 2.5 and 4.0 and allows larger changes.
        const float factor = f.orbitDistance > 2.25f ? 1.5f : 2.0f;
        if (factor == 1.5f) {
            ASSERT_TRUE(delta >= 1.5f && delta < 3.0f) << seed;
        } else {
            ASSERT_TRUE(delta >= 0.5f && delta < 1.5f) << seed;
        }
        ASSERT_GE(f.distanceFramesLeft, 1500.0f * factor * 0.5f);
        ASSERT_LE(f.distanceFramesLeft, 4500.0f * factor * 0.5f);
        ASSERT_GE(f.lookFramesLeft, 2250.0f);
        ASSERT_LE(f.lookFramesLeft, 6750.0f);
    }
}

TEST_F(FlightTest, DistanceRestsRampsAndRunsAtFullSpeed) {
    SaverFlight flight = Started(11);
    flight.orbitDistance = 2.0f;
    flight.distanceFramesDone = 0.0f;
    flight.distanceFramesLeft = 1500.5f; // runs 1501 frames
    flight.distanceStep = 0.001f;
    std::vector<float> d = {flight.orbitDistance};
    for (int frame = 1; frame <= 1500; ++frame) {
        Frame(flight);
        d.push_back(flight.orbitDistance);
    }
    // Frames 1..301 (n = 0..300) rest; frame 302 is the first to move.
    for (int frame = 1; frame <= 301; ++frame) {
        ASSERT_EQ(d[frame], 2.0f) << frame;
    }
    EXPECT_GT(d[302], d[301]);
    // Full speed while neither ramp applies (n >= 480 and m >= 480).
    for (int frame = 482; frame <= 1020; ++frame) {
        // The weight is exactly 1 here, so each frame is the same single float addition and
        // equality can be exact. The loop stops at frame 1020, where about 481 frames are left,
        // just before the end ramp.
        ASSERT_EQ(d[frame], d[frame - 1] + 0.001f) << frame;
    }
    // The last 300 frames rest again (m < 300).
    for (int frame = 1202; frame <= 1500; ++frame) {
        ASSERT_EQ(d[frame], d[frame - 1]) << frame;
    }
    // Rests and ramps cut the travel short of the full 1.5005.
    EXPECT_LT(d[1500] - 2.0f, 1.5005f * 0.99f);
    // The segment ends on frame 1501, when the frames left drop below 0.
    EXPECT_EQ(flight.distanceFramesDone, 1500.0f);
    Frame(flight);
    EXPECT_EQ(flight.distanceFramesDone, 0.0f);
    EXPECT_GE(flight.distanceFramesLeft, 750.0f);
}

TEST_F(FlightTest, ShortDistanceSegmentOnlyMovesDuringItsStartRamp) {
    SaverFlight flight = Started(12);
    flight.orbitDistance = 3.0f;
    flight.distanceFramesDone = 0.0f;
    // With 750 frames the end rest overlaps the start ramp: fewer than 300 frames are left from
    // about frame 452, yet the orbit moves until frame 480. The start ramp therefore takes
    // priority, and once it is over the end rest holds the distance still.
    flight.distanceFramesLeft = 750.0f;
    flight.distanceStep = 0.002f;
    float before = flight.orbitDistance;
    for (int frame = 1; frame <= 750; ++frame) {
        Frame(flight);
        const bool moves = frame >= 302 && frame <= 480;
        ASSERT_EQ(flight.orbitDistance != before, moves) << frame;
        before = flight.orbitDistance;
    }
    // The sine weights of those frames add up to about 114.
    const float weights = (flight.orbitDistance - 3.0f) / 0.002f;
    // A quarter sine averages 2/pi, so 180 ramp frames add up to 180 x 0.637 = 114.6, less about a
    // half because the full weight is not reached. The orbit moves about 0.228, not the 750 x
    // 0.002 = 1.5 that the step alone would give.
    EXPECT_GT(weights, 113.0f);
    EXPECT_LT(weights, 115.0f);
}

TEST_F(FlightTest, LookOffsetsRampAtBothEndsWithoutRest) {
    SaverFlight flight = Started(13);
    flight.lookOffsetX = 0.0f;
    flight.lookOffsetY = 0.0f;
    flight.lookOffsetXStep = 0.0001f;
    flight.lookOffsetYStep = -0.0001f;
    flight.lookFramesDone = 0.0f;
    flight.lookFramesLeft = 400.0f;
    std::vector<float> x = {0.0f};
    for (int frame = 1; frame <= 400; ++frame) {
        Frame(flight);
        x.push_back(flight.lookOffsetX);
    }
    EXPECT_EQ(x[1], 0.0f); // sin 0
    EXPECT_GT(x[2], 0.0f);
    EXPECT_EQ(flight.lookOffsetY, -flight.lookOffsetX);
    // The look ramps last about 90 frames at each end. Frame 311, where the end ramp sets in,
    // belongs to neither loop.
    for (int frame = 92; frame <= 310; ++frame) {
        ASSERT_EQ(x[frame], x[frame - 1] + 0.0001f) << frame;
    }
    for (int frame = 312; frame <= 400; ++frame) {
        ASSERT_LT(x[frame] - x[frame - 1], 0.0001f) << frame;
    }
}

TEST_F(FlightTest, DistanceRedrawPicksItsBand) {
    // Each row: current d, the draws (skip count, band, position in band,
    // then the segment length's u), and what must come out.
    struct Case {
        float d;
        std::vector<int> draws;
        float target;
        float frames;
    };
    const std::vector<Case> cases = {
        {2.5f, {0, 0, 0, 0}, 1.4f, 1500.0f},           // band 1
        {2.5f, {0, 8191, 0, 0}, 1.4f, 1500.0f},        // h just under 0.25: band 1
        {2.5f, {0, 8192, 0, 0}, 1.75f, 1500.0f},       // h just over 0.25: band 2
        {2.5f, {0, 16384, 32767, 32767}, 3.25f, 4500}, // band 3
        {1.5f, {0, 26213, 0, 0}, 2.25f, 1500.0f},      // h just under 0.8: band 3
        {1.5f, {0, 26214, 0, 0}, 3.25f, 1500.0f},      // h just over 0.8: band 4
        {4.5f, {0, 0, 0, 0}, 1.4f, 750.0f},            // far out: factor 1
        {3.0f, {0, 32767, 32767, 0}, 5.0f, 1125.0f},   // middle: factor 1.5
    };
    // Draws are divided by 32767, so 8191 gives h = 0.24998 and 8192 gives 0.250008, one on each
    // side of the band edge. The length at u = 0 is 1500 x factor x 0.5: 1500 for factor 2, 1125
    // for 1.5 and 750 for 1.
    for (const Case& c : cases) {
        SaverFlight flight;
        flight.orbitDistance = c.d;
        ScriptedRandom script(c.draws);
        flight.RedrawDistance();
        EXPECT_EQ(script.Left(), 0u);
        EXPECT_FLOAT_EQ(flight.targetDistance, c.target) << c.d << " " << c.draws[1];
        EXPECT_EQ(flight.distanceFramesLeft, c.frames);
        EXPECT_EQ(flight.distanceFramesDone, 0.0f);
        EXPECT_EQ(flight.distanceStep, (flight.targetDistance - c.d) / flight.distanceFramesLeft);
    }
}

TEST_F(FlightTest, RejectedDistanceTargetRestartsWithNewSkips) {
    SaverFlight flight;
    flight.orbitDistance = 2.5f;
    // Skip 30, band 2 at its top (2.25, only 0.25 away: rejected), then skip
    // none and take 1.4.
    std::vector<int> draws = {32767};
    // The skip throws these 30 filler values away. At d = 2.5 a target must be at least 0.5 away,
    // so 2.25 fails before a length is drawn. The four zeros at the end are the second try's skip,
    // band, position and length.
    draws.insert(draws.end(), 30, 4242);
    draws.insert(draws.end(), {16383, 32767, 0, 0, 0, 0});
    ScriptedRandom script(draws);
    flight.RedrawDistance();
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_FLOAT_EQ(flight.targetDistance, 1.4f);
}

TEST_F(FlightTest, EveryRedrawObeysTheTableForItsDistance) {
    halvane::srand(5);
    for (float d = 1.4f; d <= 5.0f; d += 0.025f) {
        float lo, hi, factor;
        if (d > 4.0f) {
            // The farther out the orbit is, the larger the change it must make. From d = 5.0 only
            // targets from 1.4 to 2.5 qualify, which brings the camera back in.
            lo = 2.5f, hi = 5.0f, factor = 1.0f;
        } else if (d > 2.5f) {
            lo = 1.5f, hi = 3.5f, factor = 1.5f;
        } else {
            lo = 0.5f, hi = 2.5f, factor = 2.0f;
        }
        for (int i = 0; i < 20; ++i) {
            SaverFlight flight;
            flight.orbitDistance = d;
            flight.RedrawDistance();
            const float delta = std::fabs(flight.targetDistance - d);
            ASSERT_GE(delta, lo) << d;
            ASSERT_LT(delta, hi) << d;
            ASSERT_GE(flight.targetDistance, 1.4f);
            ASSERT_LE(flight.targetDistance, 5.0f);
            ASSERT_GE(flight.distanceFramesLeft, 1500.0f * factor * 0.5f);
            ASSERT_LE(flight.distanceFramesLeft, 4500.0f * factor * 0.5f);
        }
    }
}

TEST_F(FlightTest, LookRedrawKeepsCloseUpTargetsNearTheCentre) {
    halvane::srand(9);
    for (float d : {1.5f, 2.2f, 2.25f, 4.0f}) {
        // The close-up limit applies strictly below 2.25, so 2.2 and 2.25 test both sides of it.
        // Close in, the targets stay within 0.78 in x and 0.6 in y.
        const float reach = d < 2.25f ? 0.6f : 1.0f;
        for (int i = 0; i < 500; ++i) {
            SaverFlight flight;
            flight.orbitDistance = d;
            // i % 3 - 1 runs through -1, 0 and 1, so the redraws start near one edge, at the
            // centre and near the other edge. From 1.2 the x target must stay above -0.55.
            flight.lookOffsetX = (i % 3 - 1) * 1.2f;
            flight.lookOffsetY = (i % 3 - 1) * -1.0f;
            flight.RedrawLookX();
            flight.RedrawLookY();
            ASSERT_LE(std::fabs(flight.lookOffsetXTarget), 1.3f * reach + 1e-6f);
            ASSERT_LE(std::fabs(flight.lookOffsetYTarget), 1.0f * reach + 1e-6f);
            ASSERT_LT(std::fabs(flight.lookOffsetXTarget - flight.lookOffsetX), 1.75f);
            ASSERT_LT(std::fabs(flight.lookOffsetYTarget - flight.lookOffsetY), 1.5f);
            ASSERT_GE(flight.lookFramesLeft, 2250.0f);
            ASSERT_LE(flight.lookFramesLeft, 6750.0f);
            ASSERT_EQ(flight.lookFramesDone, 0.0f);
        }
    }
}

TEST_F(FlightTest, PlaceCameraScalesTheLookAtPointCloseIn) {
    struct Case {
        float d, scale;
    };
    // Below 3.5 the scale falls by 0.3 per unit of distance: at 1.4 it is 1 - 2.1 x 0.3 = 0.37.
    // From 3.5 outward it stays at 1.
    const Case cases[] = {{5.0f, 1.0f}, {3.5f, 1.0f}, {2.5f, 0.7f}, {1.4f, 0.37f}};
    const D3DXVECTOR3 forward(0.6f, 0.0f, 0.8f), up(0, 1, 0);
    for (const Case& c : cases) {
        SaverFlight flight;
        flight.orbitDistance = c.d;
        flight.lookOffsetX = 1.0f;
        flight.lookOffsetY = -0.5f;
        const CameraPoints p = flight.PlaceCamera(forward, up);
        EXPECT_NEAR(p.lookAt.x, c.scale, 1e-6f) << c.d;
        EXPECT_NEAR(p.lookAt.y, -0.5f * c.scale, 1e-6f) << c.d;
        EXPECT_EQ(p.lookAt.z, 0.0f);
        EXPECT_EQ(p.eye, forward * -c.d);
        // The camera got the placement and rebuilt its matrices.
        EXPECT_EQ(camera.eye, p.eye);
        EXPECT_EQ(camera.lookAt, p.lookAt);
        EXPECT_EQ(camera.up, up);
        EXPECT_FALSE(camera.changed);
        D3DXVECTOR3 inView;
        // The view matrix must carry the look-at point straight ahead onto +z, at its distance
        // from the eye. One camera serves all the cases, so a matrix left over from the case
        // before would show up here.
        D3DXVec3TransformCoord(&inView, &p.lookAt, &camera.view);
        const D3DXVECTOR3 eyeToTarget = p.lookAt - p.eye;
        EXPECT_NEAR(inView.z, D3DXVec3Length(&eyeToTarget), 1e-5f);
        EXPECT_EQ(flight.eyePosition, p.eye);
        EXPECT_EQ(flight.lookAtPoint, p.lookAt);
    }
}

TEST_F(FlightTest, SharedUpVectorIsWorldUpWithoutTheViewPart) {
    SaverFlight flight;
    flight.orbitDistance = 3.0f;
    const D3DXVECTOR3 banked(0.3f, 0.95f, 0.0f);
    // Looking up at 30 degrees: |upVector| = cos 30; looking straight up: zero.
    flight.PlaceCamera(D3DXVECTOR3(0, 0.5f, 0.8660254f), banked);
    // World up less its part along the view is (0, 0.75, -0.433), of length 0.866. It is not
    // normalised, and its zero x shows that the bank does not enter it.
    EXPECT_NEAR(D3DXVec3Length(&flight.upVector), 0.8660254f, 1e-5f);
    EXPECT_NEAR(D3DXVec3Dot(&flight.upVector, &flight.backVector), 0.0f, 1e-6f);
    EXPECT_NEAR(flight.upVector.x, 0.0f, 1e-6f);
    EXPECT_NEAR(D3DXVec3Length(&flight.backVector), 1.0f, 1e-6f);
    flight.PlaceCamera(D3DXVECTOR3(0, 1, 0), banked);
    EXPECT_NEAR(D3DXVec3Length(&flight.upVector), 0.0f, 1e-6f);
    EXPECT_EQ(camera.up, banked);
}

TEST_F(FlightTest, FirstFrameTakes200ExtraWalkerSteps) {
    SaverFlight flight = Started(21);
    // This must finish before the twin is made: both flights draw from the one generator, and
    // Started seeds it again so that the twin sees the same values.
    flight.AdvanceFlight();
    SaverFlight twin = Started(21);
    // The twin replays the distance and look draws by advancing once with
    // the warm-up done by hand.
    for (int i = 0; i < 200; ++i) {
        twin.walker.Step();
    }
    // With firstFrame false the next call adds a single step, so the twin reaches 201 steps, as
    // the flight did on its first frame.
    firstFrame = false;
    twin.AdvanceFlight();
    EXPECT_EQ(flight.walker.legParameter, twin.walker.legParameter);
    EXPECT_EQ(flight.walker.route[2], twin.walker.route[2]);
    // Later frames take one step only.
    const double t = flight.walker.legParameter;
    flight.AdvanceFlight();
    twin.walker.Step();
    EXPECT_EQ(flight.walker.legParameter, twin.walker.legParameter);
    EXPECT_NE(flight.walker.legParameter, t);
}

TEST_F(FlightTest, LongRunsStayInRangeAndOnTheOrbitSphere) {
    for (unsigned seed : {1u, 2u, 42u, 1234u, 99999u}) {
        SaverFlight flight = Started(seed);
        int distanceSegments = 0;
        int lookSegments = 0;
        int distanceStart = 0;
        int lookStart = 0;
        for (int frame = 1; frame <= 20000; ++frame) {
            const CameraPoints p = Frame(flight);
            const float d = flight.orbitDistance;
            ASSERT_GE(d, 1.4f) << seed << " frame " << frame;
            ASSERT_LE(d, 5.0f) << seed << " frame " << frame;
            ASSERT_NEAR(D3DXVec3Length(&p.eye), d, d * 1e-6f) << seed << " frame " << frame;
            ASSERT_LE(std::fabs(flight.lookOffsetX), 1.3f);
            ASSERT_LE(std::fabs(flight.lookOffsetY), 1.1f);
            ASSERT_NEAR(D3DXVec3Length(&flight.backVector), 1.0f, 1e-6f);
            // Segment lengths: 750..4500 and 2250..6750 drawn frames, each
            // run one frame more.
            if (flight.distanceFramesDone == 0.0f) {
                // A count of 0 after a frame marks a redraw. A drawn length of 750 lasts 751
                // frames because the segment ends when the frames left fall below 0, not when they
                // reach it.
                const int length = frame - distanceStart;
                ASSERT_GE(length, 751) << seed << " frame " << frame;
                ASSERT_LE(length, 4501) << seed << " frame " << frame;
                ++distanceSegments;
                distanceStart = frame;
            }
            if (flight.lookFramesDone == 0.0f) {
                ASSERT_GE(frame - lookStart, 2251) << seed << " frame " << frame;
                ASSERT_LE(frame - lookStart, 6751) << seed << " frame " << frame;
                ++lookSegments;
                lookStart = frame;
            }
        }
        // The minimum counts follow from the longest segments: 20000 / 4501 is 4.4 and 20000 /
        // 6751 is 2.96, so at least 4 and 2 segments must end within the run.
        EXPECT_GE(distanceSegments, 4) << seed;
        EXPECT_GE(lookSegments, 2) << seed;
    }
}
