/*
 * Builds a screen's layout from tables of configurations, placements, members and child workflows.
 * BuildFromTables creates the selection set, embeds the children, matches placements to widgets by
 * name, creates the member controls and finally shows the result. BeginLayout and EndLayout offer
 * the same start and finish to a caller with one configuration that creates its controls in
 * between. Errors travel along in a bool, so a layout is still placed and shown after a failed
 * step. The selection methods then keep the active configuration and the selection set in step.
 */
#include "GLUI/ScreenBases/GeneratedLayout.h"

#include "Pivra/Attributes.h"
#include "Pivra/Configuration2D.h"
#include "Pivra/Region2D.h"
#include "Platform/User.h"
#include "UI/IWindow.h"

#include <cstring>

namespace Tessarin::UI {

namespace {

const char* const kGeneratedNormalFont = "9";
const char* const kGeneratedBigFont = "27";

// Compares the text of the names, returns the first match if a name occurs twice, and null if it
// does not occur.
Pivra::IWidget2D* FindNamedWidget(const std::vector<GeneratedLayout::NamedWidget>& widgets, const char* name)
{
    for (const GeneratedLayout::NamedWidget& widget : widgets)
        if (std::strcmp(widget.first, name) == 0)
            return widget.second;
    return nullptr;
}

}  // namespace

// The count given here serves the selection methods until AddConfigurations replaces it with the
// number of tables.
GeneratedLayout::GeneratedLayout(const Type::SelectionSet& configurationSet, int numberOfConfigurations)
    : m_configurationSet(configurationSet), m_generatedConfigurations(numberOfConfigurations)
{
}

GeneratedLayout::~GeneratedLayout() = default;

bool GeneratedLayout::CreateSelectionSets(Workflow::SelectionContext* context, const Type::BaseID& dependency)
{
    const Type::SelectionSet parent(dependency.GetName(), dependency.GetSourceFile(), dependency.GetLine(),
                                    dependency.GetCaller());
    return context->CreateSelectionSet(m_configurationSet, true, parent, 0, true, true).IsTrue();
}

bool GeneratedLayout::AcceptLinkedWorkflow(Workflow::IWorkflow*)
{
    return true;
}

Workflow::IWorkflow* GeneratedLayout::GetLinkedWorkflow()
{
    return nullptr;
}

// This and the next two defaults mean "no such partner"; GeneratedWorkflowBase::OnControlsCreated
// tests for null before connecting.
Workflow::IWorkflow* GeneratedLayout::GetLinkedWorkflow2()
{
    return nullptr;
}

Workflow::IWorkflow* GeneratedLayout::GetLinkedWorkflow3()
{
    return nullptr;
}

Workflow::IWorkflow* GeneratedLayout::GetLinkedWorkflow4()
{
    return nullptr;
}

void GeneratedLayout::ConnectLinkedPair(Workflow::IWorkflow*, Workflow::IWorkflow*) {}

// An override must accept null for the second or the third workflow, since one of them is enough
// to trigger the call.
void GeneratedLayout::ConnectLinkedTriple(Workflow::IWorkflow*, Workflow::IWorkflow*, Workflow::IWorkflow*) {}

void GeneratedLayout::ConnectControls() {}

bool GeneratedLayout::BeginSelectionSets()
{
    // The selection set is created before a linked workflow is offered, and a failure here means
    // the linked one is not asked.
    bool ok = CreateSelectionSets(this, Type::BaseID());
    if (Workflow::IWorkflow* linked = GetLinkedWorkflow())
        ok = ok && AcceptLinkedWorkflow(linked);
    return ok;
}

void GeneratedLayout::AddConfigurations(const char* name, const ConfigurationTable* tables, size_t tableCount,
                                        Pivra::IWidget2D* const* widgets)
{
    Pivra::Specification2D::SetAttributes(Pivra::Attributes(name));
    for (size_t t = 0; t < tableCount; ++t) {
        const ConfigurationTable& table = tables[t];
        AddPlacedConfiguration(table.name, table.small, table.large, table.placements, widgets, table.count);
        // The widgets of all tables lie in one flat array. With tables of 5 and 3 placements, the
        // second table starts at widgets[5].
        widgets += table.count;
    }
    m_generatedConfigurations = static_cast<int>(tableCount);
}

Pivra::Configuration2D* GeneratedLayout::AddPlacedConfiguration(const char* name, const Tools::Vector2D<float>& small,
                                                                const Tools::Vector2D<float>& large,
                                                                const Placement* placements,
                                                                Pivra::IWidget2D* const* widgets, size_t count)
{
    Pivra::Configuration2D* configuration = FindConfiguration(AddConfiguration(Pivra::Attributes(name)));
    configuration->SetReferenceSizes(small, large);
    for (size_t i = 0; i < count; ++i) {
        const Placement& placement = placements[i];
        Pivra::Attributes attributes(placement.name);
        // A null font in the placement selects the default, so a row can override the normal size,
        // the big size, both or neither.
        attributes.Set(Datum_Configuration2D::TabOrder(), placement.tabOrder)
            .Set(Datum_Region2D::NormalFontSize(),
                 placement.normalFont != nullptr ? placement.normalFont : kGeneratedNormalFont)
            .Set(Datum_Region2D::BigFontSize(), placement.bigFont != nullptr ? placement.bigFont : kGeneratedBigFont);
        Pivra::Region2D* region = configuration->FindRegion(configuration->AddRegion(1, 1, placement.designs, attributes));
        region->SetWidget(0, 0, widgets[i]);
        region->GetTableDesign().SetDividerThickness(0);
    }
    return configuration;
}

bool GeneratedLayout::BuildFromTables(IWindow* parent, const LayoutTables& tables)
{
    std::vector<Workflow::IWorkflow*> children;
    // BeginSelectionSets is evaluated as an argument, so the selection set is created before the
    // first child is fetched.
    bool ok = EmbedChildren(parent, tables.children, tables.childCount, BeginSelectionSets(), children);

    std::vector<NamedWidget> widgets = MemberWidgets(tables.members, tables.memberCount);
    // Index i fits both lists because EmbedChildren stores an entry for a null child too. Children
    // follow the members, so a member wins if both have the same name.
    for (size_t i = 0; i < tables.childCount; ++i)
        widgets.emplace_back(tables.children[i].name, children[i]);
    PlaceConfigurations(tables.name, tables.configurations, tables.configurationCount, widgets);

    std::vector<const LayoutMember*> creationOrder;
    for (size_t i = 0; i < tables.memberCount; ++i)
        creationOrder.push_back(&tables.members[i]);
    // Controls are created in the order of the member table, and not at all if an earlier step
    // failed.
    ok = ok && CreateMembers(parent, creationOrder);
    return EndLayout(parent, ok);
}

std::vector<GeneratedLayout::NamedWidget> GeneratedLayout::MemberWidgets(const LayoutMember* members, size_t count)
{
    std::vector<NamedWidget> widgets;
    for (size_t i = 0; i < count; ++i)
        widgets.emplace_back(members[i].GetName(), members[i].GetWidget());
    return widgets;
}

bool GeneratedLayout::EmbedChildren(IWindow* parent, const ChildMember* children, size_t count, bool ok,
                                    std::vector<Workflow::IWorkflow*>& fetched)
{
    fetched.clear();
    for (size_t i = 0; i < count; ++i) {
        Workflow::IWorkflow* child = children[i].fetch();
        // Stored before the null test, and also after a failure, to keep this list parallel to the
        // children table.
        fetched.push_back(child);
        // A missing child is not an error; its placement simply finds a null widget.
        if (child == nullptr)
            continue;
        ok = ok && Embed(child, 0).IsTrue();
        ok = ok && child->UpdateLayout(parent);
    }
    return ok;
}

void GeneratedLayout::PlaceConfigurations(const char* name, const ConfigurationTable* tables, size_t tableCount,
                                          const std::vector<NamedWidget>& widgets)
{
    // Holds one entry per placement across all tables, in table order, as AddConfigurations
    // expects. A widget placed in two configurations appears twice.
    std::vector<Pivra::IWidget2D*> placed;
    for (size_t t = 0; t < tableCount; ++t)
        for (size_t p = 0; p < tables[t].count; ++p)
            placed.push_back(FindNamedWidget(widgets, tables[t].placements[p].name));
    AddConfigurations(name, tables, tableCount, placed.data());
}

bool GeneratedLayout::CreateMembers(IWindow* parent, const std::vector<const LayoutMember*>& order)
{
    // The parent's handle is needed below, so a null parent fails here, although ShowBuiltLayout
    // accepts one.
    if (parent == nullptr)
        return false;
    LayoutControlFactory plain;
    LayoutControlFactory& factory = m_factory != nullptr ? *m_factory : plain;
    for (const LayoutMember* member : order) {
        // A control that already has a window under this parent is kept, so a second build on the
        // same parent does not create it again. A window under another parent does not count.
        if (HWND existing = member->GetWindow()->GetHandle())
            if (::GetParent(existing) == parent->GetHandle())
                continue;
        // The first failure ends the loop, and the members after it are not created.
        if (!factory.Create(*member, this, parent))
            return false;
    }
    return true;
}

bool GeneratedLayout::BeginLayout(const char* name, const Tools::Vector2D<float>& small,
                                  const Tools::Vector2D<float>& large, const Placement* placements,
                                  Pivra::IWidget2D* const* widgets, size_t count)
{
    const bool ok = BeginSelectionSets();
    // Wraps the arguments as a table of one, so that both ways of building share
    // AddConfigurations. The widgets array must hold at least count entries, in placement order.
    const ConfigurationTable only{"Configuration 1", small, large, placements, count};
    AddConfigurations(name, &only, 1, widgets);
    return ok;
}

bool GeneratedLayout::EndLayout(IWindow* parent, bool ok)
{
    // The connections are made before the layout is finalised, whatever ok says; ok is only handed
    // back to the caller.
    ConnectControls();
    ShowBuiltLayout(parent);
    return ok;
}

void GeneratedLayout::ShowBuiltLayout(IWindow* parent)
{
    Finalize();
    // A rebuilt layout returns to its first configuration before it is fitted to the parent's
    // client area.
    SetActiveConfiguration(0);
    if (parent != nullptr)
        SetRectangle(parent->GetClientRectangle());
    AttachWindow(parent);
}

int GeneratedLayout::GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* selected)
{
    if (!(set == m_configurationSet))
        return IWorkflow::GetSelectionStateHook(set, item, selected);
    if (selected != nullptr)
        *selected = item == GetActiveConfiguration();
    // With three configurations, items 0 to 2 give 1 and anything else gives 2.
    return item >= 0 && item < m_generatedConfigurations ? 1 : 2;
}

void GeneratedLayout::OnChange(const Type::SelectionSet& set, unsigned flags)
{
    // Other sets, and changes without bit 4, leave the layout alone.
    if (!(set == m_configurationSet) || (flags & 4) == 0)
        return;
    const int item = GetSelection(set);
    if (item >= 0 && item < m_generatedConfigurations)
        SetActiveConfiguration(item);
}

bool GeneratedLayout::GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                                        Items& items)
{
    if (Workflow::IWorkflow* parentWorkflow = GetParentWorkflow())
        if (parentWorkflow->GetSelectionItems(state, set, items))
            return true;
    if (!(set == m_configurationSet))
        return IWorkflow::GetSelectionItems(state, set, items);
    // The names come from the configurations themselves, while the range checks use
    // m_generatedConfigurations; the two have to agree in number.
    items = GetConfigurationNames();
    return true;
}

}  // namespace Tessarin::UI
