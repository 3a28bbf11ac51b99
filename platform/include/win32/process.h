// Win32 process functions of the Linux layer.
#pragma once

#include "win32/base.h"
