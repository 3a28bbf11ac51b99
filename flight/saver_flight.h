// SaverFlight: the camera flight of the saver object, the base of RSaver in
// the main program. It needs no window and no device, so tests and the trace
// tool drive it on its own.
//
// Three random quantities shape the course: the orbit distance d (1.4..5.0)
// and the two look offsets. Each glides toward a random target over a segment
// of frames with eased ends, and a new target is drawn when the segment ends.
// The direction from which the camera views the planet is the path walker's
// travel direction. Use:
//   1. seed the generator (halvane::SeedFromClock) and set walker.rateFactor;
//   2. InitFlight() once;
//   3. every frame: AdvanceFlight(), then PlaceCamera() with its result
//      (theCamera must exist by then).
// The first AdvanceFlight() while the global firstFrame is set takes the
// walker's 200 warm-up steps; the frame clears firstFrame afterwards.
#pragma once

#include "d3dx/vector_math.h"
#include "flight/path_walker.h"

// The frame's view direction and up vector, from AdvanceFlight.
struct FlightView {
    D3DXVECTOR3 forward; // F, unit length
    D3DXVECTOR3 up;      // U, the walker's banked up vector
};

// Where PlaceCamera put the camera.
struct CameraPoints {
    D3DXVECTOR3 eye;    // E = -d F
    D3DXVECTOR3 lookAt; // T, near the planet's centre in the z = 0 plane
};

class SaverFlight {
public:
    // Draws nothing: the owner seeds the generator and calls InitFlight.
    SaverFlight() = default;

    // Draws the first distance and look segments.
    void InitFlight();
    // Advances distance and look offsets by one frame and steps the walker;
    // returns this frame's F and U.
    FlightView AdvanceFlight();
    // Places theCamera at distance d along -F looking at the offset point,
    // updates it and writes the shared view values; returns E and T.
    CameraPoints PlaceCamera(const D3DXVECTOR3& forward, const D3DXVECTOR3& up);

    // Segment redraws, public so that tests can drive them.

    // A new distance target and segment length, from the current d.
    void RedrawDistance();
    // A new look-x target, look segment length and x step.
    void RedrawLookX();
    // A new look-y target and y step over the current look segment.
    void RedrawLookY();

    // Orbit distance and look offsets, with their segments.
    float orbitDistance = 0.0f;      // d
    float targetDistance = 0.0f;     // where the distance segment heads
    float distanceFramesLeft = 0.0f; // the segment ends when this drops below 0
    float distanceFramesDone = 0.0f;
    float distanceStep = 0.0f; // full-speed change of d per frame
    float lookOffsetX = 0.0f;  // look-at x before scaling
    float lookOffsetXTarget = 0.0f;
    float lookFramesLeft = 0.0f; // shared by both offsets
    float lookFramesDone = 0.0f;
    float lookOffsetXStep = 0.0f;
    float lookOffsetY = 0.0f; // look-at y before scaling
    float lookOffsetYTarget = 0.0f;
    float lookOffsetYStep = 0.0f;

    CPathWalker walker;

    // Shared view values, written by PlaceCamera and read by the sun.
    D3DXVECTOR3 eyePosition{};
    D3DXVECTOR3 lookAtPoint{};
    D3DXVECTOR3 backVector{}; // unit vector from lookAtPoint to eyePosition
    D3DXVECTOR3 upVector{};   // world up made perpendicular to the view, not normalised
};
