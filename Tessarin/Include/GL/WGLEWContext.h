#pragma once

#include "Platform/Wgl.h"

namespace Tessarin::UI {

// The WGLEW record of one context: the pixel-format and pbuffer entry points, looked up by name when the
// context is created. A new record is empty: every entry point null.
struct WGLEWContext {
    decltype(&::wglGetExtensionsStringARB) GetExtensionsStringARB = nullptr;
    decltype(&::wglChoosePixelFormatARB) ChoosePixelFormatARB = nullptr;
    decltype(&::wglGetPixelFormatAttribivARB) GetPixelFormatAttribivARB = nullptr;
    decltype(&::wglCreatePbufferARB) CreatePbufferARB = nullptr;
    decltype(&::wglGetPbufferDCARB) GetPbufferDCARB = nullptr;
    decltype(&::wglReleasePbufferDCARB) ReleasePbufferDCARB = nullptr;
    decltype(&::wglDestroyPbufferARB) DestroyPbufferARB = nullptr;
    decltype(&::wglQueryPbufferARB) QueryPbufferARB = nullptr;

    bool HasPixelFormat() const { return ChoosePixelFormatARB && GetPixelFormatAttribivARB; }
    bool HasPBuffer() const
    {
        return CreatePbufferARB && GetPbufferDCARB && ReleasePbufferDCARB && DestroyPbufferARB;
    }
};

// Looks every entry point up; true when all were found.
bool InitializeWGLEWContext(WGLEWContext& record);

}  // namespace Tessarin::UI
