// Win32 display functions of the Linux layer.
#pragma once

#include "win32/base.h"
