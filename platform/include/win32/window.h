// Win32 window functions of the Linux layer.
#pragma once

#include "win32/base.h"
