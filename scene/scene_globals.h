// The scene's process-wide values that need no device: the camera, the sun's
// angle and the first-frame flag. The device-bound scene globals (vertex
// buffers) live with the scene assembly.
#pragma once

class CCamera;

// The one camera; created by the scene build, deleted by the scene release.
extern CCamera* theCamera;
// The sun's angle around the planet's vertical axis, radians; 0 at start,
// chosen on the first frame, then 0.0011 less every frame.
extern float sunAngle;
// True until the first frame has chosen the sun's starting angle.
extern bool firstFrame;
