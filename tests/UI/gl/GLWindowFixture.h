#pragma once

#include <GL/glew.h>

#include "../WindowFixture.h"
#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/GLContext.h"
#include "Tools/ThreadEvent.h"
#include "GLUI/IGL/GLCallbackThreads.h"
#include "GLUI/BridgeToWin32/GLWindowImp.h"
#include "GLUI/IGL/IGL2D.h"
#include "GLUI/IGL/IGL3D.h"

#include <atomic>
#include <functional>
#include <memory>

namespace UIGLTest {

using Tessarin::Tools::Box2D;
using Tessarin::Tools::Box3D;
using Tessarin::UI::BaseGLContextImp;
using Tessarin::UI::IGLWindow;
using Tessarin::UI::IWindow;

// A context on a hidden window of its own, as the callback threads' works use them. Killing the window leaves a
// context that can no longer be begun.
class HiddenContext {
public:
    HiddenContext()
    {
        static const bool registered = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = DefWindowProcA;
            windowClass.lpszClassName = "UIGLTestHidden";
            return RegisterClassA(&windowClass) != 0;
        }();
        (void)registered;
        m_window = CreateWindowExA(0, "UIGLTestHidden", "", WS_POPUP, 0, 0, 4, 4, nullptr, nullptr, nullptr, nullptr);
        HDC dc = GetDC(m_window);
        Tessarin::UI::PixelFormatSettings settings;
        Tessarin::Tools::Vector2D<int> size(0, 0);
        Imp()->SetupOpenGL(nullptr, dc, m_window, settings, size);
        ReleaseDC(m_window, dc);
    }
    ~HiddenContext()
    {
        Imp()->DeleteOpenGL();
        KillWindow();
    }
    HiddenContext(const HiddenContext&) = delete;
    HiddenContext& operator=(const HiddenContext&) = delete;

    BaseGLContextImp* Imp() const { return m_context.GetImp(); }
    void KillWindow()
    {
        if (m_window != nullptr)
            DestroyWindow(m_window);
        m_window = nullptr;
    }

private:
    Tessarin::UI::GLContext m_context;
    HWND m_window = nullptr;
};

// Blocks a callback thread in a work of its own until released, so that what is sent meanwhile waits.
class ThreadGate {
public:
    static void Hold(void* record, int32_t, bool notRun)
    {
        auto* gate = static_cast<ThreadGate*>(record);
        gate->entered.Set();
        if (!notRun)
            gate->open.Wait();
    }
    Tessarin::Tools::ThreadEvent entered{false};
    Tessarin::Tools::ThreadEvent open{false};
};

// Returns once every work sent to the thread before has been run.
inline void DrainRenderingThread()
{
    Tessarin::Tools::ThreadEvent done(false);
    Tessarin::UI::RunOnSharedRenderingThread(
        nullptr, nullptr, nullptr, &done, 99, [](void* event, int32_t, bool) {
            static_cast<Tessarin::Tools::ThreadEvent*>(event)->Set();
        }, false, false);
    done.Wait();
}

inline void DrainHandlerThread()
{
    Tessarin::Tools::ThreadEvent done(false);
    Tessarin::UI::RunOnSharedHandlerThread(
        nullptr, &done, 99, [](void* event, int32_t, bool) { static_cast<Tessarin::Tools::ThreadEvent*>(event)->Set(); },
        false, false);
    done.Wait();
}

// Counts the frames and overlays drawn and clears to its colour; the scene can be replaced.
template <typename Base>
class CountingWindow : public Base {
public:
    std::atomic<int> frames{0};
    std::atomic<int> overlays{0};
    std::atomic<int> afterContext{0};
    float clear[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    std::function<void()> scene;
    bool mayClose = true;

    ~CountingWindow() override { this->Destroy(); }

    void OnRender() override
    {
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (scene)
            scene();
        ++frames;
    }
    void OnRenderOverlay() override { ++overlays; }
    void OnAfterGLContextEnd() override { ++afterContext; }
    bool OnClose() override { return mayClose; }

    Tessarin::UI::BaseGLImp* Imp() { return dynamic_cast<Tessarin::UI::BaseGLImp*>(this->GetBridge()); }
    BaseGLContextImp* Context() { return Imp()->GetContextImp(); }
};

using Counting2D = CountingWindow<Tessarin::UI::GL2D>;
using Counting3D = CountingWindow<Tessarin::UI::GL3D>;

// The host window of the platform's own making from WindowTest, with GL windows as its children.
class GLWindowTest : public UITest::WindowTest {
protected:
    // Made, placed, shown and drawn once.
    template <typename Window>
    bool MakeGLChild(Window& window, int x, int y, int width, int height)
    {
        if (!window.CreateWindowImp(nullptr, IWindow::FromHandle(m_host), 0))
            return false;
        window.SetPosition(Box2D<int>(x, y, width, height));
        window.Show(true);
        return WaitForFrames(window, 1);
    }

    template <typename Window>
    bool WaitForFrames(Window& window, int count)
    {
        return LumivaneTest::PumpMessagesUntil([&] { return window.frames.load() >= count; });
    }

    // Paints waiting, then every frame asked for, are done.
    void Settle()
    {
        Platform::Testing::RunUntilIdle();
        DrainRenderingThread();
        DrainHandlerThread();
    }
};

}  // namespace UIGLTest
