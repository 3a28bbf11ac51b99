// CPathWalker: the smooth random route whose travel direction sets the
// direction from which the camera views the planet, with a banked up vector.
//
// The route is an endless chain of points on a small integer grid. The walker
// follows a Hermite curve through the midpoints of consecutive points,
// advances by a nearly constant arc length per frame (slower in tighter
// turns), and banks its up vector into the turns. Each frame the flight calls
// Step() once (200 extra times on the process's first frame) and then
// Evaluate(). Nothing here allocates memory; all randomness comes from
// halvane::rand().
//
// Two length units appear: the curve itself is evaluated in units of 0.02 per
// grid step (EvaluateBasic), the frame's points in units of 10 per grid step
// (Evaluate). Only the frame's direction Q - P and the up vector leave here.
#pragma once

#include <cstdint>

#include "d3dx/vector_math.h"

// One route point: east, north and height on the grid.
struct GridPoint {
    int16_t x;
    int16_t z;
    int16_t y;

    // The point as a world vector (x, y, z), y up.
    D3DXVECTOR3 ToVector() const;
    bool operator==(const GridPoint& p) const { return x == p.x && z == p.z && y == p.y; }
};

// Position, look point and up of the curve at one parameter, in basic units.
struct CurvePoint {
    D3DXVECTOR3 position;
    D3DXVECTOR3 lookPoint; // position plus the unscaled travel direction
    D3DXVECTOR3 up;
};

// One frame's sample before the three-sample filter.
struct WalkerSample {
    float roll;        // bank angle, radians
    float heading;     // HorizontalHeading of the travel direction
    D3DXVECTOR3 point; // P
    D3DXVECTOR3 look;  // Q = P + unit travel direction
    D3DXVECTOR3 up;    // U, banked by roll
};

// What the walker hands the flight each frame.
struct WalkerFrame {
    D3DXVECTOR3 point; // P
    D3DXVECTOR3 look;  // Q
    D3DXVECTOR3 up;    // U
};

// The horizontal turn value (cosine of the turn angle) at corner b of a -> b -> c.
float CornerTurn(const GridPoint& a, const GridPoint& b, const GridPoint& c);

class CPathWalker {
public:
    CPathWalker();

    // Advances t by one frame; makes the route on the first call and moves
    // to the next leg when t reaches 1.
    void Step();
    // The frame's point P, look-ahead point Q and banked up vector U, passed
    // through the three-sample filter (one frame behind from the third call).
    WalkerFrame Evaluate();

    // Internal steps, public so that tests can drive them one by one.

    // A random route start: x and z in 100..300, y in 0..16.
    GridPoint RandomPoint();
    // A random next point 10..20 steps away in x and z, height 0..20, inside
    // the disc of radius 150 around (200, 200).
    GridPoint NextPoint(const GridPoint& from);
    // Draws the first three route points and analyses the first leg.
    void InitRoute();
    // Moves to the next leg: shifts the route and draws a new point ahead
    // under the turn rules.
    void ChangeLeg();
    // Samples the leg's headings, sets bankGain and resets t to 0.
    void AnalyseLeg();
    // The curve at the current t, in basic units.
    CurvePoint EvaluateBasic() const;
    // This frame's sample at the current t, before filtering.
    WalkerSample ComputeSample() const;
    // Puts a sample through the three-sample filter and counts the evaluation.
    WalkerFrame FilterSample(const WalkerSample& sample);
    // Arc length per step, in basic units.
    float StepLength() const;

    GridPoint route[3] = {};      // R0 behind, R1 the corner, R2 ahead
    bool routeReady = false;      // false until the first route exists
    float rateFactor = 1.0f;      // 4.5 when running as the full-screen saver
    float headings[100] = {};     // heading samples of the leg, entries 0..81
    float headingSteps[100] = {}; // wrapped differences; entries 0 and 81 are 0
    D3DXVECTOR3 prevDirection{};  // travel direction of the previous step; (1, 0, 1) at first
    float lastTurn = 0.0f;        // turn value of the newest accepted corner
    float turnBefore = 0.0f;      // turn value of the corner before it
    float bankGain = 3.0f;        // 0, 2, 3, 4 or 5 for the current leg
    double legParameter = 0.0;    // t along the current leg, 0 <= t < 1 between steps
    double stepLength = 0.0;      // arc length per step
    float rollHistory[3] = {};    // the last three samples, oldest first
    float headingHistory[3] = {};
    D3DXVECTOR3 pointHistory[3] = {};
    D3DXVECTOR3 lookHistory[3] = {};
    D3DXVECTOR3 upHistory[3] = {};
    uint32_t evalCount = 0; // evaluations so far, wrapped from 1001 to 100

private:
    // The current leg's Hermite ends and tangents, as float vectors.
    struct LegCurve {
        D3DXVECTOR3 m01, t1, m12, t2;
    };
    LegCurve CurrentLeg() const;
    // The curve's point at t, in grid units.
    static D3DXVECTOR3 HermiteAt(const LegCurve& leg, double t);
    // The curve's point at t, in basic units.
    static D3DXVECTOR3 BasicPositionAt(const LegCurve& leg, double t);
    // The unscaled travel direction at t and the weight of the nearer leg in it.
    static D3DXVECTOR3 DirectionAt(const LegCurve& leg, double t, float* weight);
    CurvePoint EvaluateBasicAt(double t) const;
    // Bank angle at the current t for a travel-direction weight w.
    float RollAt(float weight) const;
};

// The up vector banked by roll to the right of heading.
D3DXVECTOR3 BankedUp(float heading, float roll);
