#pragma once

#include "Tools/Box2D.h"
#include "Type/BaseID.h"
#include "GLUI/ScreenBases/LayoutMember.h"
#include "Workflow/IWorkflow.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::UI {

// What the generated layout classes of the developer monitors share: the hooks of the generated builder, the one
// configuration set that names the shown configuration, and the regions made from their design data.
class GeneratedLayout : public Workflow::IWorkflow {
public:
    using Items = std::vector<std::pair<int, std::string>>;
    using IWorkflow::GetSelectionItems;

    // One control's region: its name, tab order and rectangles (x, y, width, height) in the three table designs,
    // and its font sizes at the normal and the big scale (null: 9 and 27).
    struct Placement {
        const char* name;
        const char* tabOrder;
        Tools::Box2D<float> designs[3];
        const char* normalFont = nullptr;
        const char* bigFont = nullptr;
    };

    // One configuration of a generated layout: its name, its two reference sizes and its regions in order.
    struct ConfigurationTable {
        const char* name;
        Tools::Vector2D<float> small;
        Tools::Vector2D<float> large;
        const Placement* placements;
        size_t count;
    };

    // A child workflow shown as one widget of the layout: the name of its member and the fetch that fills the
    // member from its getter and answers it (null: no child).
    struct ChildMember {
        const char* name;
        std::function<Workflow::IWorkflow*()> fetch;
    };

    // A whole generated layout: its name, its configurations in index order, its control members in creation
    // order and its child workflows in declaration order.
    struct LayoutTables {
        const char* name;
        const ConfigurationTable* configurations;
        size_t configurationCount;
        const LayoutMember* members;
        size_t memberCount;
        const ChildMember* children = nullptr;
        size_t childCount = 0;
    };

    // A widget of the layout under the name its placements give.
    using NamedWidget = std::pair<const char*, Pivra::IWidget2D*>;

    // The configuration set selects among numberOfConfigurations configurations until the builder adds its own.
    explicit GeneratedLayout(const Type::SelectionSet& configurationSet, int numberOfConfigurations = 1);
    ~GeneratedLayout() override;

    // The configuration set: an item counts as selected when it is the shown configuration; 0 is allowed, every
    // other item refused.
    int GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* selected) override;
    // Selecting 0 in the configuration set shows configuration 0.
    void OnChange(const Type::SelectionSet& set, unsigned flags) override;
    // A parent workflow is asked first; then the configuration set has its one item, (0, "Configuration 1").
    bool GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                           Items& items) override;

    // The hooks of the generated builder, in their order.
    // Creates the configuration set (single selection, default item 0) in the context under the dependency.
    virtual bool CreateSelectionSets(Workflow::SelectionContext* context, const Type::BaseID& dependency);
    // Whether a linked workflow may join the layout; true.
    virtual bool AcceptLinkedWorkflow(Workflow::IWorkflow* workflow);
    // The workflows linked to the layout; none.
    virtual Workflow::IWorkflow* GetLinkedWorkflow();
    virtual Workflow::IWorkflow* GetLinkedWorkflow2();
    virtual Workflow::IWorkflow* GetLinkedWorkflow3();
    virtual Workflow::IWorkflow* GetLinkedWorkflow4();
    // Connect the linked workflows; nothing here.
    virtual void ConnectLinkedPair(Workflow::IWorkflow* first, Workflow::IWorkflow* fourth);
    virtual void ConnectLinkedTriple(Workflow::IWorkflow* first, Workflow::IWorkflow* second,
                                     Workflow::IWorkflow* third);
    // Runs once the controls exist; nothing here.
    virtual void ConnectControls();

    // The configurations the set may select: those the builder added.
    int GetNumberOfGeneratedConfigurations() const { return m_generatedConfigurations; }

    // The factory that makes the members' controls; null for the plain one. The factory is the caller's.
    void SetControlFactory(LayoutControlFactory* factory) { m_factory = factory; }

protected:
    // The whole build from the tables: the opening steps, the children embedded and laid out in the parent, the
    // layout with every configuration, the controls made in order until one fails, ConnectControls, and
    // configuration 0 shown in the parent's client area. Whether the set, the acceptance, every embedding and child
    // layout and every creation succeeded.
    bool BuildFromTables(IWindow* parent, const LayoutTables& tables);
    // Each child fetched; one that is there is embedded at position 0 and lays itself out in the parent, both only
    // while ok holds. The answer so far; the children fetched, null ones included, in order.
    bool EmbedChildren(IWindow* parent, const ChildMember* children, size_t count, bool ok,
                       std::vector<Workflow::IWorkflow*>& fetched);
    // The members' widgets under their names.
    static std::vector<NamedWidget> MemberWidgets(const LayoutMember* members, size_t count);
    // AddConfigurations with each placement holding the widget of its name (none when no widget has that name).
    void PlaceConfigurations(const char* name, const ConfigurationTable* tables, size_t tableCount,
                             const std::vector<NamedWidget>& widgets);
    // Makes the members' windows in the order given while each succeeds; false at once without a parent, since
    // controls made without one would become top-level windows. A member whose window already stands in this
    // parent keeps it: a dialog lays its workflow out again in the same window after emptying the layout.
    bool CreateMembers(IWindow* parent, const std::vector<const LayoutMember*>& order);

    // The builder's opening steps: the configuration set, then the first linked workflow's acceptance.
    bool BeginSelectionSets();
    // Gives the layout its attributes and adds the configurations in order, each region of 1 x 1 cells with its
    // widget (the widgets of all tables in one list, row after row; null leaves a cell empty) in cell (0, 0), no
    // dividers, attributes named after the control with its tab order and font sizes.
    void AddConfigurations(const char* name, const ConfigurationTable* tables, size_t tableCount,
                           Pivra::IWidget2D* const* widgets);
    // The builder's first half for a layout of one configuration, "Configuration 1": the opening steps and the
    // configuration with its regions. The answer so far.
    bool BeginLayout(const char* name, const Tools::Vector2D<float>& small, const Tools::Vector2D<float>& large,
                     const Placement* placements, Pivra::IWidget2D* const* widgets, size_t count);
    // The second half, after the controls: the set-up step, then the layout shown in the parent's client area.
    bool EndLayout(IWindow* parent, bool ok);

    // One configuration of 1 x 1 regions, one per placement, each holding the widget of the same place; the
    // configuration made. It leaves the number of configurations the set may select as it is.
    Pivra::Configuration2D* AddPlacedConfiguration(const char* name, const Tools::Vector2D<float>& small,
                                                   const Tools::Vector2D<float>& large, const Placement* placements,
                                                   Pivra::IWidget2D* const* widgets, size_t count);
    // The layout finalised, configuration 0 shown in the parent's client area (when there is a parent) and the
    // parent attached.
    void ShowBuiltLayout(IWindow* parent);

private:
    Type::SelectionSet m_configurationSet;
    int m_generatedConfigurations;
    LayoutControlFactory* m_factory = nullptr;
};

}  // namespace Tessarin::UI
