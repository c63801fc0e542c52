/*
 * Builds the image-stack screen inside a plain parent window and checks its layout, the order and
 * arguments of control creation, its configuration switching and its handling of shared objects. A
 * counting subclass notes a hook call and then runs the real base code, so a test sees both what
 * was asked for and what came of it. Screens are locals of the tests, while the parent window and
 * the recording factory belong to the fixture and last through a whole test. A test that builds
 * several screens therefore has to replace the factory's record before it checks the calls of a
 * later one.
 */
#include "ImageStackRows.h"
#include "TestWorkflow.h"

#include <map>

using namespace ScreenTest;

namespace {

using Tessarin::Type::SelectionSet;

// The image-stack screen counting its hooks and the configurations it is asked to show.
class CountingImageStack : public OpenImageStack {
public:
    bool CreateSelectionSets(Tessarin::Workflow::SelectionContext* context,
                             const Tessarin::Type::BaseID& dependency) override
    {
        // Refusing skips the base altogether, so the build meets a failure before any control has
        // been requested.
        return refuseSets ? false : OpenImageStack::CreateSelectionSets(context, dependency);
    }
    void OnLayoutBuilt() override
    {
        ++layoutsBuilt;
        OpenImageStack::OnLayoutBuilt();
    }
    bool SetActiveConfiguration(int32_t index) override
    {
        // Noted before the base judges the index, so an index the base turns down would be listed
        // too.
        shown.push_back(index);
        return OpenImageStack::SetActiveConfiguration(index);
    }

    bool refuseSets = false;
    int layoutsBuilt = 0;
    // Indexes in the order they were requested, including the 0 that the build itself asks for.
    std::vector<int32_t> shown;
};

// The screen built with a recording factory into a plain window of the given client size.
class ImageStackScreen : public UITest::WindowTest {
protected:
    void TearDown() override
    {
        // Screens are locals of the test body and are gone by now, so the parent window outlives
        // them.
        m_parent.Destroy();
        UITest::WindowTest::TearDown();
    }
    bool Build(CountingImageStack& screen, int width = 228, int height = 400)
    {
        // The window is made on the first call of a test and reused afterwards, so width and
        // height have no effect on later builds.
        if (!m_parent.IsValid() && !MakeChild(m_parent, 0, 0, width, height))
            return false;
        // The factory has to be in place before BuildLayout, which makes the controls through it.
        screen.SetControlFactory(&m_factory);
        return screen.BuildLayout(&m_parent);
    }

    Tessarin::UI::Window m_parent;
    RecordingFactory m_factory;
};

// A parent workflow that answers every set's items itself.
class AnsweringParent : public LumivaneTest::TestWorkflow {
public:
    AnsweringParent() : TestWorkflow("parent") {}
    bool GetSelectionItems(Tessarin::Workflow::SelectionContextState&, const SelectionSet&,
                           std::vector<std::pair<int, std::string>>& items) override
    {
        // The list is filled even when the answer is false, so a screen that ignored the return
        // value would show this entry and fail the test.
        items = {{9, "the parent's"}};
        return answers;
    }
    bool answers = true;
};

}  // namespace

TEST_F(ImageStackScreen, TheLayoutHoldsConfigurationOneWithItsTwentyThreePlacements)
{
    CountingImageStack screen;
    EXPECT_EQ(screen.GetNumberOfConfigurations(), 0) << "nothing before the build";
    ASSERT_TRUE(Build(screen));
    EXPECT_EQ(screen.GetName(), "ImageStackBase");
    // Asserted rather than expected, because the next statement dereferences configuration 0.
    ASSERT_EQ(screen.GetNumberOfConfigurations(), 1);
    Configuration2D& configuration = *screen.GetConfigurationAt(0);
    EXPECT_EQ(configuration.GetName(), "Configuration 1");
    Vector2D<float> size0(0, 0);
    Vector2D<float> size1(0, 0);
    configuration.GetReferenceSizes(size0, size1);
    // The first reference size equals Build's default client size, so a default build stands
    // exactly at the first design.
    EXPECT_EQ(size0, Vector2D<float>(228, 400));
    EXPECT_EQ(size1, Vector2D<float>(960, 904));
    // The lambda turns a placement's name into the address of the screen's member, which ties each
    // region to the right control and not just to the right rectangle.
    ExpectRegions(configuration, kImageStackRows, [&](const std::string& name) { return screen.Member(name); });
    EXPECT_EQ(screen.GetActiveConfiguration(), 0);
    EXPECT_EQ(screen.layoutsBuilt, 1);
}

TEST_F(ImageStackScreen, ControlsAreMadeInByteOrderOfTheirNamesWithTheirLabelsAndFlags)
{
    CountingImageStack screen;
    ASSERT_TRUE(Build(screen));
    EXPECT_EQ(m_factory.Members(), kImageStackCreationOrder);
    // Buttons and statics are checked by label, the remaining controls by flags. The 15 names here
    // and the 8 in the next table make up the 23 creations, with no name in both.
    const std::map<std::string, std::pair<ControlKind, std::string>> labelled = {
        {"m_butCancel", {ControlKind::Button, "Cancel"}},
        {"m_butMoveDown", {ControlKind::Button, "Move Down"}},
        {"m_butMoveUp", {ControlKind::Button, "Move Up"}},
        {"m_butReverse", {ControlKind::Button, "Reverse"}},
        {"m_butSave", {ControlKind::Button, "Save Stack"}},
        {"m_butSelectImages", {ControlKind::Button, "Select Image Files"}},
        {"m_staticName", {ControlKind::Static, "Name:"}},
        {"m_staticPixelSpacingPrompt", {ControlKind::Static, "Pixel Spacing:"}},
        {"m_staticPrompt1", {ControlKind::Static, "1. Prepare Image Stack for Loading"}},
        {"m_staticPrompt2", {ControlKind::Static, "2. Order Image Files"}},
        {"m_staticPrompt3", {ControlKind::Static, "3. Stack Properties"}},
        {"m_staticPrompt4", {ControlKind::Static, "4. Save Stack Information"}},
        {"m_staticSliceSpacingPrompt", {ControlKind::Static, "Slice Spacing:"}},
        {"m_staticUnitsPrompt", {ControlKind::Static, "Units:"}},
        {"m_staticX1", {ControlKind::Static, "x"}},
    };
    const std::map<std::string, std::pair<ControlKind, uint32_t>> flagged = {
        {"m_comboSaveStackAs", {ControlKind::ComboBox, 0}}, {"m_comboUnits", {ControlKind::ComboBox, 0}},
        {"m_editName", {ControlKind::Edit, 0}},             {"m_editPixelXSpacing", {ControlKind::Edit, 0}},
        {"m_editPixelYSpacing", {ControlKind::Edit, 0}},    {"m_editSliceSpacing", {ControlKind::Edit, 0}},
        {"m_listImageFiles", {ControlKind::ListBox, 1}},    {"m_pivraresize", {ControlKind::Resize, 0}},
    };
    for (const Creation& call : m_factory.calls) {
        SCOPED_TRACE(call.member);
        EXPECT_EQ(call.parent, &m_parent);
        if (auto found = labelled.find(call.member); found != labelled.end()) {
            EXPECT_EQ(call.kind, found->second.first);
            EXPECT_EQ(call.label, found->second.second);
            EXPECT_EQ(call.flags, 0u) << "no button is flat";
        } else {
            auto kind = flagged.find(call.member);
            // A member found in neither table ends the test here, before the end iterator is
            // dereferenced. A new control therefore needs an entry in one of the tables.
            ASSERT_NE(kind, flagged.end());
            EXPECT_EQ(call.kind, kind->second.first);
            EXPECT_EQ(call.flags, kind->second.second);
        }
    }
}

TEST_F(ImageStackScreen, AFailureStopsTheCreationsButTheLayoutIsStillBuiltAndShown)
{
    struct Case {
        const char* failAt;
        // The failing request counts as well: 12 controls precede the list, so the list itself is
        // call 13.
        size_t calls;
    };
    // Failing at the first name makes nothing; failing at the list leaves the six buttons, two combos and four
    // edits before it. A refused selection set asks for no control at all.
    for (const Case& c : {Case{"m_butCancel", 1}, Case{"m_listImageFiles", 13}, Case{"", 0}}) {
        SCOPED_TRACE(c.failAt);
        CountingImageStack screen;
        // The last case names no control to fail at and has the selection set refused instead. Its
        // expected count of 0 shows that the sets come before the controls.
        screen.refuseSets = *c.failAt == '\0';
        // Assigning in place empties the record and keeps the factory's address. The failing name
        // must be set after this, or the assignment would wipe it.
        m_factory = RecordingFactory();
        m_factory.failAt = c.failAt;
        EXPECT_FALSE(Build(screen));
        // What was requested must be exactly the first c.calls names of the creation order, so a
        // request made after the failure would show up as an extra name.
        EXPECT_EQ(m_factory.Members(),
                  std::vector<std::string>(kImageStackCreationOrder.begin(),
                                           kImageStackCreationOrder.begin() + static_cast<long>(c.calls)));
        EXPECT_EQ(screen.layoutsBuilt, 1);
        ASSERT_EQ(screen.GetNumberOfConfigurations(), 1);
        EXPECT_EQ(screen.GetConfigurationAt(0)->GetNumberOfRegions(), 23);
        // Configuration 0 is requested once even though the build reports failure.
        EXPECT_EQ(screen.shown, std::vector<int32_t>{0});
        EXPECT_EQ(screen.GetArea(), Box2D<float>(0, 0, 228, 400)) << "laid out in the parent's client area";
        ExpectCellsAtDesign(*screen.GetConfigurationAt(0), kImageStackRows, 0);
    }
}

TEST_F(ImageStackScreen, WithoutAParentNothingIsMadeAndTheAnswerIsFalse)
{
    CountingImageStack screen;
    screen.SetControlFactory(&m_factory);
    // Called directly, because Build would supply a parent window.
    EXPECT_FALSE(screen.BuildLayout(nullptr));
    EXPECT_TRUE(m_factory.calls.empty());
    EXPECT_EQ(screen.GetActiveConfiguration(), 0);
    EXPECT_EQ(screen.layoutsBuilt, 1);
}

TEST_F(ImageStackScreen, TheEngineStandsEachControlAtTheDesignOfItsSizeAndFontScale)
{
    CountingImageStack screen;
    ASSERT_TRUE(Build(screen));
    Configuration2D& configuration = *screen.GetConfigurationAt(0);
    // The qualified name calls PivraLayout's own version, whatever a derived class declares under
    // that name.
    screen.Tessarin::UI::PivraLayout::SetFontScale(0);
    // Size and font scale together pick the design: 228 by 400 at scale 0 gives design 0, 960 by
    // 904 at scale 0 gives design 1, and the same size at scale 1 gives design 2. The Move Up
    // button, for instance, goes from 68 by 20 in design 1 to 204 by 60 in design 2.
    screen.SetRectangle(Box2D<int>(0, 0, 228, 400));
    ExpectCellsAtDesign(configuration, kImageStackRows, 0);
    screen.SetRectangle(Box2D<int>(0, 0, 960, 904));
    ExpectCellsAtDesign(configuration, kImageStackRows, 1);
    screen.Tessarin::UI::PivraLayout::SetFontScale(1);
    // The rectangle is the same as before, so the differences checked next come from the font
    // scale alone.
    screen.SetRectangle(Box2D<int>(0, 0, 960, 904));
    ExpectCellsAtDesign(configuration, kImageStackRows, 2);
}

TEST_F(ImageStackScreen, OnlyItsOwnSetWithTheSelectionFlagAndAValidItemSwitches)
{
    CountingImageStack screen;
    ASSERT_TRUE(Build(screen));
    const SelectionSet& set = SelectionSet_ImageStackBase::ActiveConfiguration();
    const SelectionSet other("SelectionSet_Other::Set", "", -1, Tessarin::Type::CallerID());
    struct Case {
        int item;
        const SelectionSet* changed;
        unsigned flags;
        bool switches;
    };
    // Flag 4 is what counts: 4 | 1 still switches, while 1 | 2 lacks it and does not. The last two
    // cases carry the flag but fail on a foreign set and on item 1, which is past the single
    // configuration.
    for (const Case& c : {Case{0, &set, 4, true}, Case{0, &set, 4 | 1, true}, Case{0, &set, 1 | 2, false},
                          Case{0, &other, 4, false}, Case{1, &set, 4, false}}) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << ", flags " << c.flags);
        screen.Select(set, c.item, false).IsTrue();
        // The set accepts item 1 although no such configuration exists, so it is left to OnChange
        // to turn the item down.
        ASSERT_EQ(screen.GetSelection(set), c.item);
        // Cleared after the selection, so that only requests made by OnChange are compared.
        screen.shown.clear();
        screen.OnChange(*c.changed, c.flags);
        EXPECT_EQ(screen.shown, c.switches ? std::vector<int32_t>{c.item} : std::vector<int32_t>{});
        EXPECT_EQ(screen.GetActiveConfiguration(), 0);
    }
}

TEST_F(ImageStackScreen, TheStateHookEnablesOnlyConfigurationOneAndMarksTheShownOne)
{
    CountingImageStack screen;
    ASSERT_TRUE(Build(screen));
    const SelectionSet& set = SelectionSet_ImageStackBase::ActiveConfiguration();
    struct Case {
        int item;
        int answer;
        bool current;
    };
    for (const Case& c : {Case{0, 1, true}, Case{-1, 2, false}, Case{1, 2, false}}) {
        SCOPED_TRACE(c.item);
        // Starts as the opposite of the expected value, so the check passes only if the hook
        // writes the variable.
        bool current = !c.current;
        EXPECT_EQ(screen.GetSelectionStateHook(set, c.item, &current), c.answer);
        EXPECT_EQ(current, c.current);
    }
    const SelectionSet other("SelectionSet_Other::Set", "", -1, Tessarin::Type::CallerID());
    // Both starting values are tried, since a hook that wrote a fixed value would go unnoticed
    // with the one that matches it.
    for (bool untouched : {false, true}) {
        bool current = untouched;
        EXPECT_EQ(screen.GetSelectionStateHook(other, 0, &current), 0);
        EXPECT_EQ(current, untouched);
    }
}

TEST_F(ImageStackScreen, TheSetsItemsComeFromAnAnsweringParentElseFromTheConfigurations)
{
    CountingImageStack screen;
    ASSERT_TRUE(Build(screen));
    const SelectionSet& set = SelectionSet_ImageStackBase::ActiveConfiguration();
    // Two stale entries go in and one item must come out, which shows that the list is replaced
    // and not appended to.
    OpenImageStack::Items items{{7, "stale"}, {8, "older"}};
    ASSERT_TRUE(screen.GetSelectionItems(screen, set, items));
    EXPECT_EQ(items, (OpenImageStack::Items{{0, "Configuration 1"}}));

    // Declared after the screen it embeds, so it is destroyed first, while the screen still
    // exists.
    AnsweringParent parent;
    ASSERT_TRUE(parent.Embed(&screen).IsTrue());
    ASSERT_TRUE(screen.GetSelectionItems(screen, set, items));
    EXPECT_EQ(items, (OpenImageStack::Items{{9, "the parent's"}}));
    parent.answers = false;
    items = {{7, "stale"}};
    ASSERT_TRUE(screen.GetSelectionItems(screen, set, items));
    EXPECT_EQ(items, (OpenImageStack::Items{{0, "Configuration 1"}})) << "a parent that does not answer is passed by";
}

namespace {

// A screen that shares the objects it is given and writes down what it hands on.
class SharingImageStack : public CountingImageStack {
public:
    // The four getters hand out whatever the test has stored, and null stands for nothing to
    // share.
    Tessarin::Tellarion::ISharedObject* GetSharedObject() override { return principal; }
    Tessarin::Tellarion::ISharedObject* GetSharedFirst() override { return first; }
    Tessarin::Tellarion::ISharedObject* GetSharedSecond() override { return second; }
    Tessarin::Tellarion::ISharedObject* GetSharedThird() override { return third; }
    bool AcceptSharedObject(Tessarin::Tellarion::ISharedObject* object) override
    {
        // Recorded before answering, so a refused object is listed as well.
        accepted.push_back(object);
        return accepts;
    }
    void PassSharedPair(Tessarin::Tellarion::ISharedObject* object, Tessarin::Tellarion::ISharedObject* a,
                        Tessarin::Tellarion::ISharedObject* b) override
    {
        passed.push_back({"pair", object, a, b});
    }
    void PassSharedThird(Tessarin::Tellarion::ISharedObject* object, Tessarin::Tellarion::ISharedObject* c) override
    {
        // There is just one companion here, so the last field is null and both kinds of pass fit
        // the same record.
        passed.push_back({"third", object, c, nullptr});
    }

    struct Pass {
        std::string kind;
        Tessarin::Tellarion::ISharedObject* object;
        Tessarin::Tellarion::ISharedObject* a;
        Tessarin::Tellarion::ISharedObject* b;
        // Compares the pointers themselves, so a match means the very same objects were handed on.
        bool operator==(const Pass&) const = default;
    };
    // These pointers are not owned. The test keeps the objects alive for as long as the screen may
    // use them.
    Tessarin::Tellarion::ISharedObject* principal = nullptr;
    Tessarin::Tellarion::ISharedObject* first = nullptr;
    Tessarin::Tellarion::ISharedObject* second = nullptr;
    Tessarin::Tellarion::ISharedObject* third = nullptr;
    bool accepts = true;
    std::vector<Tessarin::Tellarion::ISharedObject*> accepted;
    std::vector<Pass> passed;
};

}  // namespace

TEST_F(ImageStackScreen, ASharedObjectIsAcceptedFirstAndHandedOnWithItsCompanions)
{
    Tessarin::Tellarion::ISharedObject object;
    Tessarin::Tellarion::ISharedObject companion;
    using Pass = SharingImageStack::Pass;
    struct Case {
        bool withObject;
        bool withFirst;
        bool withThird;
        // The second companion is never set in these cases, so a pair is expected with null in its
        // last place.
        std::vector<Pass> passed;
    };
    // Without the principal object nothing is handed on, whatever the companions.
    for (const Case& c : {Case{false, true, true, {}}, Case{true, false, false, {}},
                          Case{true, true, false, {{"pair", &object, &companion, nullptr}}},
                          Case{true, false, true, {{"third", &object, &companion, nullptr}}}}) {
        SCOPED_TRACE(testing::Message() << c.withObject << c.withFirst << c.withThird);
        SharingImageStack screen;
        screen.principal = c.withObject ? &object : nullptr;
        // One companion object serves for both roles, and the recorded kind tells which way it was
        // handed on.
        screen.first = c.withFirst ? &companion : nullptr;
        screen.third = c.withThird ? &companion : nullptr;
        // A missing principal object is no failure: the build succeeds and simply has nothing to
        // accept.
        EXPECT_TRUE(Build(screen));
        EXPECT_EQ(screen.accepted.size(), c.withObject ? 1u : 0u);
        EXPECT_EQ(screen.passed, c.passed);
    }

    SharingImageStack refusing;
    refusing.principal = &object;
    refusing.accepts = false;
    // The loop's builds have filled the record, so it is emptied before the check that no control
    // was requested.
    m_factory = RecordingFactory();
    EXPECT_FALSE(Build(refusing));
    EXPECT_TRUE(m_factory.calls.empty()) << "a refused object leaves the controls unmade";
    EXPECT_EQ(refusing.GetConfigurationAt(0)->GetNumberOfRegions(), 23);
}
