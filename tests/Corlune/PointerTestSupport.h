#pragma once

// A workflow and a GL window without implementation for the tests of what the rendering companion does with the
// pointer: the window's picks are scripted and its context work runs at once.

#include "GLUI/IGL/IGLWindow.h"
#include "UI/IWindowBehavior.h"
#include "UI/PickResults.h"
#include "Workflow/IWorkflow.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

TESSARIN_SELECTION_SET(PointerTest, Marks)
TESSARIN_SELECTION_SET(PointerTest, Others)

namespace CorluneTest {

using namespace Tessarin;

// A workflow with two sets and the tool set that counts the commands it is given.
class PointerScreen : public Workflow::IWorkflow {
public:
    PointerScreen()
    {
        CreateSelectionSet(SelectionSet_PointerTest::Marks(), false, -1, false, false).IsTrue();
        CreateSelectionSet(SelectionSet_PointerTest::Others(), false, -1, false, false).IsTrue();
        UI::CreateWindowBehaviorSelectionSet(this);
    }
    bool BuildLayout(UI::IWindow*) override { return true; }
    void OnCommand(const Type::CommandID& id) override { commands.push_back(id.GetName()); }

    int Selected(const Type::SelectionSet& set) { return GetSelection(set); }
    int Hovered(const Type::SelectionSet& set) { return GetHoverSelection(set); }
    int Focused(const Type::SelectionSet& set) { return GetFocusSelection(set); }
    int Tool() { return GetSelection(SelectionSet_IWindowBehavior::WindowBehavior()); }

    std::vector<std::string> commands;
};

// A GL window without implementation whose picks are scripted and whose context work runs at once.
class PointerWindow : public UI::IGLWindow {
public:
    void PickScene(const Tools::Vector2D<int>&, UI::PickResults& results) override
    {
        results.Clear();
        ++picks;
        if (script)
            script(results);
    }
    void RunInContext(void* record, int32_t kind, UI::GLCallback callback, bool, bool) override
    {
        ++contextCalls;
        callback(record, kind, !contextWorks);
    }
    float GetMouseSpeed() override { return speed; }
    bool IsValid() override { return true; }

    std::function<void(UI::PickResults&)> script;
    std::atomic<int> picks{0};
    std::atomic<int> contextCalls{0};
    float speed = 0;
    bool contextWorks = true;
};

}  // namespace CorluneTest
