// The GDI side of GL: pixel formats of device contexts and buffer swaps.

#include "FrameReader.h"
#include "WglRegistry.h"

#include "../Gdi/Surfaces.h"
#include "Platform/Gdi.h"

#include <algorithm>
#include <cstring>

using namespace Platform::Detail;

int ChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR* descriptor)
{
    if (!descriptor) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    EglDisplay::BindApiForThisThread();
    int format = ChooseFormat(EglDisplay::Instance().Formats(), *descriptor);
    if (!format)
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return format;
}

// Without a descriptor this only asks how many formats there are, and the format index is not
// looked at.
int DescribePixelFormat(HDC, int format, UINT bytes, LPPIXELFORMATDESCRIPTOR descriptor)
{
    EglDisplay::BindApiForThisThread();
    EglDisplay& display = EglDisplay::Instance();
    int count = static_cast<int>(display.Formats().size());
    if (!descriptor)
        return count;
    const PixelFormat* chosen = display.Format(format);
    if (!chosen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    PIXELFORMATDESCRIPTOR described = DescribeFormat(*chosen);
    // A caller with a smaller structure gets just the bytes it has room for; nSize still holds the
    // full size.
    std::memcpy(descriptor, &described, std::min<size_t>(bytes, sizeof(described)));
    return count;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*)
{
    EglDisplay::BindApiForThisThread();
    // The index is checked before it reaches the registry, because WindowDrawableLocked later
    // follows the result of its format lookup without a test.
    if (!EglDisplay::Instance().Format(format)) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    WglRegistry& registry = WglRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.SetPixelFormatLocked(dc, format) ? TRUE : FALSE;
}

int GetPixelFormat(HDC dc)
{
    WglRegistry& registry = WglRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    Drawable drawable;
    // Asking for the format must not resize the buffer, though it does create one if the window
    // has a format but no surface yet.
    if (!registry.DrawableOfLocked(dc, drawable, false))
        return 0;
    return drawable.format;
}

BOOL SwapBuffers(HDC dc)
{
    Drawable drawable;
    {
        WglRegistry& registry = WglRegistry::Instance();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // The buffer is not fitted here: after a resize, fitting would replace the surface that
        // holds the finished frame with a new one, and the comparison below would then fail.
        if (!registry.DrawableOfLocked(dc, drawable, false))
            return FALSE;
    }
    // A pbuffer has no window to show its frame in, so the swap succeeds without doing anything.
    if (drawable.isPbuffer)
        return TRUE;
    // The frame is read from the calling thread's context, which must be drawing into this window. EGL keeps the
    // buffer alive while it is current here, so the registry need not stay locked for the read.
    if (eglGetCurrentSurface(EGL_DRAW) != drawable.surface) {
        SetLastError(ERROR_INVALID_OPERATION);
        return FALSE;
    }
    // Width and height are those of the buffer, which can differ from the client area until the
    // buffer is next fitted.
    const std::vector<unsigned char>& frame = ReadCurrentFrame(drawable.width, drawable.height);
    return PutWindowPixels(WindowFromDC(dc), frame.data(), drawable.width, drawable.height, true, false) ? TRUE
                                                                                                        : FALSE;
}
