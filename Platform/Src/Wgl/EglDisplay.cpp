/*
 * Opens the process's EGL display, lists the pixel formats usable for pbuffers and creates the
 * contexts that share objects through one root context. The constructor does the first two steps
 * and makes the root; Instance runs it once, so a failed start is not repeated. Callers then pick
 * a format by its 1-based place in the sorted list and ask CreateContext for contexts. Each thread
 * has to call BindApiForThisThread before it creates or binds a context.
 */
#include "EglDisplay.h"

#include <EGL/eglext.h>

#include <algorithm>
#include <cstdio>

namespace Platform::Detail {

namespace {

EGLint ConfigValue(EGLDisplay display, EGLConfig config, EGLint attribute)
{
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

EGLDisplay OpenSurfacelessDisplay()
{
    // The platform call is an EGL extension, so it is looked up at run time, and a null result
    // counts as having no display.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return EGL_NO_DISPLAY;
    return display;
}

// Formats in the order the system's enumerations expect: more colour first, then depth, then stencil.
bool FormatOrder(const PixelFormat& a, const PixelFormat& b)
{
    if (a.ColorBits() + a.alpha != b.ColorBits() + b.alpha)
        return a.ColorBits() + a.alpha > b.ColorBits() + b.alpha;
    if (a.depth != b.depth)
        return a.depth > b.depth;
    // Unlike colour and depth, the smaller stencil goes first: of two formats equal in colour and
    // depth, stencil 0 is listed before stencil 8.
    return a.stencil < b.stencil;
}

}  // namespace

EglDisplay& EglDisplay::Instance()
{
    static EglDisplay display;
    return display;
}

EglDisplay::EglDisplay()
{
    BindApiForThisThread();
    m_display = OpenSurfacelessDisplay();
    // Leaving here keeps the format list empty, so Format returns null for every index and Ready
    // stays false.
    if (m_display == EGL_NO_DISPLAY) {
        std::fprintf(stderr, "Lumivane: EGL could not open Mesa's surfaceless display; OpenGL is not available\n");
        return;
    }
    CollectFormats();
    static const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    // With no config given, the context is not tied to one pixel format, so contexts of the same
    // share group can serve surfaces of different formats.
    m_root = eglCreateContext(m_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (m_root == EGL_NO_CONTEXT)
        std::fprintf(stderr, "Lumivane: EGL refused an OpenGL context (error 0x%X)\n", eglGetError());
}

void EglDisplay::CollectFormats()
{
    EGLint count = 0;
    // The first call only asks for the number of configs, the second fills the array. If the first
    // fails, count stays 0 and the loop has nothing to visit.
    eglGetConfigs(m_display, nullptr, 0, &count);
    std::vector<EGLConfig> configs(static_cast<size_t>(std::max(count, 0)));
    eglGetConfigs(m_display, configs.data(), count, &count);
    for (EGLConfig config : configs) {
        auto value = [&](EGLint attribute) { return ConfigValue(m_display, config, attribute); };
        // Keeps configs that can back a pbuffer and render desktop OpenGL, without multisampling
        // and with at most 8 bits of red; a 10-bit config is dropped.
        if (!(value(EGL_SURFACE_TYPE) & EGL_PBUFFER_BIT) || !(value(EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) ||
            value(EGL_SAMPLES) != 0 || value(EGL_COLOR_BUFFER_TYPE) != EGL_RGB_BUFFER || value(EGL_RED_SIZE) > 8)
            continue;
        PixelFormat format;
        format.config = config;
        format.red = value(EGL_RED_SIZE);
        format.green = value(EGL_GREEN_SIZE);
        format.blue = value(EGL_BLUE_SIZE);
        format.alpha = value(EGL_ALPHA_SIZE);
        format.depth = value(EGL_DEPTH_SIZE);
        format.stencil = value(EGL_STENCIL_SIZE);
        format.maxWidth = value(EGL_MAX_PBUFFER_WIDTH);
        format.maxHeight = value(EGL_MAX_PBUFFER_HEIGHT);
        format.maxPixels = value(EGL_MAX_PBUFFER_PIXELS);
        m_formats.push_back(format);
    }
    // Stable, so formats that compare equal keep EGL's order. Indices handed to callers are
    // positions in this list, so it must not change afterwards.
    std::stable_sort(m_formats.begin(), m_formats.end(), FormatOrder);
}

const PixelFormat* EglDisplay::Format(int index) const
{
    // With 3 formats, indices 1 to 3 map to elements 0 to 2, while 0 and 4 give null.
    if (index < 1 || index > static_cast<int>(m_formats.size()))
        return nullptr;
    return &m_formats[static_cast<size_t>(index - 1)];
}

EGLContext EglDisplay::CreateContext() const
{
    static const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    if (!Ready())
        return EGL_NO_CONTEXT;
    return eglCreateContext(m_display, EGL_NO_CONFIG_KHR, m_root, attributes);
}

void EglDisplay::BindApiForThisThread()
{
    // One flag per thread, matching EGL's per-thread state, so later calls on the same thread cost
    // only a test.
    thread_local bool bound = false;
    if (bound)
        return;
    eglBindAPI(EGL_OPENGL_API);
    bound = true;
}

}  // namespace Platform::Detail
