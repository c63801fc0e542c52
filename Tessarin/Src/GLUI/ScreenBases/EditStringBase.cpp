/*
 * Builds the layout of a small text entry dialog and ties its single configuration to a selection
 * set. BuildLayout creates the selection set, places a region for each control, creates the
 * controls, and then connects, finalises and sizes the result. Afterwards the selection methods
 * report the active configuration and switch it when the set changes. The linked workflow
 * functions here supply no partner, so that step is skipped unless GetLinkedWorkflow returns one.
 */
#include "GLUI/ScreenBases/EditStringBase.h"

#include "Pivra/Attributes.h"
#include "Pivra/Configuration2D.h"
#include "Pivra/Region2D.h"

#include <iterator>

using Tessarin::Pivra::Attributes;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;

namespace {

// One control's region: its name, tab order and rectangles (x, y, width, height) in the three table designs.
struct EditStringPlacement {
    const char* name;
    const char* tabOrder;
    Box2D<float> designs[3];
};

const char* const kEditStringConfigurationName = "Configuration 1";
const char* const kEditStringNormalFont = "9";
const char* const kEditStringBigFont = "27";

// Row i is paired with entry i of the widgets array in BuildLayout, and the names are not
// compared. Reorder or extend both together.
const EditStringPlacement kEditStringPlacements[] = {
    {"m_staticLabel", "0", {{12, 12, 144, 20}, {16, 164, 760, 20}, {16, 120, 760, 60}}},
    {"m_editString", "1", {{12, 32, 144, 20}, {16, 188, 760, 20}, {16, 184, 760, 60}}},
    {"m_butOK", "2", {{12, 68, 68, 20}, {324, 416, 68, 20}, {256, 392, 132, 44}}},
    {"m_butCancel", "3", {{88, 68, 68, 20}, {400, 416, 68, 20}, {396, 392, 132, 44}}},
    {"m_pivraResize", "4", {{156, 88, 12, 12}, {780, 436, 12, 12}, {780, 436, 12, 12}}},
};

}  // namespace

EditStringBase::EditStringBase() = default;

EditStringBase::~EditStringBase() = default;

bool EditStringBase::CreateSelectionSets(Tessarin::Workflow::SelectionContext* context,
                                         const Tessarin::Type::BaseID& dependency)
{
    // The parent set is rebuilt from the four parts of the dependency; BuildLayout passes a
    // default one.
    const Tessarin::Type::SelectionSet parent(dependency.GetName(), dependency.GetSourceFile(), dependency.GetLine(),
                                              dependency.GetCaller());
    return context->CreateSelectionSet(SelectionSet_EditStringBase::ActiveConfiguration(), true, parent, 0, true, true)
        .IsTrue();
}

bool EditStringBase::AcceptLinkedWorkflow(Tessarin::Workflow::IWorkflow*)
{
    return true;
}

Tessarin::Workflow::IWorkflow* EditStringBase::GetLinkedWorkflow()
{
    return nullptr;
}

void EditStringBase::ConnectControls() {}

bool EditStringBase::BuildLayout(Tessarin::UI::IWindow* parent)
{
    // A failure here does not end the method: the regions are still placed, but the && chain below
    // skips creating the controls.
    bool ok = CreateSelectionSets(this, Tessarin::Type::BaseID());
    if (Tessarin::Workflow::IWorkflow* linked = GetLinkedWorkflow())
        ok = ok && AcceptLinkedWorkflow(linked);

    Tessarin::Pivra::Specification2D::SetAttributes(Attributes("EditStringBase"));
    Tessarin::Pivra::Configuration2D* configuration =
        FindConfiguration(AddConfiguration(Attributes(kEditStringConfigurationName)));
    // The sizes match the table's designs. The grip ends at 156 + 12 = 168 and 88 + 12 = 100 in
    // the first design, and at 780 + 12 = 792 and 436 + 12 = 448 in the other two.
    configuration->SetReferenceSizes(Vector2D<float>(168, 100), Vector2D<float>(792, 448));
    Tessarin::Pivra::IWidget2D* const widgets[] = {&m_staticLabel, &m_editString, &m_butOK, &m_butCancel,
                                                   &m_pivraResize};
    for (size_t i = 0; i < std::size(kEditStringPlacements); ++i) {
        const EditStringPlacement& placement = kEditStringPlacements[i];
        Attributes attributes(placement.name);
        attributes.Set(Datum_Configuration2D::TabOrder(), placement.tabOrder)
            .Set(Datum_Region2D::NormalFontSize(), kEditStringNormalFont)
            .Set(Datum_Region2D::BigFontSize(), kEditStringBigFont);
        // Each region is a table of one row and one column, so its widget goes into cell (0, 0).
        Tessarin::Pivra::Region2D* region =
            configuration->FindRegion(configuration->AddRegion(1, 1, placement.designs, attributes));
        region->SetWidget(0, 0, widgets[i]);
        region->GetTableDesign().SetDividerThickness(0);
    }

    // The first control that fails stops the creation of those after it. Tab order does not depend
    // on this sequence, as it is set from the table above.
    ok = ok && m_butCancel.Create(this, parent, "Cancel", false);
    ok = ok && m_butOK.Create(this, parent, "OK", false);
    ok = ok && m_editString.Create(this, parent, 0u);
    ok = ok && m_pivraResize.Create(this, parent);
    ok = ok && m_staticLabel.Create(this, parent, "Edit:");

    // Runs even after a failed creation, so code placed in ConnectControls cannot assume that
    // every control has a window.
    ConnectControls();
    Finalize();
    SetActiveConfiguration(0);
    if (parent != nullptr)
        SetRectangle(parent->GetClientRectangle());
    return ok;
}

int EditStringBase::GetSelectionStateHook(const Tessarin::Type::SelectionSet& set, int item, bool* selected)
{
    if (!(set == SelectionSet_EditStringBase::ActiveConfiguration()))
        return IWorkflow::GetSelectionStateHook(set, item, selected);
    // The caller may pass null when it wants only the item's state.
    if (selected != nullptr)
        *selected = item == GetActiveConfiguration();
    // With one configuration, item 0 gives 1, while -1 or 1 gives 2.
    return item >= 0 && item < kNumberOfConfigurations ? 1 : 2;
}

void EditStringBase::OnChange(const Tessarin::Type::SelectionSet& set, unsigned flags)
{
    // Only changes that carry bit 4 are acted on: flags of 6 pass, flags of 3 are ignored.
    if (!(set == SelectionSet_EditStringBase::ActiveConfiguration()) || (flags & 4) == 0)
        return;
    const int item = GetSelection(set);
    // A selection outside the range, such as -1 for none, leaves the current configuration active.
    if (item >= 0 && item < kNumberOfConfigurations)
        SetActiveConfiguration(item);
}

bool EditStringBase::GetSelectionItems(Tessarin::Workflow::SelectionContextState& state,
                                       const Tessarin::Type::SelectionSet& set, Items& items)
{
    // The parent workflow is asked first, and its answer wins even for this class's own set.
    if (Tessarin::Workflow::IWorkflow* parentWorkflow = GetParentWorkflow())
        if (parentWorkflow->GetSelectionItems(state, set, items))
            return true;
    if (!(set == SelectionSet_EditStringBase::ActiveConfiguration()))
        return IWorkflow::GetSelectionItems(state, set, items);
    // The editor has its one configuration whether or not its layout is built now (or was built again).
    items.clear();
    items.emplace_back(0, kEditStringConfigurationName);
    return true;
}
