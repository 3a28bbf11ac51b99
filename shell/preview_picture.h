// The still picture of the preview window: a bitmap resource stretched over
// the whole client area.
#pragma once

#include <windows.h>

class RSaver;

// The size of the picture: both programs carry one of 152 x 112 pixels.
const int kPreviewBitmapWidth = 152;
const int kPreviewBitmapHeight = 112;

// Paints bitmap resource bitmapId of the saver's instance into the window's
// paint context. A picture whose rows cannot all be read is not drawn: the
// window keeps its black background.
void PaintPreviewPicture(RSaver& saver, HWND window, HDC paintContext, int bitmapId);
