// Helpers of the scene's fixed-function projections.
#pragma once

// The sky's aspect for a "MonitorType" setting: 4:3, 5:4, 16:9, 16:10, and
// 5:4 for any other value.
float SkyAspect(int monitorTypeSetting);
