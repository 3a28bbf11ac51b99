// The device check at the start of every frame, and the cache refill that a
// device reset needs.
#pragma once

class RSaver;

// Tests the device before a frame. A lost device ends the saver; where the
// device survives that (no full-screen run), a lost device skips the frame and
// a device waiting for a reset is reset and given its base states again.
// Returns true when the frame may be drawn.
bool CheckDeviceAtFrameStart(RSaver& saver);

// Marks every entry of the three state caches as not set (0xFFFFFFFF), so the
// next setting of each state reaches the device.
void InvalidateStateCaches(RSaver& saver);
