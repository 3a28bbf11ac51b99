// The flight: segment draws, per-frame easing and the camera placement.
//
// u below is a fresh halvane::UnitRandom() (a double); constants are floats,
// and every stored result is a float, as the flight has always computed them.
#include "flight/saver_flight.h"

#include <cmath>

#include "flight/camera.h"
#include "flight/random.h"
#include "scene/scene_globals.h"

namespace {

// Segment length from one fresh u and a duration factor, in single precision.
float SegmentFrames(float factor) {
    return static_cast<float>((halvane::UnitRandom() * 3000.0f + 1500.0f) * factor);
}

} // namespace

void SaverFlight::InitFlight() {
    orbitDistance = static_cast<float>(halvane::UnitRandom() + 1.9f);
    // At start-up the target is uniform over 1.4..5.0.
    float factor;
    for (;;) {
        targetDistance = static_cast<float>(halvane::UnitRandom() * 3.6f + 1.4f);
        const float delta = std::fabs(targetDistance - orbitDistance);
        if (orbitDistance > 2.25f) {
            factor = 1.5f;
            if (delta >= 1.5f && delta < 3.0f) {
                break;
            }
        } else {
            factor = 2.0f;
            if (delta >= 0.5f && delta < 1.5f) {
                break;
            }
        }
    }
    distanceFramesLeft = SegmentFrames(factor * 0.5f);
    distanceStep = (targetDistance - orbitDistance) / distanceFramesLeft;
    distanceFramesDone = 0.0f;

    lookOffsetX = static_cast<float>(halvane::UnitRandom() * 2.6f - 1.3f);
    RedrawLookX();
    lookOffsetY = static_cast<float>(halvane::UnitRandom() * 2.2f - 1.1f);
    RedrawLookY();
}

void SaverFlight::RedrawDistance() {
    const float d = orbitDistance;
    float factor;
    for (;;) {
        // Skip a random few values first.
        const int skip = static_cast<int>(halvane::rand() * 30.0 / 32767);
        for (int i = 0; i < skip; ++i) {
            halvane::rand();
        }
        // A band of 1.4..1.75, 1.75..2.25, 2.25..3.25 or 3.25..5.0, with
        // chances of about 25, 25, 30 and 20 per cent.
        const float band = static_cast<float>(halvane::UnitRandom());
        const double u = halvane::UnitRandom();
        if (band <= 0.25f) {
            targetDistance = static_cast<float>(u * 0.35f + 1.4f);
        } else if (band <= 0.5f) {
            targetDistance = static_cast<float>(u * 0.5f + 1.75f);
        } else if (band < 0.8f) {
            targetDistance = static_cast<float>(u + 2.25f);
        } else {
            targetDistance = static_cast<float>(u * 1.75f + 3.25f);
        }
        // Far out the camera must travel far; close in, the moves are shorter
        // and slower.
        const float delta = std::fabs(targetDistance - d);
        bool accepted;
        if (d > 4.0f) {
            factor = 1.0f;
            accepted = delta >= 2.5f && delta < 5.0f;
        } else if (d > 2.5f) {
            factor = 1.5f;
            accepted = delta >= 1.5f && delta < 3.5f;
        } else {
            factor = 2.0f;
            accepted = delta >= 0.5f && delta < 2.5f;
        }
        if (accepted) {
            break;
        }
    }
    distanceFramesDone = 0.0f;
    distanceFramesLeft = SegmentFrames(factor * 0.5f);
    distanceStep = (targetDistance - d) / distanceFramesLeft;
}

void SaverFlight::RedrawLookX() {
    // Close to the planet the look-at point stays nearer the centre.
    const bool close = orbitDistance < 2.25f;
    float delta;
    do {
        lookOffsetXTarget = static_cast<float>(halvane::UnitRandom() * 2.6f - 1.3f);
        if (close) {
            lookOffsetXTarget = lookOffsetXTarget * 0.6f;
        }
        delta = lookOffsetXTarget - lookOffsetX;
    } while (!(delta > -1.75f && delta < 1.75f));
    lookFramesLeft = SegmentFrames(1.5f);
    lookOffsetXStep = (lookOffsetXTarget - lookOffsetX) / lookFramesLeft;
}

void SaverFlight::RedrawLookY() {
    const bool close = orbitDistance < 2.25f;
    float delta;
    do {
        lookOffsetYTarget = static_cast<float>(halvane::UnitRandom() * 2.0f - 1.0f);
        if (close) {
            lookOffsetYTarget = lookOffsetYTarget * 0.6f;
        }
        delta = lookOffsetYTarget - lookOffsetY;
    } while (!(delta > -1.5f && delta < 1.5f));
    lookFramesDone = 0.0f;
    lookOffsetYStep = (lookOffsetYTarget - lookOffsetY) / lookFramesLeft;
}

FlightView SaverFlight::AdvanceFlight() {
    // Distance: rest 300 frames, quarter-sine ramp over 180, full speed, the
    // ramp back down and a final rest of 300. The start rule wins in short
    // segments.
    const float n = distanceFramesDone;
    const float m = distanceFramesLeft;
    if (n < 480.0f) {
        if (n >= 300.0f) {
            orbitDistance = static_cast<float>(
                orbitDistance +
                std::sin(static_cast<double>((n - 300.0f) * 3.14f / 360.0f)) * distanceStep);
        }
    } else if (m < 480.0f) {
        if (m >= 300.0f) {
            orbitDistance = static_cast<float>(
                orbitDistance +
                std::sin(static_cast<double>((m - 300.0f) * 3.14f / 360.0f)) * distanceStep);
        }
    } else {
        orbitDistance = orbitDistance + distanceStep;
    }
    distanceFramesDone = distanceFramesDone + 1.0f;
    distanceFramesLeft = distanceFramesLeft - 1.0f;
    if (distanceFramesLeft < 0.0f) {
        RedrawDistance();
    }

    // Look offsets: 90-frame half-sine ramps at both ends, no rest.
    const float ln = lookFramesDone;
    const float lm = lookFramesLeft;
    float speed = 1.0f;
    if (ln < 90.0f) {
        speed = static_cast<float>(std::sin(static_cast<double>(ln * 3.14f / 180.0f)));
    } else if (lm < 90.0f) {
        speed = static_cast<float>(std::sin(static_cast<double>(lm * 3.14f / 180.0f)));
    }
    lookOffsetX = lookOffsetX + speed * lookOffsetXStep;
    lookOffsetY = lookOffsetY + speed * lookOffsetYStep;
    lookFramesDone = lookFramesDone + 1.0f;
    lookFramesLeft = lookFramesLeft - 1.0f;
    if (lookFramesLeft < 0.0f) {
        RedrawLookX();
        RedrawLookY();
    }

    if (firstFrame) {
        // Warm-up, so that the first picture is already in smooth flight.
        for (int i = 0; i < 200; ++i) {
            walker.Step();
        }
    }
    walker.Step();
    const WalkerFrame w = walker.Evaluate();

    FlightView view;
    const D3DXVECTOR3 ahead = w.look - w.point;
    D3DXVec3Normalize(&view.forward, &ahead);
    view.up = w.up;
    return view;
}

CameraPoints SaverFlight::PlaceCamera(const D3DXVECTOR3& forward, const D3DXVECTOR3& up) {
    const float d = orbitDistance;
    // Close in, the look-at point is pulled toward the centre: 0.37 at 1.4,
    // unscaled from 3.5.
    float scale = 1.0f;
    if (d < 3.5f) {
        const float half = (d - 1.5f) * 0.5f;
        const float part = half * 0.6f;
        scale = part + 0.4f;
    }
    CameraPoints points;
    points.eye = forward * -d;
    points.lookAt = D3DXVECTOR3(scale * lookOffsetX, scale * lookOffsetY, 0.0f);

    theCamera->eye = points.eye;
    theCamera->lookAt = points.lookAt;
    theCamera->up = up;
    theCamera->fov = 0.7853982f;
    theCamera->changed = true;
    theCamera->Update();

    D3DXVECTOR3 view = points.lookAt - points.eye;
    D3DXVec3Normalize(&view, &view);
    const D3DXVECTOR3 worldUp(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 side;
    D3DXVec3Cross(&side, &view, &worldUp);
    D3DXVec3Cross(&upVector, &side, &view);
    const D3DXVECTOR3 back = points.eye - points.lookAt;
    D3DXVec3Normalize(&backVector, &back);
    eyePosition = points.eye;
    lookAtPoint = points.lookAt;
    return points;
}
