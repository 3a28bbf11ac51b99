// Window titles and pictures that differ in the screensaver file.
#pragma once

// The window a second "/t" start of the screensaver file looks for.
const char* const kStubTestTitle = "Halvane v1.0 configuration";

// The screensaver file's preview picture and its size.
const int kStubPreviewBitmapId = 246;
