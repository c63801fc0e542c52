/*
 * Looks up the WGL extension functions for pixel formats and pbuffers and reports whether all were
 * found. A GL context must be current, because wglGetProcAddress finds nothing without one.
 */
#include "GL/WGLEWContext.h"

namespace Tessarin::UI {

namespace {

template <typename Function>
bool LookUp(Function& entry, const char* name)
{
    entry = reinterpret_cast<Function>(wglGetProcAddress(name));
    return entry != nullptr;
}

}  // namespace

bool InitializeWGLEWContext(WGLEWContext& record)
{
    bool all = LookUp(record.GetExtensionsStringARB, "wglGetExtensionsStringARB");
    // The lookup stands before the &&, so it runs even after an earlier miss and the record is
    // filled as far as possible.
    all = LookUp(record.ChoosePixelFormatARB, "wglChoosePixelFormatARB") && all;
    all = LookUp(record.GetPixelFormatAttribivARB, "wglGetPixelFormatAttribivARB") && all;
    all = LookUp(record.CreatePbufferARB, "wglCreatePbufferARB") && all;
    all = LookUp(record.GetPbufferDCARB, "wglGetPbufferDCARB") && all;
    all = LookUp(record.ReleasePbufferDCARB, "wglReleasePbufferDCARB") && all;
    all = LookUp(record.DestroyPbufferARB, "wglDestroyPbufferARB") && all;
    all = LookUp(record.QueryPbufferARB, "wglQueryPbufferARB") && all;
    return all;
}

}  // namespace Tessarin::UI
