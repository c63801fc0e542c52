/*
 * Builds a layout from constant tables and checks the order of creation, the regions of the
 * configurations, the linked workflows and the switching between configurations. ThreeWayBase
 * plays the part of a generated class: its BuildLayout hands the tables to BuildFromTables, which
 * builds the child, asks the factory for the members and shows configuration 0. Child, factory and
 * base write to one shared log, which gives the order across the three. Child, linked workflows,
 * accepts and the factory are read during the build, so a test has to set them before it.
 */
#include "RecordingControlFactory.h"
#include "WindowFixture.h"

#include "TestWorkflow.h"

#include "Pivra/Configuration2D.h"
#include "Pivra/Region2D.h"
#include "UI/Button.h"
#include "GLUI/ScreenBases/GeneratedWorkflowBase.h"
#include "GLUI/Overlays/PivraResize.h"
#include "UI/Slider.h"
#include "UI/Static.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

// The items of this set are the indices of the configurations; ThreeWayBase hands the set to its
// base, and the tests select in it.
TESSARIN_SELECTION_SET(ThreeWayBase, ActiveConfiguration)

namespace {

using Tessarin::Pivra::Configuration2D;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;
using Tessarin::Type::SelectionSet;
using Tessarin::UI::GeneratedLayout;
using Tessarin::UI::IWindow;
using Tessarin::UI::LayoutMember;
using Tessarin::UI::LayoutMemberKind;
using Tessarin::Workflow::IWorkflow;

using Creation = LumivaneTest::Creation;
using RecordingFactory = LumivaneTest::RecordingControlFactory;

// A child whose own layout is a note in the shared log.
class ChildWorkflow : public LumivaneTest::TestWorkflow {
public:
    // The name and the log go to TestWorkflow, which then notes the build as "child build".
    explicit ChildWorkflow(std::vector<std::string>* log) : TestWorkflow("child", log) {}
    void OnSetRectangle(const Box2D<int>& rectangle) override
    {
        placed = rectangle;
        TestWorkflow::OnSetRectangle(rectangle);
    }
    // The last rectangle given, to be compared with the m_pChild row of kWideRow.
    Box2D<int> placed;
};

// Rectangles are x, y, width and height. The first of the three fits the design size 200 by 100
// and the second 400 by 200: the resize corner ends at 184 + 16 = 200 and at 384 + 16 = 400. Rows
// become regions in this order, so GetRegionAt(1) is m_pChild's. The names must match those listed
// in BuildLayout. m_sliderLevel has no row, but is still created as a member.
const GeneratedLayout::Placement kWideRow[] = {
    {"m_butGo", "0", {{8, 8, 60, 20}, {8, 8, 100, 20}, {8, 8, 100, 60}}},
    {"m_pChild", "1", {{8, 32, 184, 60}, {8, 32, 384, 160}, {8, 72, 384, 120}}},
    {"m_staticNote", "2", {{72, 8, 120, 20}, {112, 8, 280, 20}, {112, 8, 280, 60}}, "7", "9"},
    {"m_pivraResize", "3", {{184, 92, 16, 8}, {384, 192, 16, 8}, {384, 192, 16, 8}}},
};
// The note placed twice: a member may be shown in two places of one configuration.
const GeneratedLayout::Placement kTwoNotes[] = {
    {"m_staticNote", "0", {{0, 0, 100, 50}, {0, 0, 200, 100}, {0, 0, 200, 100}}},
    {"m_staticNote", "1", {{100, 50, 100, 50}, {200, 100, 200, 100}, {200, 100, 200, 100}}},
};

// The position in this array is both the configuration's index and its item in the selection set.
// std::size keeps the counts in step with the rows. The last entry has no rows, and its count of 0
// gives a configuration without regions.
const GeneratedLayout::ConfigurationTable kThreeConfigurations[] = {
    {"Wide", Vector2D<float>(200, 100), Vector2D<float>(400, 200), kWideRow, std::size(kWideRow)},
    {"Notes", Vector2D<float>(200, 100), Vector2D<float>(400, 200), kTwoNotes, std::size(kTwoNotes)},
    {"Empty", Vector2D<float>(200, 100), Vector2D<float>(400, 200), nullptr, 0},
};

// A generated base of three configurations, four members and one child, with linked workflows as set.
class ThreeWayBase : public Tessarin::UI::GeneratedWorkflowBase {
public:
    explicit ThreeWayBase(std::vector<std::string>* log = nullptr)
        : GeneratedWorkflowBase(SelectionSet_ThreeWayBase::ActiveConfiguration()), m_log(log)
    {
    }

    bool BuildLayout(IWindow* parent) override
    {
        // The order of this list is the order of creation. The texts of the button and the static
        // arrive at the factory as labels; the slider's true and false arrive as the flag
        // kSliderVertical.
        const LayoutMember members[] = {
            {"m_butGo", m_butGo, "Go"},
            {"m_sliderLevel", m_sliderLevel, true, false},
            {"m_staticNote", m_staticNote, "Note"},
            {"m_pivraResize", m_pivraResize},
        };
        // The child is given as a function, so that it is fetched during the build. m_pChild is
        // null until then, and stays null if GetChild returns null.
        const ChildMember children[] = {{"m_pChild", [this] { return m_pChild = GetChild(); }}};
        // The member and child arrays are locals and end with this call, so nothing may keep a
        // pointer to them. The configurations are static and have no such limit.
        return BuildFromTables(parent, {"ThreeWayBase", kThreeConfigurations, std::size(kThreeConfigurations),
                                        members, std::size(members), children, std::size(children)});
    }
    virtual IWorkflow* GetChild() { return child; }

    bool AcceptLinkedWorkflow(IWorkflow* workflow) override
    {
        Note("accept");
        // The base class is asked first, even when the test refuses, and its own refusal counts as
        // well.
        return GeneratedWorkflowBase::AcceptLinkedWorkflow(workflow) && accepts;
    }
    // The base numbers the linked workflows from one, the array from zero: the fourth is
    // linked[3].
    IWorkflow* GetLinkedWorkflow() override { return linked[0]; }
    IWorkflow* GetLinkedWorkflow2() override { return linked[1]; }
    IWorkflow* GetLinkedWorkflow3() override { return linked[2]; }
    IWorkflow* GetLinkedWorkflow4() override { return linked[3]; }
    void ConnectLinkedPair(IWorkflow* first, IWorkflow* fourth) override
    {
        // The unused third place is null, so pairs and triples compare through one type.
        connections.push_back({"pair", first, fourth, nullptr});
    }
    void ConnectLinkedTriple(IWorkflow* first, IWorkflow* second, IWorkflow* third) override
    {
        connections.push_back({"triple", first, second, third});
    }
    void OnControlsCreated() override
    {
        Note("controls created");
        // The base connects the linked workflows in this call; without it, connections would stay
        // empty.
        GeneratedWorkflowBase::OnControlsCreated();
    }

    struct Connection {
        std::string kind;
        IWorkflow* a;
        IWorkflow* b;
        IWorkflow* c;
        // Compares the kind by text and the workflows by address.
        bool operator==(const Connection&) const = default;
    };

    Tessarin::UI::Button m_butGo;
    Tessarin::UI::Slider m_sliderLevel;
    Tessarin::UI::Static m_staticNote;
    Tessarin::UI::PivraResize m_pivraResize;
    IWorkflow* m_pChild = nullptr;

    IWorkflow* child = nullptr;
    IWorkflow* linked[4] = {nullptr, nullptr, nullptr, nullptr};
    bool accepts = true;
    std::vector<Connection> connections;

private:
    void Note(const std::string& entry)
    {
        // Without a log the entries are dropped, so a test that does not look at the order can
        // leave it out.
        if (m_log != nullptr)
            m_log->push_back(entry);
    }
    std::vector<std::string>* m_log;
};

class GeneratedWorkflowBaseTest : public UITest::WindowTest {
protected:
    void TearDown() override
    {
        // The bases are locals of the tests, so they are gone before their parent window is
        // destroyed here.
        m_parent.Destroy();
        UITest::WindowTest::TearDown();
    }
    bool Build(ThreeWayBase& base)
    {
        // The parent is made once, at 400 by 200. That is the second design size, so the second
        // rectangle of a row applies unscaled. False can therefore mean a missing parent as well
        // as a failed build.
        if (!m_parent.IsValid() && !MakeChild(m_parent, 0, 0, 400, 200))
            return false;
        // The base has to be given the same log, or the entries of factory and base would not
        // interleave.
        m_factory.log = &m_log;
        base.SetControlFactory(&m_factory);
        return base.BuildLayout(&m_parent);
    }
    Tessarin::UI::Window m_parent;
    RecordingFactory m_factory;
    std::vector<std::string> m_log;
};

SelectionSet ConfigurationSet()
{
    return SelectionSet_ThreeWayBase::ActiveConfiguration();
}

TEST_F(GeneratedWorkflowBaseTest, TheChildBuildsFirstThenTheMembersAreMadeInTheirOrderAndConfigurationZeroIsShown)
{
    ThreeWayBase base(&m_log);
    ChildWorkflow child(&m_log);
    base.child = &child;
    ASSERT_TRUE(Build(base));
    EXPECT_EQ(base.m_pChild, &child);
    EXPECT_EQ(child.GetParentWorkflow(), &base);
    // The child's build comes before the first control. No "accept" appears, because no linked
    // workflow is set.
    const std::vector<std::string> expected = {"child build", "create m_butGo", "create m_sliderLevel",
                                               "create m_staticNote", "create m_pivraResize", "controls created"};
    EXPECT_EQ(m_log, expected);
    ASSERT_EQ(m_factory.calls.size(), 4u);
    EXPECT_EQ(m_factory.calls[0].kind, LayoutMemberKind::Button);
    EXPECT_EQ(m_factory.calls[0].label, "Go");
    EXPECT_EQ(m_factory.calls[1].kind, LayoutMemberKind::Slider);
    EXPECT_EQ(m_factory.calls[1].flags, LayoutMember::kSliderVertical);
    EXPECT_EQ(m_factory.calls[3].kind, LayoutMemberKind::Resize);

    EXPECT_EQ(base.GetName(), "ThreeWayBase");
    ASSERT_EQ(base.GetNumberOfConfigurations(), 3);
    EXPECT_EQ(base.GetActiveConfiguration(), 0);
    // At reference size 1 with normal fonts every region stands at its design-1 rectangle.
    Configuration2D& wide = *base.GetConfigurationAt(0);
    EXPECT_EQ(wide.GetRegionAt(1)->GetWidget(0, 0), static_cast<Tessarin::Pivra::IWidget2D*>(&child));
    EXPECT_EQ(child.placed, Box2D<int>(8, 32, 384, 160));
    EXPECT_EQ(wide.GetRegionAt(0)->GetCellRectangle(0, 0), Box2D<float>(8, 8, 100, 20));
    Configuration2D& notes = *base.GetConfigurationAt(1);
    ASSERT_EQ(notes.GetNumberOfRegions(), 2);
    // Two rows with one name share one widget; they do not make a second control.
    EXPECT_EQ(notes.GetRegionAt(0)->GetWidget(0, 0), notes.GetRegionAt(1)->GetWidget(0, 0));
    EXPECT_EQ(notes.GetRegionAt(0)->GetWidget(0, 0), static_cast<Tessarin::Pivra::IWidget2D*>(&base.m_staticNote));
    // A null table with count 0 is still a valid configuration.
    EXPECT_EQ(base.GetConfigurationAt(2)->GetNumberOfRegions(), 0);
}

TEST_F(GeneratedWorkflowBaseTest, ANullChildLeavesItsRegionEmpty)
{
    ThreeWayBase base(&m_log);
    ASSERT_TRUE(Build(base));
    EXPECT_EQ(base.m_pChild, nullptr);
    // The region is there without a widget. Leaving it out would shift the index of the regions
    // after it.
    EXPECT_EQ(base.GetConfigurationAt(0)->GetRegionAt(1)->GetWidget(0, 0), nullptr);
    EXPECT_EQ(m_log.front(), "create m_butGo");
}

TEST_F(GeneratedWorkflowBaseTest, AFailedCreationStopsTheRestButTheLayoutIsStillShownInTheParent)
{
    ThreeWayBase base(&m_log);
    m_factory.failAt = "m_sliderLevel";
    EXPECT_FALSE(Build(base));
    // The factory records a call before it fails it, so the failing member is listed. The two
    // members after the slider are not asked for.
    EXPECT_EQ(m_factory.Members(), (std::vector<std::string>{"m_butGo", "m_sliderLevel"}));
    EXPECT_EQ(m_log.back(), "controls created");
    EXPECT_EQ(base.GetActiveConfiguration(), 0);
    // The note was not created, yet its region has its place: the layout does not depend on the
    // controls.
    EXPECT_EQ(base.GetConfigurationAt(0)->GetRegionAt(2)->GetCellRectangle(0, 0), Box2D<float>(112, 8, 280, 20));
}

TEST_F(GeneratedWorkflowBaseTest, WithoutAParentWindowTheLayoutIsBuiltButNoControlIsMade)
{
    ThreeWayBase base(&m_log);
    // Build would supply a parent, so the factory is set by hand here.
    base.SetControlFactory(&m_factory);
    EXPECT_FALSE(base.BuildLayout(nullptr));
    EXPECT_TRUE(m_factory.calls.empty());
    EXPECT_EQ(m_log, (std::vector<std::string>{"controls created"}));
    EXPECT_EQ(base.GetNumberOfConfigurations(), 3);
    EXPECT_EQ(base.GetActiveConfiguration(), 0);
}

TEST_F(GeneratedWorkflowBaseTest, ARefusedLinkedWorkflowFailsTheBuildBeforeAnyWindow)
{
    ThreeWayBase base(&m_log);
    LumivaneTest::TestWorkflow first("first");
    // The first linked workflow must be set, or AcceptLinkedWorkflow would not be asked.
    base.linked[0] = &first;
    base.accepts = false;
    EXPECT_FALSE(Build(base));
    EXPECT_TRUE(m_factory.calls.empty());
    // The refusal comes before the factory's first call, and OnControlsCreated runs all the same.
    EXPECT_EQ(m_log, (std::vector<std::string>{"accept", "controls created"}));
    EXPECT_EQ(base.GetNumberOfConfigurations(), 3);
}

TEST_F(GeneratedWorkflowBaseTest, LinkedWorkflowsAreConnectedOnlyWhenTheFirstIsThere)
{
    LumivaneTest::TestWorkflow w1("1"), w2("2"), w3("3"), w4("4");
    using Connection = ThreeWayBase::Connection;
    struct Case {
        IWorkflow* linked[4];
        std::vector<Connection> expected;
    };
    // Nothing is connected without the first workflow, nor with the first alone. The triple needs
    // the second or the third, and the missing one is passed on as null. The pair needs the
    // fourth. With all four set, the triple comes before the pair.
    const Case cases[] = {
        {{nullptr, &w2, &w3, &w4}, {}},
        {{&w1, nullptr, nullptr, nullptr}, {}},
        {{&w1, &w2, nullptr, nullptr}, {{"triple", &w1, &w2, nullptr}}},
        {{&w1, nullptr, &w3, nullptr}, {{"triple", &w1, nullptr, &w3}}},
        {{&w1, nullptr, nullptr, &w4}, {{"pair", &w1, &w4, nullptr}}},
        {{&w1, &w2, &w3, &w4}, {{"triple", &w1, &w2, &w3}, {"pair", &w1, &w4, nullptr}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // A new base for each case starts with no connections. It needs no window, since
        // OnControlsCreated is called directly.
        ThreeWayBase base;
        std::copy(std::begin(cases[i].linked), std::end(cases[i].linked), base.linked);
        base.OnControlsCreated();
        EXPECT_EQ(base.connections, cases[i].expected);
    }
}

TEST_F(GeneratedWorkflowBaseTest, OnlyItemsOfTheConfigurationsSwitchAndExactlyTheShownOneIsMarked)
{
    ThreeWayBase base;
    ASSERT_TRUE(Build(base));
    // Selecting nothing falls back to the set's default item, so only an item past the last is left to refuse.
    for (int item : {2, 3, 1}) {
        SCOPED_TRACE(item);
        const int before = base.GetActiveConfiguration();
        base.Select(ConfigurationSet(), item, false);
        base.OnChange(ConfigurationSet(), 4);
        EXPECT_EQ(base.GetActiveConfiguration(), item < 3 ? item : before);
        for (int probe = -1; probe <= 3; ++probe) {
            // Starts with the wrong answer, so a hook that left the flag alone would fail. For
            // probe -1 it starts true and has to come back false, although the hook returns 2
            // there.
            bool marked = probe != base.GetActiveConfiguration();
            EXPECT_EQ(base.GetSelectionStateHook(ConfigurationSet(), probe, &marked), probe >= 0 && probe < 3 ? 1 : 2);
            EXPECT_EQ(marked, probe == base.GetActiveConfiguration()) << "probe " << probe;
        }
    }
    // A direct switch leaves the selection as it is, and only a change of the selected item switches back.
    base.SetActiveConfiguration(2);
    EXPECT_EQ(base.GetSelection(ConfigurationSet()), 1);
    // Flags 1 and 2 together leave the configuration alone; flag 4 in the next call makes it
    // follow the selected item.
    base.OnChange(ConfigurationSet(), 1 | 2);
    EXPECT_EQ(base.GetActiveConfiguration(), 2);
    base.OnChange(ConfigurationSet(), 4);
    EXPECT_EQ(base.GetActiveConfiguration(), 1);
}

TEST_F(GeneratedWorkflowBaseTest, TheItemsAreTheConfigurationNamesUnlessTheParentAnswers)
{
    class AnsweringParent : public LumivaneTest::TestWorkflow {
    public:
        bool GetSelectionItems(Tessarin::Workflow::SelectionContextState&, const SelectionSet&,
                               std::vector<std::pair<int, std::string>>& items) override
        {
            // The list is filled even when the parent then answers false, so the base has to
            // replace what was left in it.
            items = {{9, "the parent's"}};
            return answers;
        }
        bool answers = true;
    };
    ThreeWayBase base;
    ASSERT_TRUE(Build(base));
    Tessarin::Workflow::SelectionContextState state;
    GeneratedLayout::Items items;
    ASSERT_TRUE(base.GetSelectionItems(state, ConfigurationSet(), items));
    EXPECT_EQ(items, (GeneratedLayout::Items{{0, "Wide"}, {1, "Notes"}, {2, "Empty"}}));

    AnsweringParent parent;
    ASSERT_TRUE(parent.Embed(&base).IsTrue());
    ASSERT_TRUE(base.GetSelectionItems(state, ConfigurationSet(), items));
    EXPECT_EQ(items, (GeneratedLayout::Items{{9, "the parent's"}}));
    parent.answers = false;
    ASSERT_TRUE(base.GetSelectionItems(state, ConfigurationSet(), items));
    // Three items, not four: the parent's entry is gone and the names of the configurations are
    // back.
    EXPECT_EQ(items.size(), 3u);
}

}  // namespace
