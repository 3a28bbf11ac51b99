#include "tests/d3d9/d3d9_fixture.h"
