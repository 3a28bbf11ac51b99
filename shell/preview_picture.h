// The still picture of the preview window: bitmap resource 247 stretched
// over the whole client area.
#pragma once

#include <windows.h>

class RSaver;

// Bitmap resource of the picture and its size.
const int kPreviewBitmapId = 247;
const int kPreviewBitmapWidth = 152;
const int kPreviewBitmapHeight = 112;

// Paints the picture into the window's paint context. A picture whose rows
// cannot all be read is not drawn: the window keeps its black background.
void PaintPreviewPicture(RSaver& saver, HWND window, HDC paintContext);
