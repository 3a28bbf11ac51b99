// The device checks at the start of every frame (a lost device, a window of
// another size), and the cache refill that a device reset needs.
#pragma once

class RSaver;

// Tests the device before a frame. A lost device ends the saver; where the
// device survives that (no full-screen run), a lost device skips the frame and
// a device waiting for a reset is reset and given its base states again.
// Returns true when the frame may be drawn.
bool CheckDeviceAtFrameStart(RSaver& saver);

// Where the back buffer follows the saver window (a run in a host's window),
// resets the device to the size the window last reported, when that differs
// from the back buffer, and sets the main projection for it. Returns false
// when the device could take neither that size nor its old one, and the run
// was ended.
bool FollowWindowSize(RSaver& saver);

// Marks every entry of the three state caches as not set (0xFFFFFFFF), so the
// next setting of each state reaches the device.
void InvalidateStateCaches(RSaver& saver);
