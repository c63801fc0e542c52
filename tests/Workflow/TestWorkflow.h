/*
 * Provides a scriptable workflow for tests: public fields fix its answers, and the hooks that do
 * something append a line to a log. Workflows given the same log vector write into it in the order
 * they are called, so one comparison checks the order across a whole tree. The two state votes and
 * the data context are answered without a log line, so a log does not depend on how often they are
 * asked for.
 */
#pragma once

#include "Workflow/IWorkflow.h"

#include <functional>
#include <string>
#include <vector>

namespace LumivaneTest {

// A workflow that votes as it is told and writes every hook it gets, with its name, into a log shared by a tree.
class TestWorkflow : public Tessarin::Workflow::IWorkflow {
public:
    using CommandID = Tessarin::Type::CommandID;
    using SelectionSet = Tessarin::Type::SelectionSet;

    // The log is borrowed and must outlive the workflow; null turns logging off.
    explicit TestWorkflow(std::string name = "workflow", std::vector<std::string>* log = nullptr)
        : m_name(std::move(name)), m_log(log)
    {
    }

    bool BuildLayout(Tessarin::UI::IWindow*) override
    {
        Note("build");
        return built;
    }
    int OnKeyboardShortcut(int modifiers, int keyCode) override
    {
        Note("shortcut " + std::to_string(modifiers) + " " + std::to_string(keyCode));
        // Zero is an answer too and is returned as it stands.
        return shortcutAnswer >= 0 ? shortcutAnswer : IWorkflow::OnKeyboardShortcut(modifiers, keyCode);
    }
    int OnFontSizeCommand(int kind) override
    {
        Note("key " + std::to_string(kind));
        return keyAnswer >= 0 ? keyAnswer : IWorkflow::OnFontSizeCommand(kind);
    }
    Tessarin::Workflow::DataContext* GetDataContext() override { return data; }
    int GetCommandStateHook(const CommandID&) override { return commandVote; }
    void OnBeforeCommand(const CommandID& id) override { Note("before " + id.GetName()); }
    void OnCommand(const CommandID& id) override
    {
        Note("on " + id.GetName());
        // Runs after the log line, so whatever the callback sets off is logged behind its "on"
        // entry. The test for an empty function matters, since calling one throws.
        if (onCommand)
            onCommand(id);
    }
    void OnAfterCommand(const CommandID& id) override { Note("after " + id.GetName()); }
    int GetSelectionStateHook(const SelectionSet&, int, bool*) override { return selectionVote; }
    void ApplySelection(const SelectionSet& set, int item) override
    {
        // Written before the base class acts, so entries that its work causes come later.
        Note("apply " + std::to_string(item));
        IWorkflow::ApplySelection(set, item);
    }
    bool CanClose() override
    {
        Note("close");
        return canClose;
    }
    bool OnValidate(const SelectionSet&, const Tessarin::Type::Selection&, const std::set<int>&) override
    {
        Note("validate");
        return approve;
    }

    bool built = true;
    bool canClose = true;
    bool approve = true;
    int commandVote = 0;
    int selectionVote = 0;
    // A negative answer leaves the key to the base class.
    int shortcutAnswer = -1;
    int keyAnswer = -1;
    Tessarin::Workflow::DataContext* data = nullptr;
    std::function<void(const CommandID&)> onCommand;

private:
    void Note(const std::string& what)
    {
        // A workflow named "root" that gets font size command 3 logs "root key 3".
        if (m_log != nullptr)
            m_log->push_back(m_name + " " + what);
    }

    std::string m_name;
    std::vector<std::string>* m_log;
};

}  // namespace LumivaneTest
