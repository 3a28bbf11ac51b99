// Direct3D 9 device capabilities (the fields the programs read).
#pragma once

#include "d3d9types.h"
