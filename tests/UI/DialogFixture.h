/*
 * Gives dialog tests an application to run under, a screen made of coloured child windows, and a
 * script that acts while a modal loop keeps the test from going on. Both applications register
 * themselves when constructed and clear the registration when destroyed, so their lifetimes must
 * not overlap. The functions at the end read a native window's state in forms that are easy to
 * compare.
 */
#pragma once

#include "FocusScreen.h"
#include "WindowFixture.h"

#include "App/IApp.h"
#include "App/IWindow.h"
#include "Pivra/Configuration2D.h"
#include "UI/Dialog.h"
#include "UI/BridgeToWin32/DialogImp.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace UITest {

using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;
using Tessarin::Type::CommandID;
using Tessarin::UI::Dialog;
using Tessarin::UI::DialogImp;

// The running application, by name only.
class NamedApplication : public Tessarin::App::IApp {
public:
    NamedApplication() { SetApplication(this); }
    ~NamedApplication() override { SetApplication(nullptr); }
    std::string GetApplicationName() override { return "Dialog Test Application"; }
};

// A screen of coloured controls at fixed places; each build makes its controls anew in the host.
class ColourScreen : public LumivaneTest::TestWorkflow {
public:
    struct Control {
        Box2D<float> place;
        COLORREF colour;
    };

    ColourScreen(std::vector<Control> controls, Vector2D<float> small, Vector2D<float> large)
        : TestWorkflow("screen"), m_controls(std::move(controls)), m_small(small), m_large(large)
    {
    }

    bool BuildLayout(Tessarin::UI::IWindow* host) override
    {
        ++builds;
        // Destroys the windows of the previous build before new ones are made, so pointers a test
        // took from `windows` do not survive a rebuild.
        windows.clear();
        Tessarin::Pivra::Configuration2D* configuration =
            FindConfiguration(AddConfiguration(Tessarin::Pivra::Attributes()));
        configuration->SetReferenceSizes(m_small, m_large);
        for (const Control& control : m_controls) {
            windows.push_back(std::make_unique<ColourWindow>());
            windows.back()->m_colourImp->colour = control.colour;
            // Place and size are provisional, since the region given below determines them. The
            // screen owns the window and the region gets a plain pointer, so `windows` must keep
            // it alive while the layout is in use.
            windows.back()->Create(nullptr, host, IWindow::Point(0, 0), IWindow::Point(1, 1));
            // The same box in all three entries keeps the control's place the same whichever entry
            // is used.
            const Box2D<float> boxes[3] = {control.place, control.place, control.place};
            configuration->FindRegion(configuration->AddRegion(1, 1, boxes, Tessarin::Pivra::Attributes()))
                ->SetWidget(0, 0, windows.back().get());
        }
        Finalize();
        SetActiveConfiguration(0);
        return true;
    }

    int builds = 0;
    std::vector<std::unique_ptr<ColourWindow>> windows;

private:
    std::vector<Control> m_controls;
    Vector2D<float> m_small;
    Vector2D<float> m_large;
};

// An application with windows whose main window the test names.
class MainWindowApplicationImp : public Tessarin::App::IWindow {
public:
    explicit MainWindowApplicationImp(Tessarin::App::IWindow* owner) : Tessarin::App::IWindow(owner) {}
    Tessarin::UI::IWindow* GetMainWindow() override { return main; }
    // Null until the test sets it, so the application at first reports no main window.
    Tessarin::UI::IWindow* main = nullptr;
};

class MainWindowApplication : public Tessarin::App::IWindow {
public:
    MainWindowApplication()
    {
        SetBridge(imp = new MainWindowApplicationImp(this), true);
        Tessarin::App::IApp::SetApplication(this);
    }
    ~MainWindowApplication() override { Tessarin::App::IApp::SetApplication(nullptr); }
    MainWindowApplicationImp* imp;
};

// Steps run one per tick of a thread timer while a modal loop runs; the last one ends the script.
class ModalScript {
public:
    explicit ModalScript(std::vector<std::function<void()>> steps) : m_steps(std::move(steps))
    {
        s_running = this;
        // A timer without a window gets its identifier from the system, which is kept for
        // KillTimer. Its ticks arrive when this thread dispatches messages, so the steps need a
        // running loop, such as that of a modal dialog.
        m_timer = SetTimer(nullptr, 0, 15, &ModalScript::Tick);
    }
    ~ModalScript()
    {
        KillTimer(nullptr, m_timer);
        s_running = nullptr;
    }
    // Becomes true when the last step starts, not when it returns.
    bool Finished() const { return m_next >= m_steps.size(); }

private:
    static void Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        ModalScript* script = s_running;
        if (script == nullptr || script->Finished())
            return;
        // The index moves on before the step is called. A step that opens a modal loop of its own
        // lets further ticks in, and these then run the next step instead of the same one again.
        script->m_steps[script->m_next++]();
    }

    // The timer callback has no parameter for an object, so the script is found through this
    // pointer. That allows one script at a time.
    static inline ModalScript* s_running = nullptr;
    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
    UINT_PTR m_timer = 0;
};

// The window style without the bits that showing and enabling change.
inline DWORD StyleOf(HWND window)
{
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & ~(WS_VISIBLE | WS_DISABLED);
}

inline std::string ClassOf(HWND window)
{
    // Cleared first, so a failed call gives an empty string. Names longer than 63 characters are
    // cut.
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

inline std::string TitleOf(HWND window)
{
    char text[128] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

inline RECT WindowRectOf(HWND window)
{
    // In screen coordinates, unlike the client rectangle below, which starts at 0, 0. Both stay
    // all zero if the call fails.
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

inline RECT ClientRectOf(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

}  // namespace UITest
