#pragma once

#include "WindowFixture.h"

#include "Platform/CommCtrl.h"
#include "Platform/Controls.h"
#include "UI/BridgeToWin32/ButtonImp.h"
#include "UI/BridgeToWin32/ControlImp.h"
#include "UI/IButton.h"
#include "UI/IListBox.h"
#include "UI/BridgeToWin32/ListBoxImp.h"
#include "UI/PlatformFactory.h"
#include "Workflow/DataContext.h"
#include "Workflow/IWorkflow.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

TESSARIN_DATUM(ControlScreen, Text)
TESSARIN_DATUM(ControlScreen, Other)
TESSARIN_SELECTION_SET(ControlScreen, Many)
TESSARIN_SELECTION_SET(ControlScreen, One)
TESSARIN_SELECTION_SET(ControlScreen, Refresh)
TESSARIN_COMMAND(ControlScreen, Press, "Press", "Presses")

namespace UITest {

using Tessarin::Type::BaseID;
using Tessarin::Type::CommandID;
using Tessarin::Type::SelectionSet;
using Tessarin::UI::IControl;
using Tessarin::Workflow::SelectionContextState;

// The items selected in a set of a screen, one by one.
inline std::vector<int> SelectedItems(SelectionContextState& screen, const SelectionSet& set)
{
    Tessarin::Type::Selection selection;
    screen.GetSelection(set, selection).IsTrue();
    std::vector<int> out;
    for (const auto& range : selection.GetRanges())
        for (int item = range.minimum; item <= range.maximum; ++item)
            out.push_back(item);
    return out;
}

// A screen for controls: its own data context, the texts of its data items, the items of its sets, and a log of
// what reached it. Sources are read on listener threads, so everything is under one lock.
class ControlScreen : public Tessarin::Workflow::IWorkflow {
public:
    using Items = std::vector<std::pair<int, std::string>>;
    using IWorkflow::Get;
    using IWorkflow::GetSelectionItems;
    using IWorkflow::Set;

    ControlScreen()
    {
        data.CreateConnectionPoint(Datum_ControlScreen::Text()).IsTrue();
        data.CreateConnectionPoint(Datum_ControlScreen::Other()).IsTrue();
        CreateSelectionSet(SelectionSet_ControlScreen::Many(), false, -1, false, false).IsTrue();
        CreateSelectionSet(SelectionSet_ControlScreen::One(), true, -1, false, false).IsTrue();
        CreateSelectionSet(SelectionSet_ControlScreen::Refresh(), true, -1, false, false).IsTrue();
    }

    bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }
    Tessarin::Workflow::DataContext* GetDataContext() override { return &data; }
    // Everything is allowed unless a test says otherwise.
    int GetCommandStateHook(const CommandID&) override { return commandVote.load(); }
    int GetSelectionStateHook(const SelectionSet&, int, bool*) override { return selectionVote.load(); }
    void OnCommand(const CommandID& id) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        commands.push_back(id.GetName());
    }

    bool Get(SelectionContextState&, const BaseID& id, std::string& value) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = values.find(id.GetName());
        if (found == values.end())
            return false;
        value = found->second;
        return true;
    }
    bool Set(SelectionContextState&, const BaseID& id, const std::string& value) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        values[id.GetName()] = value;
        written.push_back(value);
        return true;
    }
    bool GetSelectionItems(SelectionContextState&, const SelectionSet&, Items& out) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (itemsFail)
            return false;
        out = items;
        return true;
    }

    void SetText(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        values[Datum_ControlScreen::Text().GetName()] = text;
    }
    void SetItems(const Items& list, bool fail = false)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        items = list;
        itemsFail = fail;
    }
    std::vector<std::string> Written()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return written;
    }
    std::vector<std::string> Commands()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return commands;
    }
    // The items selected in a set.
    std::vector<int> Selected(const SelectionSet& set) { return SelectedItems(*this, set); }

    Tessarin::Workflow::DataContext data;
    std::atomic<int> commandVote{1};
    std::atomic<int> selectionVote{1};

private:
    std::mutex m_mutex;
    std::map<std::string, std::string> values;
    Items items;
    bool itemsFail = false;
    std::vector<std::string> written;
    std::vector<std::string> commands;
};

// Portable controls of the three implementations, made as the concrete controls make theirs.
class PlainControl : public Tessarin::UI::IControl {
public:
    PlainControl() { SetBridge(Tessarin::UI::CreateControlImp(this), true); }
};

class PushButton : public Tessarin::UI::IButton {
public:
    PushButton() { SetBridge(Tessarin::UI::CreateButtonImp(this), true); }
};

class RowList : public Tessarin::UI::IListBox {
public:
    RowList() { SetBridge(Tessarin::UI::CreateListBoxImp(this), true); }
};

// A create record for a child of the given parent implementation.
inline IControl::CreateRecord MakeRecord(IWindow* parent, int x, int y, int width, int height, int32_t id)
{
    IControl::CreateRecord record;
    record.parent = parent;
    record.controlID = id;
    record.position = IWindow::Point(x, y);
    record.size = IWindow::Point(width, height);
    return record;
}

// Binds, creates and shows a control, and lets it pull what the binding names.
inline bool MakeBoundControl(IControl& control, Tessarin::Workflow::IWorkflow& workflow, uint32_t type,
                             const IControl::CreateRecord& record, const IControl::ControlFlow& flow)
{
    control.SetControlFlow(flow);
    if (!control.CreateControl(&workflow, type, record))
        return false;
    control.Show(true);
    Platform::Testing::RunUntilIdle();
    return true;
}

// A shown plain window inside the host, as the parent of the controls under test; WM_COMMAND, WM_NOTIFY and the
// scroll messages of its children reach them through the library's window procedure.
class ControlTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(MakeChild(m_parent, 0, 0, 390, 290));
        m_parent.Show(true);
        Platform::Testing::RunUntilIdle();
    }
    void TearDown() override
    {
        m_parent.Destroy();
        WindowTest::TearDown();
    }

    IControl::CreateRecord Record(int x, int y, int width, int height, int32_t id = -1)
    {
        return MakeRecord(dynamic_cast<IWindow*>(m_parent.GetBridge()), x, y, width, height, id);
    }

    // A binding to the screen: its data item, its sets, its command and both sources.
    IControl::ControlFlow Bind(const SelectionSet& state = SelectionSet_ControlScreen::Many())
    {
        IControl::ControlFlow flow(&screen, &screen.data);
        flow.SetData(&screen, Datum_ControlScreen::Text(), SelectionSet_ControlScreen::Refresh());
        flow.SetSelection(&screen, state, SelectionSet_ControlScreen::Refresh(), Datum_ControlScreen::Text());
        return flow;
    }

    // Creates, binds and shows a control, then waits for what the binding pulls.
    bool Make(IControl& control, uint32_t type, const IControl::CreateRecord& record,
              const IControl::ControlFlow& flow)
    {
        return MakeBoundControl(control, screen, type, record, flow);
    }

    bool WaitFor(const std::function<bool()>& condition)
    {
        return LumivaneTest::PumpMessagesUntil(condition, std::chrono::seconds(5));
    }

    static LRESULT Ask(IControl& control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageA(control.GetHandle(), message, wParam, lParam);
    }
    static std::string TextOf(IControl& control)
    {
        char buffer[256] = {};
        GetWindowTextA(control.GetHandle(), buffer, sizeof(buffer));
        return buffer;
    }
    // The selected rows of a list box.
    static std::vector<int> SelectedRows(IControl& control)
    {
        std::vector<int> rows;
        const auto count = static_cast<int>(Ask(control, LB_GETCOUNT));
        for (int row = 0; row < count; ++row)
            if (Ask(control, LB_GETSEL, static_cast<WPARAM>(row)) > 0)
                rows.push_back(row);
        return rows;
    }
    // The client-area centre of a control in screen coordinates.
    static POINT CentreOf(IControl& control)
    {
        RECT rect{};
        GetWindowRect(control.GetHandle(), &rect);
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    ControlScreen screen;
    Tessarin::UI::Window m_parent;
};

}  // namespace UITest
