// The WGL extensions the library asks for: the extension string, the pixel-format queries and pbuffers, and the
// lookup of entry points by name.

#include "WglRegistry.h"

#include <cstring>

using namespace Platform::Detail;

namespace {

// The list holds name and value pairs ended by a zero name; a null list counts as empty. The first
// match wins: {WGL_PBUFFER_LARGEST_ARB, 1, 0} yields 1 for that name and the fallback for any
// other.
int FindAttribute(const int* attributes, int wanted, int fallback)
{
    for (const int* pair = attributes; pair && pair[0]; pair += 2)
        if (pair[0] == wanted)
            return pair[1];
    return fallback;
}

struct NamedProc {
    const char* name;
    PROC proc;
};

template <typename Function>
PROC AsProc(Function function)
{
    return reinterpret_cast<PROC>(function);
}

// wglGetProcAddress finds the library's own functions only through this table, so a new one needs
// a row here.
const NamedProc WglProcs[] = {
    {"wglGetExtensionsStringARB", AsProc(wglGetExtensionsStringARB)},
    {"wglChoosePixelFormatARB", AsProc(wglChoosePixelFormatARB)},
    {"wglGetPixelFormatAttribivARB", AsProc(wglGetPixelFormatAttribivARB)},
    {"wglGetPixelFormatAttribfvARB", AsProc(wglGetPixelFormatAttribfvARB)},
    {"wglCreatePbufferARB", AsProc(wglCreatePbufferARB)},
    {"wglGetPbufferDCARB", AsProc(wglGetPbufferDCARB)},
    {"wglReleasePbufferDCARB", AsProc(wglReleasePbufferDCARB)},
    {"wglDestroyPbufferARB", AsProc(wglDestroyPbufferARB)},
    {"wglQueryPbufferARB", AsProc(wglQueryPbufferARB)},
};

}  // namespace

const char* wglGetExtensionsStringARB(HDC)
{
    // Has to stay in step with WglProcs: callers read these names to decide which functions to
    // look up.
    return "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_ARB_pbuffer";
}

BOOL wglChoosePixelFormatARB(HDC, const int* integerAttributes, const FLOAT*, UINT maxFormats, int* formats,
                             UINT* formatCount)
{
    EglDisplay::BindApiForThisThread();
    std::vector<int> matches;
    // A null formats array is accepted only when maxFormats is 0, since nothing is written to it
    // then.
    if (!formatCount || (maxFormats && !formats) ||
        !MatchFormats(EglDisplay::Instance().Formats(), integerAttributes, matches)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // The count returned is the number written, not the number matched: 5 matches with maxFormats
    // 2 store the first two and report 2.
    UINT count = 0;
    for (; count < maxFormats && count < matches.size(); ++count)
        formats[count] = matches[count];
    *formatCount = count;
    return TRUE;
}

BOOL wglGetPixelFormatAttribivARB(HDC, int format, int layer, UINT count, const int* attributes, int* values)
{
    EglDisplay::BindApiForThisThread();
    if (layer != 0 || (count && (!attributes || !values))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<PixelFormat>& all = EglDisplay::Instance().Formats();
    // Values are written as they are found, so a failure at the third attribute leaves the first
    // two filled in. With a count of 0 the format is not checked at all.
    for (UINT i = 0; i < count; ++i)
        if (!FormatAttribute(all, format, attributes[i], values[i])) {
            // If the format exists, the attribute was the cause; otherwise the index was.
            SetLastError(EglDisplay::Instance().Format(format) ? ERROR_INVALID_DATA : ERROR_INVALID_PIXEL_FORMAT);
            return FALSE;
        }
    return TRUE;
}

// Runs the integer query into a temporary array and converts. The caller's values are therefore
// written only once every attribute has succeeded.
BOOL wglGetPixelFormatAttribfvARB(HDC dc, int format, int layer, UINT count, const int* attributes, FLOAT* values)
{
    std::vector<int> integers(count);
    if (!wglGetPixelFormatAttribivARB(dc, format, layer, count, attributes, integers.data()))
        return FALSE;
    for (UINT i = 0; i < count; ++i)
        values[i] = static_cast<FLOAT>(integers[i]);
    return TRUE;
}

HPBUFFERARB wglCreatePbufferARB(HDC, int format, int width, int height, const int* attributes)
{
    EglDisplay::BindApiForThisThread();
    EglDisplay& display = EglDisplay::Instance();
    const PixelFormat* chosen = display.Format(format);
    if (!chosen) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    // With this attribute set, an oversized request is cut down to the format's limits instead of
    // being refused. For a maxWidth of 4096, a width of 10000 becomes 4096; without it the same
    // request fails below.
    bool largest = FindAttribute(attributes, WGL_PBUFFER_LARGEST_ARB, 0) != 0;
    if (largest) {
        width = std::min(width, chosen->maxWidth);
        height = std::min(height, chosen->maxHeight);
    }
    // Zero and negative sizes fail with or without the attribute, because clamping only lowers
    // them.
    if (width < 1 || height < 1 || width > chosen->maxWidth || height > chosen->maxHeight) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    auto record = std::make_unique<PbufferRecord>();
    record->surface = eglCreatePbufferSurface(display.Handle(), chosen->config, surfaceAttributes);
    if (record->surface == EGL_NO_SURFACE) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The 1-based index is kept, not the EGL config, in the form EglDisplay::Format accepts.
    record->format = format;
    record->width = width;
    record->height = height;
    WglRegistry& registry = WglRegistry::Instance();
    // The surface is made before locking, so the mutex is held only to hand the finished record to
    // the registry.
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.AddPbufferLocked(std::move(record));
}

HDC wglGetPbufferDCARB(HPBUFFERARB pbuffer)
{
    WglRegistry& registry = WglRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    PbufferRecord* record = registry.FindPbufferLocked(pbuffer);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The handle is the address of a member inside the record. Repeated calls give the same value
    // without allocating, and it stops being valid when the pbuffer is destroyed.
    return reinterpret_cast<HDC>(&record->deviceContext);
}

int wglReleasePbufferDCARB(HPBUFFERARB pbuffer, HDC dc)
{
    WglRegistry& registry = WglRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    PbufferRecord* record = registry.FindPbufferLocked(pbuffer);
    // The DC has no storage of its own to free, so releasing only confirms that it belongs to this
    // pbuffer.
    if (!record || reinterpret_cast<HDC>(&record->deviceContext) != dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return 1;
}

BOOL wglDestroyPbufferARB(HPBUFFERARB pbuffer)
{
    EglDisplay::BindApiForThisThread();
    WglRegistry& registry = WglRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    PbufferRecord* record = registry.FindPbufferLocked(pbuffer);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // EGL keeps a surface that is still current until it is let go.
    eglDestroySurface(EglDisplay::Instance().Handle(), record->surface);
    // Comes last because the surface handle is read from the record.
    registry.RemovePbufferLocked(pbuffer);
    return TRUE;
}

BOOL wglQueryPbufferARB(HPBUFFERARB pbuffer, int attribute, int* value)
{
    WglRegistry& registry = WglRegistry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    PbufferRecord* record = registry.FindPbufferLocked(pbuffer);
    if (!record || !value) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    switch (attribute) {
    case WGL_PBUFFER_WIDTH_ARB: *value = record->width; return TRUE;
    case WGL_PBUFFER_HEIGHT_ARB: *value = record->height; return TRUE;
    // These pbuffers are never reported as lost.
    case WGL_PBUFFER_LOST_ARB: *value = 0; return TRUE;
    default: SetLastError(ERROR_INVALID_DATA); return FALSE;
    }
}

PROC wglGetProcAddress(LPCSTR name)
{
    if (!name)
        return nullptr;
    for (const NamedProc& entry : WglProcs)
        if (std::strcmp(entry.name, name) == 0)
            return entry.proc;
    // "glX" names also begin with "gl", so they need a test of their own. A "wgl" name that is not
    // in the table fails the first test and gives null.
    if (std::strncmp(name, "gl", 2) != 0 || std::strncmp(name, "glX", 3) == 0)
        return nullptr;
    EglDisplay::BindApiForThisThread();
    // EGL may return a pointer even for a function the driver lacks, so a non-null result does not
    // prove support.
    return reinterpret_cast<PROC>(eglGetProcAddress(name));
}
