#pragma once

#include "Tools/Box2D.h"
#include "Type/BaseID.h"
#include "Workflow/IWorkflow.h"

#include <cstddef>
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

    static constexpr int kNumberOfConfigurations = 1;

    // One control's region: its name, tab order and rectangles (x, y, width, height) in the three table designs,
    // and its font sizes in points at the normal and the big font scale.
    struct Placement {
        const char* name;
        const char* tabOrder;
        Tools::Box2D<float> designs[3];
        const char* normalFont = "9";
        const char* bigFont = "27";
    };

    // The configuration set has one item per configuration, 0 to numberOfConfigurations - 1.
    explicit GeneratedLayout(const Type::SelectionSet& configurationSet,
                             int numberOfConfigurations = kNumberOfConfigurations);
    ~GeneratedLayout() override;

    // The configuration set: an item counts as selected when it is the shown configuration; the items of the
    // configurations are allowed, every other item refused.
    int GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* selected) override;
    // Selecting the item of a configuration in the configuration set shows that configuration.
    void OnChange(const Type::SelectionSet& set, unsigned flags) override;
    // A parent workflow is asked first; then the configuration set has one item per configuration, (index, name).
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

protected:
    // The builder's first half: the configuration set, the layout's attributes, "Configuration 1" with its two
    // reference sizes and one region of 1 x 1 cells per control (control in cell (0, 0), no dividers, attributes
    // named after the control with its tab order and font sizes 9 and 27). The answer so far.
    bool BeginLayout(const char* name, const Tools::Vector2D<float>& small, const Tools::Vector2D<float>& large,
                     const Placement* placements, Pivra::IWidget2D* const* widgets, size_t count);
    // The second half, after the controls: the set-up step, then the layout shown in the parent's client area.
    bool EndLayout(IWindow* parent, bool ok);

    // One configuration of 1 x 1 regions, one per placement, each holding the widget of the same place; the
    // configuration made.
    Pivra::Configuration2D* AddPlacedConfiguration(const char* name, const Tools::Vector2D<float>& small,
                                                   const Tools::Vector2D<float>& large, const Placement* placements,
                                                   Pivra::IWidget2D* const* widgets, size_t count);
    // The layout finalised, configuration 0 shown in the parent's client area (when there is a parent) and the
    // parent attached.
    void ShowBuiltLayout(IWindow* parent);

private:
    Type::SelectionSet m_configurationSet;
    int m_numberOfConfigurations;
};

}  // namespace Tessarin::UI
