// Definitions of the device-free scene globals.
#include "scene/scene_globals.h"

CCamera* theCamera = nullptr;
float sunAngle = 0.0f;
bool firstFrame = true;
