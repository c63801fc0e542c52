/*
 * Opens the context monitor and the script monitor as real windows and checks that their native
 * controls, their screens and the watched data agree. The path is much the same each time: change
 * the context, the script or a selection of the screen, then read the edit, combo box or list
 * boxes back by window messages. The controls catch up as messages are handled, so such reads
 * mostly sit inside PumpMessagesUntil(), which repeats them until they match. The monitors'
 * dialogs are found by their titles.
 */
#include "RecordingListener.h"
#include "MessagePump.h"

#include "Platform/Controls.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "Tools/Version.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/Dialog.h"
#include "Monitors/ContextMonitorInternal.h"
#include "Monitors/ContextMonitorWorkflow.h"
#include "Workflow/DataContext.h"
#include "Monitors/MonitorScreens.h"
#include "Workflow/OperationInformation.h"
#include "Zephrin/Script.h"
#include "Monitors/ScriptMonitorInternal.h"
#include "Monitors/ScriptMonitorWorkflow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarin;
using LumivaneTest::PumpMessagesUntil;
using LumivaneTest::RecordingListener;

TESSARIN_DATUM(Monitored, A)
TESSARIN_DATUM(Monitored, B)

namespace {

const char* const kContextTitle = "Tessarin::Workflow::Context : Quorvalen Tessarin Context Monitor";
// The part before the colon is the class name of the data context below, with its namespace, so
// renaming or moving MonitoredData changes the title to look for.
const char* const kScriptTitle = "(anonymous namespace)::MonitoredData : Quorvalen Tessarin Script Monitor";

// A data context of a class of its own, whose operations the history replays without effect.
class MonitoredData : public Workflow::DataContext {
public:
    // Accepting each operation lets Undo() succeed in the history test although the records belong
    // to no real data.
    Type::Result OnOperation(Workflow::SelectionContext*, int, const Workflow::OperationInformation&) override
    {
        return Type::True();
    }
};

// Records differ only in the command ID, which ends their line in the operations list: 30 shows as
// CommandID: 30.
Workflow::OperationInformation MonitorRecord(int commandID)
{
    Workflow::OperationInformation record;
    record.SetClassID(Type::BaseID("ClassID_Recorder", "", 0));
    record.SetFlags(Workflow::OperationInformation::kRecorderFlags);
    record.SetCommandID(commandID);
    return record;
}

// The workflow of the dialog titled so.
Workflow::IWorkflow* WorkflowOfDialog(const char* title)
{
    // Any other kind of window gives null here, and the callers' own dynamic_cast turns that into
    // a null they assert on.
    auto* window = dynamic_cast<UI::BaseImp*>(UI::IWindow::FromHandle(FindWindowA(nullptr, title)));
    return window != nullptr ? window->GetWorkflow() : nullptr;
}

std::string TextOf(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

// The count and text messages are parameters because list boxes and combo boxes use different ones
// with the same layout: row in wParam, buffer in lParam. Neither passes a buffer length, so a row
// has to fit 511 characters and its terminator.
std::vector<std::string> ListLines(HWND list, UINT count, UINT get)
{
    std::vector<std::string> lines;
    const int rows = static_cast<int>(SendMessageA(list, count, 0, 0));
    for (int row = 0; row < rows; ++row) {
        char text[512] = {};
        SendMessageA(list, get, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    return lines;
}

// The child of the class whose left edge lies further left or right, of two.
HWND ChildOfClass(HWND dialog, const char* className, bool leftmost)
{
    HWND first = FindWindowExA(dialog, nullptr, className, nullptr);
    HWND second = FindWindowExA(dialog, first, className, nullptr);
    // With one child of the class that child is returned whichever side was asked for, and with
    // none the result is null.
    if (second == nullptr)
        return first;
    RECT a{};
    RECT b{};
    GetWindowRect(first, &a);
    GetWindowRect(second, &b);
    // With left edges 10 and 200 the comparison is true: asking for the leftmost gives first,
    // asking for the other gives second.
    return (a.left < b.left) == leftmost ? first : second;
}

void Settle()
{
    Platform::Testing::RunUntilIdle();
    // The condition never holds, so messages are pumped for the whole 50 milliseconds.
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(50));
    Platform::Testing::RunUntilIdle();
}

class MonitorScreens : public ::testing::Test {
protected:
    void SetUp() override { Workflow::InstallMonitorScreens(); }
    void TearDown() override { Platform::Testing::RunUntilIdle(); }
};

}  // namespace

TEST_F(MonitorScreens, TheContextMonitorShowsThePickedEntryItsListenersAndItsArming)
{
    Workflow::Context context;
    context.CreateConnectionPoint(Datum_Monitored::A());
    context.CreateConnectionPoint(Datum_Monitored::B());
    RecordingListener listener;
    listener.SetContext(&context);
    ASSERT_TRUE(listener.ListenTo(Datum_Monitored::A(), 0, true, false).IsTrue());

    context.ShowMonitor(true);
    HWND dialog = FindWindowA(nullptr, kContextTitle);
    ASSERT_NE(dialog, nullptr);
    // The host workflow outlives the dialog: after the window is closed and shown again, the same
    // pointer is asked for the new screen.
    auto* host = dynamic_cast<Workflow::ContextMonitorWorkflow*>(WorkflowOfDialog(kContextTitle));
    ASSERT_NE(host, nullptr);
    auto* screen = dynamic_cast<ContextMonitorInternal*>(host->GetScreen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetContext(), &context);

    // The order of these two updates numbers the cells: A with 4 becomes 1, B with 0 becomes 2.
    context.UpdateListeners(Datum_Monitored::A(), 4);
    context.UpdateListeners(Datum_Monitored::B(), 0);
    Workflow::ActivityWindow& activity = screen->GetActivityWindow();
    ASSERT_TRUE(PumpMessagesUntil([&] { return activity.GetRenderingCompanion().CopyPickRegions().size() == 2; }))
        << "both pairs drawn as cells";

    // Without a debugger the box is refused, and so greyed.
    ASSERT_FALSE(Tools::IsDebuggerAttached());
    EXPECT_EQ(screen->GetSelectionStateHook(SelectionSet_ActivityWindow::DebugBreakOnNextChange(), 1, nullptr), 2);
    HWND box = FindWindowExA(dialog, nullptr, "BUTTON", "Break debugger on next change (debug only)");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(PumpMessagesUntil([&] { return !IsWindowEnabled(box); }));

    // Cell 1 is A's: picking it fills the edit and the combo box.
    screen->Select(SelectionSet_ActivityWindow::ConnectionPoint(), 1, true).IsTrue();
    HWND edit = FindWindowExA(dialog, nullptr, "EDIT", nullptr);
    HWND combo = FindWindowExA(dialog, nullptr, "COMBOBOX", nullptr);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(combo, nullptr);
    std::vector<std::string> lines;
    context.GetUpdateListenersText(Datum_Monitored::A(), 4, lines);
    // The expected lines come from the context itself. Requiring one line keeps an empty combo box
    // from matching an empty expectation.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(PumpMessagesUntil([&] { return TextOf(edit) == "Datum_Monitored::A [4]"; })) << TextOf(edit);
    EXPECT_TRUE(PumpMessagesUntil([&] { return ListLines(combo, CB_GETCOUNT, CB_GETLBTEXT) == lines; }));
    EXPECT_EQ(screen->GetSelection(SelectionSet_ActivityWindow::DebugBreakOnNextChange()), 0);

    // A click of the box carries its caller: it arms the picked pair, and only that.
    screen->Select(SelectionSet_ActivityWindow::DebugBreakOnNextChange(CallerID_ActivityWindow::CheckboxUI()), 1, true)
        .IsTrue();
    EXPECT_TRUE(context.DebugBreakOnNextChange(Datum_Monitored::A(), 4));
    EXPECT_FALSE(context.DebugBreakOnNextChange(Datum_Monitored::B(), 0));
    // A selection without the caller arms nothing.
    screen->Select(SelectionSet_ActivityWindow::ConnectionPoint(), 2, true).IsTrue();
    EXPECT_EQ(screen->GetSelection(SelectionSet_ActivityWindow::DebugBreakOnNextChange()), 0) << "B's own arming";
    EXPECT_TRUE(PumpMessagesUntil([&] { return TextOf(edit) == "Datum_Monitored::B [0]"; }));
    screen->Select(SelectionSet_ActivityWindow::DebugBreakOnNextChange(), 1, true).IsTrue();
    EXPECT_FALSE(context.DebugBreakOnNextChange(Datum_Monitored::B(), 0));
    // Arming belongs to the pair, not to the box: B read 0, and going back to A reads the 1 set
    // earlier.
    screen->Select(SelectionSet_ActivityWindow::ConnectionPoint(), 1, true).IsTrue();
    EXPECT_EQ(screen->GetSelection(SelectionSet_ActivityWindow::DebugBreakOnNextChange()), 1) << "A's arming again";

    // Close closes; shown again, a new screen has nothing picked while the pair stays armed.
    screen->SubmitCommand(Command_ContextMonitorInternal::Close());
    EXPECT_TRUE(PumpMessagesUntil([&] { return !IsWindow(dialog); }));
    EXPECT_FALSE(context.IsMonitorShown());
    context.ShowMonitor(true);
    ASSERT_TRUE(context.IsMonitorShown());
    auto* again = dynamic_cast<ContextMonitorInternal*>(host->GetScreen());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSelection(SelectionSet_ActivityWindow::ConnectionPoint()), -1);
    std::string text = "stale";
    EXPECT_FALSE(again->GetActivityWindow().Get(*again, Datum_ActivityWindow::ConnectionPoint(), text));
    // Asked of the context, since the arming is kept there and not in the screen that was closed.
    EXPECT_TRUE(context.DebugBreakOnNextChange(Datum_Monitored::A(), 4));
    context.ShowMonitor(false);
}

TEST_F(MonitorScreens, TheScriptMonitorFollowsTheHistory)
{
    MonitoredData data;
    Zephrin::Script& script = *data.GetScript();
    // Each pass records two operations at two depths: command n inside Step, and 10 times n inside
    // Nested within it. The third pass gives 3 and 30, the lines expected below. Every
    // BeginAction() needs its EndAction(), hence three at the end.
    for (int command : {1, 2, 3}) {
        script.BeginAction("Action " + std::to_string(command));
        script.BeginAction("Step");
        script.AddOperation(MonitorRecord(command));
        script.BeginAction("Nested");
        script.AddOperation(MonitorRecord(10 * command));
        script.EndAction();
        script.EndAction();
        script.EndAction();
    }
    // Undone before the monitor opens, so Action 3 is starred from the first look.
    ASSERT_TRUE(script.Undo(nullptr, &data).IsTrue());

    data.ShowScriptMonitor(true);
    HWND dialog = FindWindowA(nullptr, kScriptTitle);
    ASSERT_NE(dialog, nullptr);
    auto* host = dynamic_cast<Zephrin::ScriptMonitorWorkflow*>(WorkflowOfDialog(kScriptTitle));
    ASSERT_NE(host, nullptr);
    auto* screen = dynamic_cast<ScriptMonitorInternal*>(host->GetScreen());
    ASSERT_NE(screen, nullptr);
    HWND actions = ChildOfClass(dialog, "LISTBOX", true);
    HWND operations = ChildOfClass(dialog, "LISTBOX", false);
    // ChildOfClass() answers the same window twice when there is a single list box, so this shows
    // that there are two.
    ASSERT_NE(actions, operations);

    const std::vector<std::string> three = {"Action 1", "Action 2", "*Action 3"};
    EXPECT_TRUE(PumpMessagesUntil([&] { return ListLines(actions, LB_GETCOUNT, LB_GETTEXT) == three; }));
    EXPECT_EQ(ListLines(operations, LB_GETCOUNT, LB_GETTEXT), std::vector<std::string>{"(none)"});

    // Choosing the starred row shows what the next redo replays, its first line selected, nested steps indented.
    screen->Select(SelectionSet_InternalSource::Actions(), 2, true).IsTrue();
    EXPECT_EQ(screen->GetSelection(SelectionSet_InternalSource::Operations()), 0);
    const std::vector<std::string> third = {"Step: ClassID_Recorder [0x100] CommandID: 3",
                                            "\tNested: ClassID_Recorder [0x100] CommandID: 30"};
    EXPECT_TRUE(PumpMessagesUntil([&] { return ListLines(operations, LB_GETCOUNT, LB_GETTEXT) == third; }));
    EXPECT_TRUE(PumpMessagesUntil([&] { return SendMessageA(operations, LB_GETCURSEL, 0, 0) == 0; }));

    // An undo moves the second action to the starred rows without the window being opened again.
    ASSERT_TRUE(script.Undo(nullptr, &data).IsTrue());
    const std::vector<std::string> undone = {"Action 1", "*Action 2", "*Action 3"};
    EXPECT_TRUE(PumpMessagesUntil([&] { return ListLines(actions, LB_GETCOUNT, LB_GETTEXT) == undone; }));
    EXPECT_EQ(FindWindowA(nullptr, kScriptTitle), dialog);

    screen->SubmitCommand(Command_ScriptMonitorInternal::Close());
    EXPECT_TRUE(PumpMessagesUntil([&] { return !IsWindow(dialog); }));
    EXPECT_FALSE(data.IsScriptMonitorShown());
}

TEST_F(MonitorScreens, WithoutADataContextTheScriptMonitorShowsNoHistory)
{
    Zephrin::ScriptMonitorWorkflow host;
    // Declared after the host, the dialog is destroyed before it, so the workflow it shows is
    // still there when the window goes.
    UI::Dialog dialog;
    ASSERT_TRUE(dialog.ShowModeless(&host, "No history", nullptr, UI::IWindow::Point(300, 400),
                                    UI::IWindow::Point(10, 10)));
    auto* screen = dynamic_cast<ScriptMonitorInternal*>(host.GetScreen());
    ASSERT_NE(screen, nullptr);
    HWND actions = ChildOfClass(dialog.GetHandle(), "LISTBOX", true);
    HWND operations = ChildOfClass(dialog.GetHandle(), "LISTBOX", false);
    EXPECT_TRUE(PumpMessagesUntil([&] {
        return ListLines(actions, LB_GETCOUNT, LB_GETTEXT) == std::vector<std::string>{"none - invalid script"};
    }));
    EXPECT_EQ(ListLines(operations, LB_GETCOUNT, LB_GETTEXT), std::vector<std::string>{"(none)"});
    // Both lists show a line of text, but it is a placeholder: state 2 refuses choosing row 0 in
    // either.
    EXPECT_EQ(screen->GetSelectionStateHook(SelectionSet_InternalSource::Actions(), 0, nullptr), 2);
    EXPECT_EQ(screen->GetSelectionStateHook(SelectionSet_InternalSource::Operations(), 0, nullptr), 2);
    // Handles what is still queued while the host and the dialog both exist.
    Settle();
}
