/*
 * Supplies a windowed application in two halves, the application and the implementation it creates
 * and bridges to, which write their life-cycle calls to one shared log. The order of the lines is
 * therefore the order in which the library called the two sides. Public flags, queued answers and
 * hooks let a test choose the outcome of a step without another subclass. A workflow that keeps
 * command names and a function that empties the message queue serve the tests around it.
 */
#pragma once

#include "App/IWindow.h"
#include "Platform/User.h"
#include "Tools/ThreadIdentity.h"
#include "Workflow/IWorkflow.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace LumivaneTest {

// A platform implementation of an application with windows, as the application kinds build theirs: it makes
// the constructing thread the main thread and runs the library's main loop.
class TestWindowImp : public Tessarin::App::IWindow {
public:
    explicit TestWindowImp(Tessarin::App::IWindow* owner, std::vector<std::string>& log) : IWindow(owner), m_log(log)
    {
        SetMainThread(Tessarin::Tools::GetCurrentThreadID());
    }

    bool OnInitialize() override
    {
        m_log.push_back("implementation OnInitialize");
        return initializes;
    }
    int OnRun() override
    {
        // Logged before the loop starts, so the line stands ahead of the CanExit calls that the
        // loop makes.
        m_log.push_back("implementation OnRun");
        return IWindow::OnRun();
    }
    void OnExit(int& exitCode) override
    {
        // The code is logged as it arrives, before the hook can change it; a change shows in the
        // line of whichever side is called next.
        m_log.push_back("implementation OnExit " + std::to_string(exitCode));
        if (onExit)
            onExit(exitCode);
    }
    // Answers from the list, then yes.
    bool CanExit() override
    {
        m_log.push_back("implementation CanExit");
        // The hook runs before the answers are looked at, so it can still alter them for this very
        // call. With one false queued, the first call refuses and the second, finding the list
        // empty, agrees.
        if (onCanExit)
            onCanExit();
        if (canExitAnswers.empty())
            return true;
        bool answer = canExitAnswers.front();
        canExitAnswers.pop_front();
        return answer;
    }
    Tessarin::Workflow::IWorkflow* GetActiveWorkflow() override { return activeWorkflow; }
    void SetActiveWorkflow(Tessarin::Workflow::IWorkflow* workflow) override { activeWorkflow = workflow; }

    bool initializes = true;
    std::deque<bool> canExitAnswers;
    std::function<void()> onCanExit;
    std::function<void(int&)> onExit;
    // Not owned: the test keeps the workflow alive for as long as it is set here.
    Tessarin::Workflow::IWorkflow* activeWorkflow = nullptr;

private:
    std::vector<std::string>& m_log;
};

class TestApplication : public Tessarin::App::IWindow {
public:
    // The implementation takes a reference to log, so log has to stay declared above
    // m_implementation: members are initialised in the order of their declaration.
    TestApplication() : m_implementation(new TestWindowImp(this, log)) { SetBridge(m_implementation, true); }

    bool OnInitialize() override
    {
        log.push_back("application OnInitialize");
        if (onInitialize)
            onInitialize();
        return initializes;
    }
    int OnRun() override
    {
        // With the implementation bridged, its OnRun is the one that runs; this line in a log
        // would show that the call went to the wrong side.
        log.push_back("application OnRun");
        return 0;
    }
    void OnExit(int& exitCode) override
    {
        log.push_back("application OnExit " + std::to_string(exitCode));
        if (onExit)
            onExit(exitCode);
    }
    std::string GetApplicationName() override { return "Test Application"; }

    TestWindowImp& Implementation() { return *m_implementation; }

    std::vector<std::string> log;
    bool initializes = true;
    std::function<void()> onInitialize;
    std::function<void(int&)> onExit;

private:
    TestWindowImp* m_implementation;
};

// A workflow that records the commands it receives.
class CommandLogWorkflow : public Tessarin::Workflow::IWorkflow {
public:
    bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }
    void OnCommand(const Tessarin::Type::CommandID& id) override { commands.push_back(id.GetName()); }
    std::vector<std::string> commands;
};

// Takes whatever the calling thread's queue still holds, the quit message included.
inline void DrainQueue()
{
    MSG message;
    // A null window covers the thread's own messages and those of all its windows. PeekMessage
    // also returns nonzero for WM_QUIT, so the loop goes on past it until nothing is left. The
    // messages are dropped without being dispatched.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace LumivaneTest
