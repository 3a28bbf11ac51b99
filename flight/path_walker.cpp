// The path walker: route drawing, leg analysis, curve evaluation, the
// arc-length step and the banked, filtered frame sample.
//
// Single precision throughout unless a value is a double on purpose (t and the
// step length, as the route's parameter must not drift); the C library's
// double functions are called with float arguments and their results stored
// as floats.
#include "flight/path_walker.h"

#include <cmath>
#include <cstdlib>

#include "flight/random.h"
#include "flight/walker_angles.h"

namespace {

// Steps of the leg analysis and of the arc-length search: the float values,
// accumulated in double.
const double kSampleStep = 1.0f / 81.0f;
const double kSearchStep = 0.0001f;

// Unit direction from a to b in the x-z plane.
D3DXVECTOR3 FlatDirection(const GridPoint& a, const GridPoint& b) {
    const D3DXVECTOR3 d(static_cast<float>(b.x - a.x), 0.0f, static_cast<float>(b.z - a.z));
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &d);
    return unit;
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// True when b is a peak or a dip of a, b, c (equal neighbours count).
bool IsLocalExtremum(float a, float b, float c) {
    return (a <= b && b >= c) || (a >= b && b <= c);
}

} // namespace

D3DXVECTOR3 GridPoint::ToVector() const {
    return D3DXVECTOR3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

float CornerTurn(const GridPoint& a, const GridPoint& b, const GridPoint& c) {
    const D3DXVECTOR3 in = FlatDirection(a, b);
    const D3DXVECTOR3 out = FlatDirection(b, c);
    return D3DXVec3Dot(&in, &out);
}

D3DXVECTOR3 BankedUp(float heading, float roll) {
    const double side = heading + 1.57f;
    const double bank = std::sin(static_cast<double>(roll));
    return D3DXVECTOR3(static_cast<float>(std::sin(side) * bank),
                       static_cast<float>(std::cos(static_cast<double>(roll))),
                       static_cast<float>(std::cos(side) * bank));
}

CPathWalker::CPathWalker() : prevDirection(1.0f, 0.0f, 1.0f) {}

float CPathWalker::StepLength() const {
    return rateFactor * 0.001f;
}

GridPoint CPathWalker::RandomPoint() {
    GridPoint p;
    p.x = static_cast<int16_t>(static_cast<int>(halvane::UnitRandom() * 200.0f + 100.0f));
    p.z = static_cast<int16_t>(static_cast<int>(halvane::UnitRandom() * 200.0f + 100.0f));
    p.y = static_cast<int16_t>(static_cast<int>(halvane::UnitRandom() * 16.0f));
    return p;
}

GridPoint CPathWalker::NextPoint(const GridPoint& from) {
    for (;;) {
        const int x = static_cast<int>(halvane::UnitRandom() * 40.0f + (from.x - 20));
        if (std::abs(x - from.x) < 10) {
            continue;
        }
        const int z = static_cast<int>(halvane::UnitRandom() * 40.0f + (from.z - 20));
        if (std::abs(z - from.z) < 10) {
            continue;
        }
        int y = -1;
        while (y < 0 || y > 20) {
            // Truncation toward zero: a sum between -1 and 0 gives height 0.
            y = static_cast<int>(halvane::UnitRandom() * 20.0f + (from.y - 10));
        }
        if ((x - 200) * (x - 200) + (z - 200) * (z - 200) > 22500) {
            continue;
        }
        GridPoint p;
        p.x = static_cast<int16_t>(x);
        p.z = static_cast<int16_t>(z);
        p.y = static_cast<int16_t>(y);
        return p;
    }
}

void CPathWalker::InitRoute() {
    route[0] = RandomPoint();
    route[1] = NextPoint(route[0]);
    route[2] = NextPoint(route[1]);
    // The first route never climbs.
    if (route[1].y > route[0].y) {
        route[1].y = route[0].y;
    }
    if (route[2].y > route[1].y) {
        route[2].y = route[1].y;
    }
    for (;;) {
        const float turn = CornerTurn(route[0], route[1], route[2]);
        if (turn > -0.3f && turn < 0.8f) {
            break;
        }
        route[2] = NextPoint(route[1]);
    }
    stepLength = StepLength();
    AnalyseLeg();
    routeReady = true;
}

void CPathWalker::ChangeLeg() {
    route[0] = route[1];
    route[1] = route[2];
    const D3DXVECTOR3 in = FlatDirection(route[0], route[1]);
    GridPoint candidate = NextPoint(route[1]);
    float turn = 0.0f;
    for (int attempt = 1;; ++attempt) {
        const D3DXVECTOR3 out = FlatDirection(route[1], candidate);
        turn = D3DXVec3Dot(&in, &out);
        // No three corners in a row all gentle (turn <= 90 degrees) or all
        // sharp; after 199 tries any turn within the bounds will do.
        const bool allGentle = lastTurn >= 0.0f && turnBefore >= 0.0f && turn >= 0.0f;
        const bool allSharp = lastTurn < 0.0f && turnBefore < 0.0f && turn < 0.0f;
        const bool monotonous = attempt < 200 && (allGentle || allSharp);
        // The sharpest turn allowed widens as the tries go on.
        const float lowest = attempt <= 25 ? -0.3f : (attempt <= 50 ? -0.5f : -0.7f);
        if (!monotonous && turn > lowest && turn < 0.8f) {
            break;
        }
        candidate = NextPoint(route[1]);
    }
    route[2] = candidate;
    turnBefore = lastTurn;
    lastTurn = turn;
    stepLength = StepLength();
    AnalyseLeg();
}

void CPathWalker::AnalyseLeg() {
    double t = 0.0;
    for (int k = 0; k <= 81; ++k) {
        headings[k] = HorizontalHeading(EvaluateBasicAt(t).lookPoint);
        t += kSampleStep;
    }
    headingSteps[0] = 0.0f;
    for (int i = 1; i <= 81; ++i) {
        headingSteps[i] = WrapAngle(headings[i - 1], headings[i]);
    }
    // The largest gain that keeps every scaled heading step within 1.1.
    bankGain = 0.0f;
    for (int gain = 5; gain >= 2; --gain) {
        bool fits = true;
        for (int i = 1; i <= 81 && fits; ++i) {
            fits = std::fabs(static_cast<float>(gain) * headingSteps[i]) <= 1.1f;
        }
        if (fits) {
            bankGain = static_cast<float>(gain);
            break;
        }
    }
    // Zero at both ends brings the bank to 0 where legs meet.
    headingSteps[81] = 0.0f;
    legParameter = 0.0;
}

CPathWalker::LegCurve CPathWalker::CurrentLeg() const {
    const D3DXVECTOR3 r0 = route[0].ToVector();
    const D3DXVECTOR3 r1 = route[1].ToVector();
    const D3DXVECTOR3 r2 = route[2].ToVector();
    LegCurve leg;
    leg.m01 = (r0 + r1) * 0.5f;
    leg.m12 = (r1 + r2) * 0.5f;
    leg.t1 = r1 - r0;
    leg.t2 = r2 - r1;
    return leg;
}

D3DXVECTOR3 CPathWalker::HermiteAt(const LegCurve& leg, double t) {
    D3DXVECTOR3 position;
    D3DXVec3Hermite(&position, &leg.m01, &leg.t1, &leg.m12, &leg.t2, static_cast<float>(t));
    return position;
}

D3DXVECTOR3 CPathWalker::BasicPositionAt(const LegCurve& leg, double t) {
    const D3DXVECTOR3 p = HermiteAt(leg, t);
    return D3DXVECTOR3(p.x * 0.02f + 0.01f, p.y * 0.02f, p.z * 0.02f + 0.01f);
}

D3DXVECTOR3 CPathWalker::DirectionAt(const LegCurve& leg, double t, float* weight) {
    // The direction turns from R0 -> R1 through the mean of both legs at the
    // middle to R1 -> R2.
    const D3DXVECTOR3 mean = leg.t1 * 0.5f + leg.t2 * 0.5f;
    if (t < 0.5) {
        const float angle = static_cast<float>(t * 3.14f);
        *weight = Clamp(static_cast<float>(std::cos(static_cast<double>(angle))), 0.0f, 1.0f);
        return leg.t1 * *weight + mean * (1.0f - *weight);
    }
    const float angle = static_cast<float>((t - 0.5) * 3.14f);
    *weight = Clamp(static_cast<float>(std::sin(static_cast<double>(angle))), 0.0f, 1.0f);
    return leg.t2 * *weight + mean * (1.0f - *weight);
}

CurvePoint CPathWalker::EvaluateBasicAt(double t) const {
    const LegCurve leg = CurrentLeg();
    float weight;
    CurvePoint c;
    c.position = BasicPositionAt(leg, t);
    c.lookPoint = c.position + DirectionAt(leg, t, &weight);
    c.up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    return c;
}

CurvePoint CPathWalker::EvaluateBasic() const {
    return EvaluateBasicAt(legParameter);
}

void CPathWalker::Step() {
    if (!routeReady) {
        InitRoute();
    }
    const float t0 = static_cast<float>(legParameter);
    const LegCurve leg = CurrentLeg();
    const D3DXVECTOR3 p0 = BasicPositionAt(leg, legParameter);

    // Search forward for the parameter one arc-length step away. Only the
    // position is needed here, which keeps the search cheap.
    for (;;) {
        legParameter += kSearchStep;
        const D3DXVECTOR3 moved = BasicPositionAt(leg, legParameter) - p0;
        if (D3DXVec3Length(&moved) >= stepLength) {
            break;
        }
    }
    const double t1 = legParameter;
    const CurvePoint at = EvaluateBasicAt(t1);

    D3DXVECTOR3 direction = at.lookPoint - at.position;
    D3DXVec3Normalize(&direction, &direction);
    const float dot = D3DXVec3Dot(&prevDirection, &direction);
    prevDirection = direction;

    // Damping: a fraction of the step that shrinks as the direction bends
    // from one frame to the next, never below 1 per cent.
    float damping = dot * 0.99f;
    for (int i = 0; i < 8; ++i) {
        damping = damping * damping;
    }
    if (damping < 0.01f) {
        damping = 0.01f;
    }
    legParameter = static_cast<double>(t0) + damping * (t1 - static_cast<double>(t0));
    if (legParameter >= 1.0) {
        ChangeLeg();
    }
}

float CPathWalker::RollAt(float weight) const {
    const float tt = static_cast<float>(legParameter * 81.0);
    int n = static_cast<int>(tt);
    if (n > 80) {
        n = 80;
    }
    if (n < 0) {
        n = 0;
    }
    double whole;
    const double fraction = std::modf(static_cast<double>(tt), &whole);
    const float a = headingSteps[n];
    const float b = headingSteps[n + 1];
    double v;
    if ((a < 0.0f) != (b < 0.0f)) {
        // Through a change of sign the bank eases along a half cosine.
        const double s = (1.0 - std::cos(fraction * 3.1415927f)) * 0.5;
        v = (1.0 - s) * a + s * b;
    } else {
        v = (1.0 - fraction) * a + fraction * b;
    }
    const float roll = static_cast<float>(v) * (1.0f - weight) * bankGain;
    return Clamp(roll, -1.2f, 1.2f);
}

WalkerSample CPathWalker::ComputeSample() const {
    const LegCurve leg = CurrentLeg();
    const D3DXVECTOR3 p = HermiteAt(leg, legParameter);
    float weight;
    const D3DXVECTOR3 direction = DirectionAt(leg, legParameter, &weight);

    WalkerSample s;
    s.point = D3DXVECTOR3(p.x * 10.0f + 5.0f, (p.y * 10.0f) / 20.0f, p.z * 10.0f + 5.0f);
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &direction);
    s.heading = HorizontalHeading(unit);
    s.look = s.point + unit;
    s.roll = RollAt(weight);
    s.up = BankedUp(s.heading, s.roll);
    return s;
}

WalkerFrame CPathWalker::FilterSample(const WalkerSample& sample) {
    auto store = [&](int slot) {
        rollHistory[slot] = sample.roll;
        headingHistory[slot] = sample.heading;
        pointHistory[slot] = sample.point;
        lookHistory[slot] = sample.look;
        upHistory[slot] = sample.up;
    };
    auto shift = [&](int from, int to) {
        rollHistory[to] = rollHistory[from];
        headingHistory[to] = headingHistory[from];
        pointHistory[to] = pointHistory[from];
        lookHistory[to] = lookHistory[from];
        upHistory[to] = upHistory[from];
    };

    WalkerFrame frame;
    if (evalCount < 2) {
        // Start-up: fill the history and pass the sample straight through.
        if (evalCount == 0) {
            store(0);
        }
        store(1);
        store(2);
        frame.point = sample.point;
        frame.look = sample.look;
        frame.up = sample.up;
    } else {
        if (evalCount >= 3) {
            shift(1, 0);
            shift(2, 1);
        }
        store(2);
        // Flatten single-frame peaks of the middle sample; the flattened
        // values move on into slot 0 next frame.
        if (IsLocalExtremum(rollHistory[0], rollHistory[1], rollHistory[2])) {
            rollHistory[1] = (rollHistory[0] + rollHistory[2]) * 0.5f;
            upHistory[1] = BankedUp(headingHistory[1], rollHistory[1]);
        }
        for (float D3DVECTOR::*c : {&D3DVECTOR::x, &D3DVECTOR::y, &D3DVECTOR::z}) {
            const float q0 = lookHistory[0].*c;
            const float q2 = lookHistory[2].*c;
            if (IsLocalExtremum(q0, lookHistory[1].*c, q2)) {
                lookHistory[1].*c = (q0 + q2) * 0.5f;
            }
        }
        frame.point = pointHistory[1];
        frame.look = lookHistory[1];
        frame.up = upHistory[1];
    }
    evalCount += 1;
    if (evalCount > 1000) {
        // Never back to the start-up cases.
        evalCount = 100;
    }
    return frame;
}

WalkerFrame CPathWalker::Evaluate() {
    return FilterSample(ComputeSample());
}
