/*
 * Makes and destroys the GL contexts that tests draw in, on a hidden window or on a pbuffer. Both
 * factories let the library set up OpenGL on a device context that is released right afterwards.
 */
#include "GLTestContext.h"

#include "Platform/Gdi.h"

namespace GLTest {

namespace {

const char* TestWindowClass()
{
    // A static local is initialised once, even with several threads, so the class is registered a
    // single time however many windows are made.
    static const char* name = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "GLTestWindow";
        RegisterClassA(&windowClass);
        return "GLTestWindow";
    }();
    return name;
}

}  // namespace

std::unique_ptr<TestContext> TestContext::OnHiddenWindow(int width, int height)
{
    std::unique_ptr<TestContext> context(new TestContext);
    context->m_window = CreateWindowExA(0, TestWindowClass(), "", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                        nullptr, nullptr);
    HDC dc = GetDC(context->m_window);
    Tessarin::UI::PixelFormatSettings settings;
    context->Imp().SetupOpenGL(nullptr, dc, context->m_window, settings, context->size);
    ReleaseDC(context->m_window, dc);
    return context;
}

std::unique_ptr<TestContext> TestContext::OnPBuffer(int width, int height)
{
    std::unique_ptr<TestContext> context(new TestContext);
    Tessarin::UI::PixelFormatSettings settings;
    settings.kind = Tessarin::UI::PixelFormatSettings::PBuffer;
    // There is no window to take a size from, so the wanted one goes in here.
    context->size.Set(width, height);
    HDC screen = GetDC(nullptr);
    context->Imp().SetupOpenGL(nullptr, screen, nullptr, settings, context->size);
    ReleaseDC(nullptr, screen);
    return context;
}

TestContext::~TestContext()
{
    // The context goes before the window it draws on; a pbuffer context has no window.
    Imp().DeleteOpenGL();
    if (m_window != nullptr)
        DestroyWindow(m_window);
}

}  // namespace GLTest
