// What the preview window tests of both programs share: a stand-in for the
// host's preview window, and the picture as the program carries it compared
// with what the window shows.
#pragma once

#include <windows.h>

#include <vector>

// A plain visible popup at (10, 10) with a black background.
HWND MakePreviewHost(int width, int height);

// The program's 152 x 112 bitmap resource, top-down, blue-green-red; empty
// when the program does not carry it.
std::vector<BYTE> ProgramBitmapPixels(int bitmapId);

// How many of a grid of sample points of the window differ from the picture
// stretched by a whole scale (the centre of each enlarged pixel, on which
// every way of stretching agrees).
int PictureMismatches(HWND window, const std::vector<BYTE>& picture, int scale);
