/*
 * Checks the binding between a control and a workflow: which fields each setter writes, when
 * values can be read or written, and which notifications reach a bound control. NotedControl
 * records its notifications in a list, and the tests compare that list after connecting or after
 * an announcement. Announcements arrive on listener threads, so the tests wait for them with a
 * message pump, and the notes are guarded by a mutex. The last tests cover deletion of a workflow
 * during an update and equality of tree items.
 */
#include "ControlFixture.h"
#include "WaitUntil.h"

#include <memory>
#include <thread>

using namespace UITest;
using Tessarin::Workflow::ControlFlow;

namespace {

using Flow = ControlFlow<std::string>;

// The fields of a binding, compared by name and pointer.
struct FlowFields {
    // Sources and contexts are held as plain addresses, because only their identity is compared
    // and never their content.
    void* workflow;
    void* context;
    std::string datum;
    void* dataSource;
    void* selectionSource;
    std::string refresh;
    std::string state;
    std::string command;
    bool operator==(const FlowFields&) const = default;
};

// The values are matched to the members of FlowFields by position. Several neighbours share a
// type, so swapping two of them would still compile and silently compare the wrong fields.
FlowFields FieldsOf(const Flow& flow)
{
    return {flow.GetWorkflow(), flow.GetDataContext(), flow.GetDatum().GetName(), flow.GetDataSource(),
            flow.GetSelectionSource(), flow.GetRefreshSet().GetName(), flow.GetStateSet().GetName(),
            flow.GetCommand().GetName()};
}

// A portable control that writes down which of its notification entries ran.
class NotedControl : public PlainControl {
public:
    // The base implementation runs with the lock held. std::mutex is not recursive, so nothing
    // reached from there may call a locking method of this object on the same thread.
    void OnDataChange(const BaseID& id) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        notes.push_back("data " + id.GetName());
        PlainControl::OnDataChange(id);
    }
    // Unlike the data entry, the two selection entries only write a note and do not pass the call
    // on to the base.
    void OnSelectionChange(const SelectionSet& set, int flags) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        notes.push_back("change " + set.GetName() + " " + std::to_string(flags));
    }
    void OnSelectionUpdate(const SelectionSet& set, int flags) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        notes.push_back("update " + set.GetName() + " " + std::to_string(flags));
    }
    // Locked because the test thread polls this while a listener thread may be adding a note.
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return notes.size();
    }
    std::vector<std::string> Notes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return notes;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> lock(mutex);
        notes.clear();
    }

    std::mutex mutex;
    std::vector<std::string> notes;
};

using ControlBinding = ControlTest;

}  // namespace

TEST(ControlFlow, EachSetterWritesOnlyItsOwnFields)
{
    ControlScreen screen;
    Flow full(&screen, &screen.data);
    // The binding is filled first so that a setter which wrongly clears a neighbouring field is
    // noticed. On an empty binding that would leave no trace.
    full.SetCommand(Command_ControlScreen::Press(), &screen, Datum_ControlScreen::Text(),
                    SelectionSet_ControlScreen::Refresh());
    full.SetSelection(&screen, SelectionSet_ControlScreen::Many(), SelectionSet_ControlScreen::Refresh(),
                      Datum_ControlScreen::Text());
    const FlowFields before = FieldsOf(full);

    // The expect function receives the fields as they were before and edits just those the setter
    // may touch, so the comparison also covers everything that must stay the same.
    struct Case {
        const char* name;
        void (*apply)(Flow&);
        FlowFields (*expect)(FlowFields);
    };
    const Case cases[] = {
        {"state set", [](Flow& f) { f.SetStateDatum(SelectionSet_ControlScreen::One()); },
         [](FlowFields e) { e.state = "SelectionSet_ControlScreen::One"; return e; }},
        {"state set as an identifier", [](Flow& f) { f.SetStateDatum(Datum_ControlScreen::Other()); },
         [](FlowFields e) { e.state = "Datum_ControlScreen::Other"; return e; }},
        {"command and refresh set", [](Flow& f) { f.SetCommand(CommandID(), SelectionSet_ControlScreen::One()); },
         [](FlowFields e) { e.command = ""; e.refresh = "SelectionSet_ControlScreen::One"; return e; }},
        {"data", [](Flow& f) { f.SetData(nullptr, Datum_ControlScreen::Other(), SelectionSet_ControlScreen::One()); },
         [](FlowFields e) {
             // The selection source is not touched here, although the data source becomes null.
             e.dataSource = nullptr;
             e.datum = "Datum_ControlScreen::Other";
             e.refresh = "SelectionSet_ControlScreen::One";
             return e;
         }},
        {"selection source and datum", [](Flow& f) { f.SetSelectionSource(nullptr, Datum_ControlScreen::Other()); },
         [](FlowFields e) { e.selectionSource = nullptr; e.datum = "Datum_ControlScreen::Other"; return e; }},
        {"selection source and refresh set",
         [](Flow& f) { f.SetSelectionSource(nullptr, SelectionSet_ControlScreen::One()); },
         [](FlowFields e) { e.selectionSource = nullptr; e.refresh = "SelectionSet_ControlScreen::One"; return e; }},
        {"workflow", [](Flow& f) { f.SetWorkflow(nullptr, nullptr); },
         [](FlowFields e) { e.workflow = nullptr; e.context = nullptr; return e; }},
        {"clear", [](Flow& f) { f.Clear(); }, [](FlowFields) { return FlowFields{}; }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A fresh copy for each case keeps one setter's effect out of the next. The check that
        // follows also proves that copying a binding keeps its fields.
        Flow copy = full;
        EXPECT_EQ(FieldsOf(copy), before);
        entry.apply(copy);
        EXPECT_EQ(FieldsOf(copy), entry.expect(before));
    }
}

TEST(ControlFlow, ValuesNeedASourceAndAWorkflow)
{
    ControlScreen screen;
    screen.SetText("stored");
    // This binding has a data source but no workflow. Reads, writes and item queries must all
    // fail, and a failed read must leave the output as it was.
    Flow sourceOnly;
    sourceOnly.SetData(&screen, Datum_ControlScreen::Text(), SelectionSet_ControlScreen::Refresh());
    std::string out = "untouched";
    EXPECT_FALSE(sourceOnly.GetValue(out));
    EXPECT_EQ(out, "untouched");
    EXPECT_FALSE(sourceOnly.SetValue("new"));
    std::vector<Flow::Item> items;
    EXPECT_FALSE(sourceOnly.GetSelectionItems(items));

    // A null data context does not matter for reading and writing values; it is the workflow that
    // was lacking.
    Flow bound(&screen, nullptr);
    bound.SetData(&screen, Datum_ControlScreen::Text(), SelectionSet_ControlScreen::Refresh());
    EXPECT_TRUE(bound.GetValue(out));
    EXPECT_EQ(out, "stored");
    EXPECT_TRUE(bound.SetValue("new"));
    // A single entry also proves that the refused write above never reached the screen, since both
    // bindings share it and the log would otherwise hold "new" twice.
    EXPECT_EQ(screen.Written(), std::vector<std::string>{"new"});
    EXPECT_FALSE(bound.GetSelectionItems(items)) << "no selection source";
}

TEST_F(ControlBinding, ConnectingPullsDataThenSelectionInItsOrder)
{
    NotedControl control;
    IControl::ControlFlow flow = Bind();
    // This tree binding names a datum but no workflow, so it adds a pull of its own and leaves the
    // main binding in charge.
    IControl::TreeControlFlow tree;
    tree.SetData(nullptr, Datum_ControlScreen::Other(), SelectionSet());
    control.SetSecondaryControlFlow(tree);
    // Notes caused by setting the secondary binding are dropped, so the list below holds only what
    // connecting the main one brings.
    control.Forget();
    control.SetControlFlow(flow);
    // Compared without waiting, because the pulls run inside SetControlFlow. The order is the main
    // datum, the tree's datum, the refresh set and last the state set.
    EXPECT_EQ(control.Notes(), (std::vector<std::string>{
                                   "data Datum_ControlScreen::Text",
                                   "data Datum_ControlScreen::Other",
                                   "change SelectionSet_ControlScreen::Refresh 4",
                                   "update SelectionSet_ControlScreen::Many 4",
                               }));
}

TEST_F(ControlBinding, AnEmptyDatumFollowsEveryAnnouncementOfTheContext)
{
    NotedControl everything;
    NotedControl one;
    // No datum is named here, and that makes the control hear both announcements, while the other
    // control hears only its own.
    IControl::ControlFlow all(&screen, &screen.data);
    everything.SetControlFlow(all);
    one.SetControlFlow(Bind());
    everything.Forget();
    one.Forget();
    screen.data.UpdateListeners(Datum_ControlScreen::Text()).IsTrue();
    screen.data.UpdateListeners(Datum_ControlScreen::Other()).IsTrue();
    EXPECT_TRUE(WaitFor([&] { return everything.Count() >= 2 && one.Count() >= 1; }));
    // The wait above ends as soon as enough notes are there. This extra time lets a surplus
    // notification arrive and spoil the exact comparison.
    Platform::Testing::RunFor(300);
    std::vector<std::string> heard = everything.Notes();
    // Sorted because the test does not depend on which of the two announcements is heard first.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"data Datum_ControlScreen::Other", "data Datum_ControlScreen::Text"}));
    EXPECT_EQ(one.Notes(), std::vector<std::string>{"data Datum_ControlScreen::Text"});
}

TEST_F(ControlBinding, ATreeBindingWithAWorkflowDecidesWhatIsListenedTo)
{
    ControlScreen other;
    NotedControl control;
    // Unlike a tree binding without a workflow, this one replaces the main binding's contexts as
    // the ones listened to.
    IControl::TreeControlFlow tree(&other, &other.data);
    tree.SetData(nullptr, Datum_ControlScreen::Other(), SelectionSet_ControlScreen::Refresh());
    tree.SetStateDatum(SelectionSet_ControlScreen::One());
    control.SetSecondaryControlFlow(tree);
    control.SetControlFlow(Bind());
    // The calls are qualified because the control has two listener bases, each with its own
    // GetContext.
    EXPECT_EQ(control.Tessarin::Workflow::SelectionContextListener::GetContext(), &other);
    EXPECT_EQ(control.Tessarin::Workflow::DataContextListener::GetContext(), &other.data);
    control.Forget();

    // Four changes are announced, two on each screen. Only the two on the tree's screen may be
    // noted, so the count must end at 2 and not 4.
    screen.data.UpdateListeners(Datum_ControlScreen::Text()).IsTrue();
    screen.Select(SelectionSet_ControlScreen::Many(), 1, false).IsTrue();
    other.data.UpdateListeners(Datum_ControlScreen::Other()).IsTrue();
    other.Select(SelectionSet_ControlScreen::One(), 2, false).IsTrue();
    EXPECT_TRUE(WaitFor([&] { return control.Count() >= 2; }));
    Platform::Testing::RunFor(300);
    const std::vector<std::string> notes = control.Notes();
    EXPECT_EQ(notes.size(), 2u);
    EXPECT_NE(std::find(notes.begin(), notes.end(), "data Datum_ControlScreen::Other"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "update SelectionSet_ControlScreen::One 4"), notes.end());
}

TEST_F(ControlBinding, ANotificationBeforeTheWindowExistsChangesNothingAndShowingPullsAgain)
{
    PlainControl edit;
    screen.SetText("first");
    edit.SetControlFlow(Bind());
    ASSERT_TRUE(edit.CreateControl(&screen, 5, Record(10, 10, 120, 24)));
    // The binding was set before the window existed, and creating the window does not fetch the
    // value. Show does that.
    EXPECT_EQ(TextOf(edit), "");
    edit.Show(true);
    EXPECT_TRUE(WaitFor([&] { return TextOf(edit) == "first"; }));
}

TEST_F(ControlBinding, RefreshesComeOnTheListenerThreadAndReachTheWindow)
{
    PlainControl edit;
    screen.SetText("before");
    ASSERT_TRUE(Make(edit, 5, Record(10, 10, 120, 24), Bind()));
    EXPECT_EQ(TextOf(edit), "before");
    // Storing the text tells nobody. The control reads it again only after UpdateListeners
    // announces the datum.
    screen.SetText("after");
    screen.data.UpdateListeners(Datum_ControlScreen::Text()).IsTrue();
    EXPECT_TRUE(WaitFor([&] { return TextOf(edit) == "after"; }));
}

// A screen deleted while a control's update, on its listener's own thread, is asking it for a value: the data the
// control listens to outlives the screen, so nothing but the screen's deletion can wait for that update. The
// update answers once the deleting thread waits.
TEST_F(ControlBinding, DeletingTheWorkflowWaitsForTheControlUpdatesThatAskIt)
{
    // The handshake between the two threads. It belongs to the test and not to the screen, so it
    // is still there after the screen has been deleted.
    struct Hold {
        std::atomic<bool> armed{false};
        std::atomic<bool> inside{false};
        std::atomic<uint32_t> deleting{0};
    } hold;
    class HeldScreen : public ControlScreen {
    public:
        explicit HeldScreen(Hold& hold) : m_hold(hold) {}
        bool Get(SelectionContextState& state, const BaseID& id, std::string& value) override
        {
            // Until it is armed, the screen answers normally, so the first pull during setup is
            // not held up.
            if (!m_hold.armed.load())
                return ControlScreen::Get(state, id, value);
            m_hold.inside = true;
            // Holds the listener thread inside the screen until the deleting thread is asleep,
            // which places the deletion in the middle of the update.
            EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(m_hold.deleting));
            value = "late";
            return true;
        }

    private:
        Hold& m_hold;
    };

    // Declared before the control, so it is destroyed after it, and it must offer the Text
    // connection point itself because the screen's own context is not used.
    Tessarin::Workflow::DataContext lasting;
    lasting.CreateConnectionPoint(Datum_ControlScreen::Text()).IsTrue();
    PlainControl edit;
    auto held = std::make_unique<HeldScreen>(hold);
    IControl::ControlFlow flow(held.get(), &lasting);
    flow.SetData(held.get(), Datum_ControlScreen::Text(), SelectionSet_ControlScreen::Refresh());
    ASSERT_TRUE(MakeBoundControl(edit, *held, 5, Record(10, 10, 120, 24), flow));

    // Armed only after setup. Earlier, the first pull would wait on the test thread itself, before
    // any deletion could begin.
    hold.armed = true;
    lasting.UpdateListeners(Datum_ControlScreen::Text()).IsTrue();
    ASSERT_TRUE(WaitFor([&] { return hold.inside.load(); }));
    // The thread id has to be stored before the deletion starts, since the held update uses it to
    // recognise the sleeping thread.
    hold.deleting = LumivaneTest::ThreadSystemId();
    // Must not return before the held update has finished; the text check right after it depends
    // on that, as it does no waiting.
    held.reset();
    EXPECT_EQ(TextOf(edit), "late") << "the update was over before the screen was gone";
}

TEST(ControlTreeItem, ItemsAreEqualOnlyWhenEveryFieldAndTheMenuAre)
{
    IControl::TreeItem base;
    base.parent = 3;
    base.text = "Series";
    base.requests.emplace_back(SelectionSet_ControlScreen::One(), 4, 1);
    base.menu.AddSubmenu(0, "Open");
    // Each change alters one part of a copy. The two attribute cases count only while the values
    // they write, 1 and 0, differ from the defaults.
    struct Change {
        const char* name;
        void (*apply)(IControl::TreeItem&);
    };
    const Change changes[] = {
        {"parent", [](IControl::TreeItem& item) { item.parent = 4; }},
        {"text", [](IControl::TreeItem& item) { item.text = "Study"; }},
        {"first attribute", [](IControl::TreeItem& item) { item.first = 1; }},
        {"second attribute", [](IControl::TreeItem& item) { item.second = 0; }},
        {"request mode", [](IControl::TreeItem& item) {
             // Same set and same item as in the base; only the last argument goes from 1 to 5.
             item.requests[0] = Tessarin::Workflow::SelectionRequest(SelectionSet_ControlScreen::One(), 4, 5);
         }},
        {"one more request", [](IControl::TreeItem& item) {
             item.requests.emplace_back(SelectionSet_ControlScreen::Many(), 1, 1);
         }},
        {"menu", [](IControl::TreeItem& item) { item.menu.AddSubmenu(0, "Close"); }},
    };
    // An untouched copy must be equal. Without this check, an operator that always answered false
    // would pass the loop.
    IControl::TreeItem same = base;
    EXPECT_TRUE(same == base);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // The copy must own its menu and requests. If it shared the menu with the base, adding a
        // submenu would change both and they would still compare equal.
        IControl::TreeItem other = base;
        change.apply(other);
        EXPECT_FALSE(other == base);
    }
}
