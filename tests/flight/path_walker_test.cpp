// The path walker: angle helpers, route drawing, the curve, the arc-length
// step with its damping, leg changes under the turn rules, banking and the
// three-sample filter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "flight/path_walker.h"
#include "flight/random.h"
#include "flight/walker_angles.h"
#include "scripted_random.h"

namespace {

GridPoint Point(int x, int z, int y) {
    GridPoint p;
    p.x = static_cast<int16_t>(x);
    p.z = static_cast<int16_t>(z);
    p.y = static_cast<int16_t>(y);
    return p;
}

// The rand() values that make NextPoint(from) return from + (dx, dz) at height y.
std::vector<int> DrawsForNext(const GridPoint& from, int dx, int dz, int y) {
    return {RandFor(40.0f, from.x - 20, from.x + dx), RandFor(40.0f, from.z - 20, from.z + dz),
            RandFor(20.0f, from.y - 10, y)};
}

// A walker on a fixed route, ready to step.
CPathWalker WalkerOn(const GridPoint& r0, const GridPoint& r1, const GridPoint& r2) {
    CPathWalker walker;
    walker.route[0] = r0;
    walker.route[1] = r1;
    walker.route[2] = r2;
    walker.routeReady = true;
    walker.stepLength = walker.StepLength();
    walker.AnalyseLeg();
    return walker;
}

void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

} // namespace

TEST(WalkerAngles, WrapAngle) {
    struct Case {
        float a, b, want;
    };
    const Case cases[] = {
        {3.0f, -3.0f, 0.283187f},
        {-3.0f, 3.0f, -0.283187f},
        {0.0f, 3.1415935f, -3.1415935f},
        {0.0f, 3.1415927f, 3.1415927f}, // just below the threshold: kept
        {0.0f, -3.1415935f, -3.1415935f},
        {1.0f, 2.0f, 1.0f},
        {0.5f, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(WrapAngle(c.a, c.b), c.want, 1e-6f) << c.a << " -> " << c.b;
    }
}

TEST(WalkerAngles, HorizontalHeadingIgnoresHeightAndLength) {
    struct Case {
        D3DXVECTOR3 v;
        float want;
    };
    const Case cases[] = {
        {{0, 0, 1}, 0.0f},         {{5, 0, 0}, 1.5707964f},   {{-1, 7, 0}, -1.5707964f},
        {{0, -3, -2}, 3.1415927f}, {{1, 100, 1}, 0.7853982f}, {{0, 1, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(HorizontalHeading(c.v), c.want, 1e-6f);
    }
}

TEST(PathWalker, ConstructorDefaults) {
    const CPathWalker walker;
    EXPECT_FALSE(walker.routeReady);
    EXPECT_EQ(walker.rateFactor, 1.0f);
    EXPECT_EQ(walker.bankGain, 3.0f);
    EXPECT_EQ(walker.evalCount, 0u);
    EXPECT_EQ(walker.legParameter, 0.0);
    EXPECT_EQ(walker.stepLength, 0.0);
    EXPECT_EQ(walker.prevDirection, D3DXVECTOR3(1, 0, 1));
}

TEST(PathWalker, RandomPointAtTheExtremes) {
    CPathWalker walker;
    {
        ConstantRandom top(32767);
        EXPECT_EQ(walker.RandomPoint(), Point(300, 300, 16));
    }
    {
        ConstantRandom bottom(0);
        EXPECT_EQ(walker.RandomPoint(), Point(100, 100, 0));
    }
}

TEST(PathWalker, NextPointStaysWithinItsBounds) {
    const GridPoint starts[] = {
        Point(200, 200, 10), Point(350, 200, 0),  Point(50, 200, 20), Point(200, 350, 5),
        Point(200, 50, 15),  Point(306, 306, 20), Point(100, 100, 0), Point(94, 306, 1),
    };
    CPathWalker walker;
    halvane::srand(2024);
    for (const GridPoint& from : starts) {
        for (int i = 0; i < 3000; ++i) {
            const GridPoint p = walker.NextPoint(from);
            const int dx = std::abs(p.x - from.x);
            const int dz = std::abs(p.z - from.z);
            ASSERT_TRUE(dx >= 10 && dx <= 20) << p.x << " from " << from.x;
            ASSERT_TRUE(dz >= 10 && dz <= 20) << p.z << " from " << from.z;
            ASSERT_TRUE(p.y >= 0 && p.y <= 20);
            ASSERT_LE(std::abs(p.y - from.y), 10);
            ASSERT_LE((p.x - 200) * (p.x - 200) + (p.z - 200) * (p.z - 200), 22500);
        }
    }
}

TEST(PathWalker, HeightZeroComesTwiceAsOftenFromLowGround) {
    // Truncation toward zero maps sums in (-1, 1) to 0.
    CPathWalker walker;
    halvane::srand(77);
    int counts[21] = {};
    for (int i = 0; i < 150000; ++i) {
        counts[walker.NextPoint(Point(200, 200, 5)).y]++;
    }
    double others = 0;
    for (int h = 1; h <= 10; ++h) {
        others += counts[h];
    }
    const double ratio = counts[0] / (others / 10);
    EXPECT_GT(ratio, 1.85);
    EXPECT_LT(ratio, 2.15);
}

TEST(PathWalker, FirstRouteDoesNotClimbAndTurnsWithinBounds) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        halvane::SeedAndDiscard(seed);
        CPathWalker walker;
        walker.rateFactor = 4.5f;
        walker.InitRoute();
        ASSERT_TRUE(walker.routeReady);
        EXPECT_LE(walker.route[1].y, walker.route[0].y);
        const float turn = CornerTurn(walker.route[0], walker.route[1], walker.route[2]);
        EXPECT_GT(turn, -0.3f);
        EXPECT_LT(turn, 0.8f);
        EXPECT_EQ(walker.stepLength, static_cast<double>(4.5f * 0.001f));
        EXPECT_EQ(walker.legParameter, 0.0);
    }
}

TEST(PathWalker, TravelDirectionTurnsFromLegToLeg) {
    CPathWalker walker = WalkerOn(Point(180, 200, 5), Point(200, 210, 8), Point(215, 225, 3));
    const D3DXVECTOR3 in(20, 3, 10), out(15, -5, 15);
    struct Case {
        double t;
        D3DXVECTOR3 direction;
        D3DXVECTOR3 position; // in basic units: grid x 0.02 (+0.01 in x and z)
    };
    const Case cases[] = {
        {0.0, in, {190 * 0.02f + 0.01f, 6.5f * 0.02f, 205 * 0.02f + 0.01f}},
        {0.5, (in + out) * 0.5f, {-1, -1, -1}},
        {1.0, out, {207.5f * 0.02f + 0.01f, 5.5f * 0.02f, 217.5f * 0.02f + 0.01f}},
    };
    for (const Case& c : cases) {
        walker.legParameter = c.t;
        const CurvePoint p = walker.EvaluateBasic();
        ExpectNear(p.lookPoint - p.position, c.direction, 1e-4f);
        if (c.position.x > 0) {
            ExpectNear(p.position, c.position, 1e-5f);
        }
        EXPECT_EQ(p.up, D3DXVECTOR3(0, 1, 0));
    }
}

TEST(PathWalker, DampingFollowsTheBendBetweenSteps) {
    // On a straight route a step covers 7.6% of an arc-length step; a bend
    // of 10 degrees since the last step brings it down to the 1% floor.
    struct Case {
        float bendDegrees;
        float fraction;
    };
    float straight = 0.99f;
    for (int i = 0; i < 8; ++i) {
        straight *= straight;
    }
    ASSERT_NEAR(straight, 0.0763f, 1e-4f);
    const Case cases[] = {{0.0f, straight}, {10.0f, 0.01f}, {60.0f, 0.01f}};
    for (const Case& c : cases) {
        CPathWalker walker =
            WalkerOn(Point(180, 200, 10), Point(200, 200, 10), Point(220, 200, 10));
        const float bend = c.bendDegrees * 3.1415927f / 180.0f;
        walker.prevDirection = D3DXVECTOR3(std::cos(bend), 0, std::sin(bend));
        walker.legParameter = 0.2;
        walker.Step();
        // The curve moves 0.4 basic units per unit of t, so an arc step of
        // 0.001 is 0.0025 of t, found to the search's 0.0001.
        const double advance = walker.legParameter - static_cast<float>(0.2);
        EXPECT_NEAR(advance / c.fraction, 0.0025, 0.00011) << c.bendDegrees;
        ExpectNear(walker.prevDirection, D3DXVECTOR3(1, 0, 0), 1e-6f);
    }
}

TEST(PathWalker, FirstStepFromTheInitialDirectionCanChangeLegAtOnce) {
    // prevDirection starts as (1, 0, 1), length sqrt 2: travelling along it,
    // the damping factor is far above 1 and the first step overshoots t = 1.
    halvane::srand(3);
    CPathWalker walker = WalkerOn(Point(180, 180, 10), Point(200, 200, 10), Point(220, 220, 10));
    walker.prevDirection = D3DXVECTOR3(1, 0, 1);
    walker.Step();
    EXPECT_EQ(walker.route[0], Point(200, 200, 10));
    EXPECT_EQ(walker.route[1], Point(220, 220, 10));
    EXPECT_EQ(walker.legParameter, 0.0);
}

TEST(PathWalker, BankGainFollowsTheSharpestHeadingStep) {
    // A reversal whose look points pass the origin: the heading flips by pi
    // between two samples, so no gain keeps the bank within limits.
    CPathWalker flip = WalkerOn(Point(180, 180, 10), Point(200, 200, 10), Point(180, 180, 10));
    EXPECT_EQ(flip.bankGain, 0.0f);
    for (double t = 0.0; t < 1.0; t += 0.01) {
        flip.legParameter = t;
        const WalkerSample s = flip.ComputeSample();
        EXPECT_EQ(s.roll, 0.0f) << t;
        EXPECT_EQ(s.up, D3DXVECTOR3(0, 1, 0)) << t;
    }

    CPathWalker gentle = WalkerOn(Point(170, 200, 10), Point(190, 205, 10), Point(210, 215, 10));
    EXPECT_EQ(gentle.bankGain, 5.0f);
    EXPECT_EQ(gentle.headingSteps[0], 0.0f);
    EXPECT_EQ(gentle.headingSteps[81], 0.0f);
    EXPECT_EQ(gentle.legParameter, 0.0);
    // Banked into the turn mid-leg, level at both ends.
    gentle.legParameter = 0.5;
    EXPECT_NE(gentle.ComputeSample().roll, 0.0f);
    gentle.legParameter = 0.0;
    EXPECT_EQ(gentle.ComputeSample().roll, 0.0f);
}

TEST(PathWalker, BankedUpTipsToTheRightOfTheHeading) {
    // Heading 0 travels along +z; its right is +x.
    const D3DXVECTOR3 up = BankedUp(0.0f, 0.5f);
    EXPECT_NEAR(up.x, std::sin(1.57) * std::sin(0.5), 1e-6);
    EXPECT_NEAR(up.y, std::cos(0.5), 1e-6);
    EXPECT_NEAR(up.z, std::cos(1.57) * std::sin(0.5), 1e-6);
    EXPECT_NEAR(D3DXVec3Length(&up), 1.0f, 1e-6f);
}

// Leg changes: the route moves on by one point and the new point ahead obeys
// the turn rules. The route runs along (20, 10) into the corner at
// (200, 205); each candidate is an offset from there with its turn value.
class LegChangeTest : public ::testing::Test {
protected:
    struct Candidate {
        int dx, dz;
    };
    static constexpr Candidate kStraight{20, 10};  // turn 1.0: never
    static constexpr Candidate kGentle{15, -10};   // turn 0.50
    static constexpr Candidate kMild{-15, 20};     // turn -0.18: from attempt 1
    static constexpr Candidate kSharp{-20, 20};    // turn -0.32: from attempt 26
    static constexpr Candidate kSharpest{-20, 10}; // turn -0.60: from attempt 51
    static constexpr Candidate kReverse{-20, -10}; // turn -1.0: never

    const GridPoint corner = Point(200, 205, 10);

    // Runs one leg change with the given history and candidates; returns the
    // candidate index that was taken.
    int Run(float lastTurn, float turnBefore, const std::vector<Candidate>& candidates) {
        CPathWalker walker = WalkerOn(Point(160, 185, 10), Point(180, 195, 10), corner);
        walker.lastTurn = lastTurn;
        walker.turnBefore = turnBefore;
        ScriptedRandom script({});
        for (const Candidate& c : candidates) {
            script.Add(DrawsForNext(corner, c.dx, c.dz, 10));
        }
        walker.ChangeLeg();
        EXPECT_EQ(walker.route[0], Point(180, 195, 10));
        EXPECT_EQ(walker.route[1], corner);
        EXPECT_EQ(walker.turnBefore, lastTurn);
        EXPECT_EQ(walker.lastTurn, CornerTurn(walker.route[0], corner, walker.route[2]));
        EXPECT_EQ(walker.legParameter, 0.0);
        const int taken = static_cast<int>(candidates.size() - script.Left() / 3) - 1;
        const Candidate& c = candidates[taken];
        EXPECT_EQ(walker.route[2], Point(corner.x + c.dx, corner.z + c.dz, 10));
        return taken;
    }
};

TEST_F(LegChangeTest, NoThreeGentleOrThreeSharpCornersInARow) {
    EXPECT_EQ(Run(0.5f, 0.5f, {kGentle, kMild}), 1);
    EXPECT_EQ(Run(-0.5f, -0.5f, {kMild, kGentle}), 1);
    EXPECT_EQ(Run(0.5f, -0.5f, {kGentle}), 0);
    EXPECT_EQ(Run(-0.5f, 0.5f, {kMild}), 0);
    // The constructor's zero history counts as two gentle corners.
    EXPECT_EQ(Run(0.0f, 0.0f, {kGentle, kMild}), 1);
}

TEST_F(LegChangeTest, TooStraightAndReversingCandidatesAreRedrawn) {
    EXPECT_EQ(Run(0.5f, -0.5f, {kStraight, kReverse, kGentle}), 2);
}

TEST_F(LegChangeTest, SharpestAllowedTurnWidensWithTheAttempts) {
    std::vector<Candidate> sharp(26, kSharp);
    EXPECT_EQ(Run(0.5f, -0.5f, sharp), 25); // attempt 26 is the first with -0.5
    std::vector<Candidate> sharpest(51, kSharpest);
    EXPECT_EQ(Run(0.5f, -0.5f, sharpest), 50); // attempt 51 is the first with -0.7
}

TEST_F(LegChangeTest, TurnPatternRuleGivesWayAfter199Attempts) {
    std::vector<Candidate> gentle(200, kGentle);
    EXPECT_EQ(Run(0.5f, 0.5f, gentle), 199);
}

TEST(WalkerFilter, FirstTwoSamplesPassAndThenOneFrameBehindWithPeaksFlattened) {
    CPathWalker walker;
    auto sample = [](float roll, float heading, D3DXVECTOR3 p, D3DXVECTOR3 q) {
        return WalkerSample{roll, heading, p, q, BankedUp(heading, roll)};
    };
    const WalkerSample s1 = sample(0.1f, 0.2f, {1, 0, 0}, {1, 0, 2});
    const WalkerSample s2 = sample(0.5f, 0.3f, {2, 0, 0}, {2, 5, 2});
    const WalkerSample s3 = sample(0.2f, 0.4f, {3, 0, 0}, {3, 1, 2});
    const WalkerSample s4 = sample(0.1f, 0.5f, {4, 0, 0}, {4, 0, 9});

    WalkerFrame f = walker.FilterSample(s1);
    EXPECT_EQ(f.point, s1.point);
    EXPECT_EQ(f.look, s1.look);
    EXPECT_EQ(f.up, s1.up);
    f = walker.FilterSample(s2);
    EXPECT_EQ(f.point, s2.point);
    EXPECT_EQ(f.look, s2.look);
    EXPECT_EQ(f.up, s2.up);

    // Third: sample 2 comes out. Its roll 0.5 peaks between 0.1 and 0.2, so
    // it becomes 0.15; look y peaks (0, 5, 1) and becomes 0.5; look x rises
    // and stays; look z is flat, an extremum by equality, and keeps its mean 2.
    const float flattened = (0.1f + 0.2f) * 0.5f;
    f = walker.FilterSample(s3);
    EXPECT_EQ(f.point, s2.point);
    EXPECT_EQ(f.look, D3DXVECTOR3(2, 0.5f, 2));
    EXPECT_EQ(f.up, BankedUp(0.3f, flattened));

    // Fourth: the flattened sample 2 is now the oldest. Roll 0.2 peaks
    // between 0.15 and 0.1 and becomes 0.125; look z dips 2, 2, 9 and
    // becomes the mean 5.5.
    f = walker.FilterSample(s4);
    EXPECT_EQ(f.point, s3.point);
    EXPECT_EQ(f.up, BankedUp(0.4f, (flattened + 0.1f) * 0.5f));
    EXPECT_EQ(f.look, D3DXVECTOR3(3, 0.25f, 5.5f));
}

TEST(WalkerFilter, EvaluateIsOneFrameBehindTheWalkerFromTheThirdFrame) {
    halvane::SeedAndDiscard(4);
    CPathWalker walker;
    walker.rateFactor = 4.5f;
    std::vector<WalkerSample> raw;
    for (int frame = 1; frame <= 5; ++frame) {
        walker.Step();
        raw.push_back(walker.ComputeSample());
        const WalkerFrame f = walker.Evaluate();
        const WalkerSample& source = frame <= 2 ? raw[frame - 1] : raw[frame - 2];
        EXPECT_EQ(f.point, source.point) << frame;
    }
}

TEST(WalkerFilter, EvaluationCountWrapsFrom1001To100) {
    CPathWalker walker;
    const WalkerSample s{0, 0, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    for (int i = 0; i < 1000; ++i) {
        walker.FilterSample(s);
    }
    EXPECT_EQ(walker.evalCount, 1000u);
    walker.FilterSample(s);
    EXPECT_EQ(walker.evalCount, 100u);
}

TEST(PathWalker, LongWalkKeepsItsInvariants) {
    for (unsigned seed : {1u, 8u, 31337u}) {
        halvane::SeedAndDiscard(seed);
        CPathWalker walker;
        walker.rateFactor = 4.5f;
        GridPoint ahead = Point(0, 0, 0);
        int legs = 0;
        for (int frame = 0; frame < 20000; ++frame) {
            walker.Step();
            const WalkerFrame f = walker.Evaluate();
            ASSERT_GE(walker.legParameter, 0.0);
            ASSERT_LT(walker.legParameter, 1.0);
            const float gain = walker.bankGain;
            ASSERT_TRUE(gain == 0 || gain == 2 || gain == 3 || gain == 4 || gain == 5);
            const D3DXVECTOR3 forward = f.look - f.point;
            // Q = P + unit direction, rounded at P's magnitude of some thousands.
            ASSERT_NEAR(D3DXVec3Length(&forward), 1.0f, 1e-3f);
            ASSERT_NEAR(D3DXVec3Length(&f.up), 1.0f, 1e-5f);
            if (!(walker.route[2] == ahead)) {
                ahead = walker.route[2];
                ++legs;
                const float turn = CornerTurn(walker.route[0], walker.route[1], walker.route[2]);
                ASSERT_GT(turn, -0.7f);
                ASSERT_LT(turn, 0.8f);
            }
        }
        // At the full-screen rate a leg takes some hundreds of frames.
        EXPECT_GT(legs, 10) << seed;
        EXPECT_LT(legs, 400) << seed;
    }
}
