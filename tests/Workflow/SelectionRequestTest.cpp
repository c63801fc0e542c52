#include "UI/PickResults.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionRequest.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Tessarin::Workflow;
using Tessarin::Type::Selection;
using Tessarin::Type::SelectionBase;
using Tessarin::Type::SelectionSet;
using Tessarin::UI::PickResults;

TESSARIN_SELECTION_SET(RequestTest, Items)
TESSARIN_SELECTION_SET(RequestTest, Other)
TESSARIN_SELECTION_SET(RequestTest, Missing)

namespace {

// A workflow stand-in with one multiple-selection set whose validation can be refused.
class RequestWorkflow : public SelectionContext {
public:
    RequestWorkflow()
    {
        CreateSelectionSet(SelectionSet_RequestTest::Items(), false, -1, false, false);
        CreateSelectionSet(SelectionSet_RequestTest::Other(), false, -1, false, false);
    }
    bool OnValidate(const SelectionSet&, const Selection&, const std::set<int>&) override
    {
        if (onValidate)
            onValidate();
        return allow;
    }

    bool Main(int item, const SelectionSet& set = SelectionSet_RequestTest::Items())
    {
        return IsSelected(set, item).IsTrue();
    }
    bool Hover(int item)
    {
        SelectionBase hover;
        GetHoverSelection(SelectionSet_RequestTest::Items(), hover);
        return hover.IsSelected(item);
    }
    bool Focus(int item)
    {
        SelectionBase focus;
        GetFocusSelection(SelectionSet_RequestTest::Items(), focus);
        return focus.IsSelected(item);
    }

    bool allow = true;
    std::function<void()> onValidate;
};

SelectionRequest Request(int item, int mode)
{
    return SelectionRequest(SelectionSet_RequestTest::Items(), item, mode);
}

}  // namespace

TEST(SelectionRequest, AToggleSwitchesTheSelectionButOnlySelectsTheHover)
{
    RequestWorkflow workflow;
    const SelectionRequest toggle = Request(4, 3);
    toggle.Apply(&workflow);
    EXPECT_TRUE(workflow.Main(4));
    toggle.ApplyHover(&workflow);
    EXPECT_TRUE(workflow.Hover(4));
    toggle.Apply(&workflow);
    EXPECT_FALSE(workflow.Main(4));
    toggle.ApplyHover(&workflow);
    EXPECT_TRUE(workflow.Hover(4));
}

TEST(SelectionRequest, AnUnselectLeavesAllThreePartsAndIsIgnoredByHoverAndFocus)
{
    RequestWorkflow workflow;
    const SelectionRequest select = Request(2, 1);
    select.Apply(&workflow);
    select.ApplyHover(&workflow);
    select.ApplyFocus(&workflow);
    ASSERT_TRUE(workflow.Main(2) && workflow.Hover(2) && workflow.Focus(2));
    const SelectionRequest unselect = Request(2, 2);
    unselect.ApplyHover(&workflow);
    unselect.ApplyFocus(&workflow);
    EXPECT_TRUE(workflow.Hover(2) && workflow.Focus(2));
    unselect.Apply(&workflow);
    EXPECT_FALSE(workflow.Main(2));
    EXPECT_FALSE(workflow.Hover(2));
    EXPECT_FALSE(workflow.Focus(2));
}

TEST(SelectionRequest, ModeBitsDecideTheKindAndClearOnMissChangesNothingHere)
{
    struct Case {
        int mode;
        bool select, unselect, toggle, clearOnMiss;
    };
    for (const Case& c : {Case{0, false, false, false, false}, Case{1, true, false, false, false},
                          Case{2, false, true, false, false}, Case{3, false, false, true, false},
                          Case{9, true, false, false, true}, Case{11, false, false, true, true}}) {
        const SelectionRequest request = Request(1, c.mode);
        EXPECT_EQ(request.IsSelect(), c.select) << c.mode;
        EXPECT_EQ(request.IsUnselect(), c.unselect) << c.mode;
        EXPECT_EQ(request.IsToggle(), c.toggle) << c.mode;
        EXPECT_EQ(request.IsClearOnMiss(), c.clearOnMiss) << c.mode;
    }
    for (int mode : {0, 1, 9}) {
        RequestWorkflow workflow;
        const SelectionRequest request = Request(5, mode);
        request.Apply(&workflow);
        request.ApplyHover(&workflow);
        request.ApplyFocus(&workflow);
        EXPECT_TRUE(workflow.Main(5) && workflow.Hover(5) && workflow.Focus(5)) << "mode " << mode;
    }
    EXPECT_EQ(Request(5, 9).GetSelectionSet().GetName(), "SelectionSet_RequestTest::Items");
    EXPECT_EQ(Request(5, 9).GetItem(), 5);
}

TEST(SelectionRequest, ListsGoOnPastFailuresAndRefusals)
{
    RequestWorkflow workflow;
    std::vector<SelectionRequest> requests{SelectionRequest(SelectionSet_RequestTest::Missing(), 1, 1),
                                           Request(6, 1), SelectionRequest(SelectionSet_RequestTest::Other(), 2, 3)};
    SelectionRequest::ApplyAll(requests, &workflow);
    EXPECT_TRUE(workflow.Main(6));
    EXPECT_TRUE(workflow.Main(2, SelectionSet_RequestTest::Other()));
    SelectionRequest::ApplyHoverAll(requests, &workflow);
    SelectionRequest::ApplyFocusAll(requests, &workflow);
    EXPECT_TRUE(workflow.Hover(6) && workflow.Focus(6));

    workflow.allow = false;
    Request(7, 1).Apply(&workflow);
    EXPECT_FALSE(workflow.Main(7)) << "a vetoed select is dropped";

    // A hook that empties the list being applied does not cut the walk short.
    workflow.allow = true;
    std::vector<SelectionRequest> changing{Request(8, 1), Request(9, 1)};
    workflow.onValidate = [&] { changing.clear(); };
    SelectionRequest::ApplyAll(changing, &workflow);
    EXPECT_TRUE(workflow.Main(8) && workflow.Main(9));
}

TEST(PickResults, FlagsChooseTheSetsAndEachNameIsHeldOnce)
{
    PickResults pick;
    pick.InsertByFlags(SelectionSet_RequestTest::Items(), 15);
    pick.InsertByFlags(SelectionSet_RequestTest::Other(), 0);
    pick.InsertByFlags(SelectionSet_RequestTest::Other(), 16);
    pick.InsertByFlags(SelectionSet("SelectionSet_RequestTest::Items", "elsewhere.cpp", 7), 15);
    for (int which = 0; which < 4; ++which) {
        ASSERT_EQ(pick.GetSelectionSets(which).size(), 1u) << which;
        EXPECT_EQ(pick.GetSelectionSets(which).begin()->GetName(), "SelectionSet_RequestTest::Items");
    }
    pick.InsertByFlags(SelectionSet_RequestTest::Other(), 8 | 4);
    EXPECT_EQ(pick.GetSelectionSets(3).size(), 2u);
    EXPECT_EQ(pick.GetSelectionSets(2).size(), 2u);
    EXPECT_EQ(pick.GetSelectionSets(0).size(), 1u);
}
