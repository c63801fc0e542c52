/*
 * Gives command and menu tests a native window of the library's own class with a workflow behind
 * it, and a fake application that a test can create when it needs one. Both answer from public
 * sets and fields that the test fills in, and write what reaches them to string logs, so a test
 * can tell which of the two a command went to. The window must exist before the workflow is
 * attached, which SetUp takes care of.
 */
#pragma once

#include "TestWorkflow.h"
#include "WindowFixture.h"

#include "App/IWindow.h"
#include "Platform/CommCtrl.h"
#include "Tools/MutexLock.h"
#include "UI/Menu.h"
#include "UI/BridgeToWin32/MenuImp.h"

#include <map>
#include <set>
#include <string>
#include <vector>

TESSARIN_COMMAND(RoutingTest, Alpha, "Alpha", "Alpha help")
TESSARIN_COMMAND(RoutingTest, Beta, "Beta", "Beta help")
TESSARIN_COMMAND(RoutingTest, Gamma, "Gamma", "Gamma help")
TESSARIN_COMMAND(RoutingTest, Delta, "Delta", "Delta help")
TESSARIN_COMMAND(RoutingTest, Epsilon, "Epsilon", "Epsilon help")
TESSARIN_SELECTION_SET(RoutingTest, Mode)

namespace UITest {

using Tessarin::Type::CommandID;
using Tessarin::Type::SelectionSet;
using Tessarin::UI::Menu;
using Tessarin::Workflow::MenuInformation;
using Tessarin::Workflow::SelectionRequest;

// A workflow whose commands are enabled unless listed as disabled, whose selections count as checked when
// listed, and whose menu information is its own texts (the command's name with a prefix).
class RoutingWorkflow : public LumivaneTest::TestWorkflow {
public:
    // The name is also the prefix of the menu texts, so a label such as "window label Alpha" shows
    // which workflow supplied it.
    explicit RoutingWorkflow(std::string name = "window", std::vector<std::string>* log = nullptr)
        : TestWorkflow(name, log), m_prefix(name)
    {
        CreateSelectionSet(SelectionSet_RoutingTest::Mode(), true, -1, true, true);
    }
    int Selected() { return GetSelection(SelectionSet_RoutingTest::Mode()); }

    std::set<std::string> disabled;
    std::set<int> checkedItems;
    int selectionAnswer = 1;

    // Answers 2 for a listed command and 1 for the others, so commands are enabled unless a test
    // says otherwise.
    int GetCommandStateHook(const CommandID& id) override { return disabled.count(id.GetName()) ? 2 : 1; }
    int GetSelectionStateHook(const SelectionSet&, int item, bool* flag) override
    {
        // The flag is only ever set, never cleared, so the caller has to start it at false; null
        // is accepted.
        if (flag != nullptr && checkedItems.count(item))
            *flag = true;
        return selectionAnswer;
    }
    bool GetCommandMenuInformation(const CommandID& id, MenuInformation& information) override
    {
        information.label = m_prefix + " label " + id.GetName();
        information.helpText = m_prefix + " help " + id.GetName();
        information.thirdText = m_prefix + " button " + id.GetName();
        return true;
    }
    bool GetSelectionMenuInformation(const SelectionSet&, int item, MenuInformation& information) override
    {
        information.label = m_prefix + " choice " + std::to_string(item);
        information.helpText = m_prefix + " choice help " + std::to_string(item);
        information.thirdText = m_prefix + " choice button " + std::to_string(item);
        return true;
    }

private:
    std::string m_prefix;
};

// The running application with windows while it lives: it enables what it is told and writes down what it gets.
class RoutingApplication : public Tessarin::App::IWindow {
public:
    // Registers itself for its lifetime. The destructor sets null and not an earlier application,
    // so only one should live at a time.
    RoutingApplication() { Tessarin::App::IApp::SetApplication(this); }
    ~RoutingApplication() override { Tessarin::App::IApp::SetApplication(nullptr); }

    Tessarin::Workflow::IWorkflow* GetActiveWorkflow() override { return active; }
    void SubmitCommand(const CommandID& command) override { log.push_back("app " + command.GetName()); }
    // The reverse of the workflow's rule: nothing is enabled until it is listed.
    bool IsCommandEnabled(const CommandID& command) override { return enabled.count(command.GetName()) != 0; }
    void ApplySelectionRequests(const std::vector<SelectionRequest>& requests) override
    {
        // Only the first request is logged, and the list must not be empty.
        log.push_back("app select " + std::to_string(requests.front().GetItem()));
    }
    bool IsSelectionListEnabled(const std::vector<SelectionRequest>& requests, bool* checked) override
    {
        // Unlike the workflow's hook, this writes false as well as true.
        if (checked != nullptr)
            *checked = checkedItems.count(requests.front().GetItem()) != 0;
        return enabledItems.count(requests.front().GetItem()) != 0;
    }

    Tessarin::Workflow::IWorkflow* active = nullptr;
    std::set<std::string> enabled;
    std::set<int> enabledItems;
    std::set<int> checkedItems;
    std::vector<std::string> log;
};

// A top-level window of the library's own class, with a workflow that logs what reaches it.
class CommandTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // CreateWindowExA finds the class by name, so it has to be registered first.
        ASSERT_TRUE(WindowImp::RegisterWindowClass());
        // The create parameter travels as a void pointer, so the cast settles that it is a BaseImp
        // pointer. The assertions below check that the window object has taken on the new handle.
        HWND handle = CreateWindowExA(0, WindowImp::kClassName, "Commands", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                      400, 300, nullptr, nullptr, nullptr, static_cast<BaseImp*>(window.Imp()));
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(window.GetHandle(), handle);
        Imp().SetWorkflow(&workflow);
    }
    void TearDown() override
    {
        // A test may have destroyed the window itself, which leaves no handle to destroy.
        if (window.GetHandle() != nullptr)
            DestroyWindow(window.GetHandle());
        WindowTest::TearDown();
    }

    BaseImp& Imp() { return *window.Imp(); }
    Tessarin::Tools::ProtectWithMutex<BaseImp::CommandCenter>& Center() { return Imp().GetCommandCenter(); }
    // A zero high word and a zero last argument are how Win32 marks a menu choice. SendMessageA
    // returns only after it is handled, so the logs can be read at once.
    void Choose(int number) { SendMessageA(window.GetHandle(), WM_COMMAND, MAKEWPARAM(number, 0), 0); }
    std::vector<int> MenuNumbers() const
    {
        std::vector<int> numbers;
        for (const auto& entry : const_cast<CommandTest*>(this)->Center().menuCommands)
            numbers.push_back(entry.first);
        return numbers;
    }

    // The order of these members matters: the workflow takes the log's address when it is built,
    // and the window, declared last, is destroyed first, while its workflow and the log still
    // exist.
    std::vector<std::string> log;
    RoutingWorkflow workflow{"window", &log};
    RecordingWindow window;
};

}  // namespace UITest
