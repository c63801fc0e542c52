#pragma once

#include "Platform/Types.h"

#include <vector>

namespace Platform::Detail {

// The window a window device context draws into; null for any other device context.
HWND WindowOfDC(HDC dc);

// Writes a frame (blue, green, red, alpha bytes, rows from the bottom as GL reads them) into the window's place on
// its top-level surface, through the device context's clip, and puts that place on screen.
bool CopyFrameToWindow(HDC dc, int width, int height, const std::vector<unsigned char>& bottomUpFrame);

}  // namespace Platform::Detail
