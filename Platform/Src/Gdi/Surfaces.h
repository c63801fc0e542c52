#pragma once

// What the display back end and GL windows need of the drawing surfaces.

#include "Platform/User.h"

#include <functional>

namespace Platform::Detail {

// Calls function with a top-level window's surface under the drawing lock: 32-bit pixels, bytes blue, green, red,
// alpha, rows from the top. False when the window has no surface (it never painted) or is gone.
bool WithSurface(HWND topLevel, const std::function<void(const BYTE* pixels, int width, int height, int stride)>& function);

// Copies 32-bit pixels (rows from the top, or from the bottom as GL reads them; bytes red, green, blue, alpha when
// rgba, else blue, green, red, alpha) into the client area of a window on its top-level surface, clipped as its
// painting is, and presents that part. The size is that of the pixels; what falls outside the client area is cut.
bool PutWindowPixels(HWND window, const BYTE* pixels, int width, int height, bool bottomUp, bool rgba);

}  // namespace Platform::Detail
