// The flight of the saver object: orbit distance, look offsets, path walker and
// the shared view values, drivable without any window or device.
#pragma once

class SaverFlight {};
