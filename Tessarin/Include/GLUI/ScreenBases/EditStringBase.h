#pragma once

#include "UI/Button.h"
#include "UI/Edit.h"
#include "GLUI/Overlays/PivraResize.h"
#include "UI/Static.h"
#include "Workflow/IWorkflow.h"

#include <string>
#include <utility>
#include <vector>

TESSARIN_SELECTION_SET(EditStringBase, ActiveConfiguration)

// The generated layout of the string editor: a label above a one-line edit, OK and Cancel below, and the place of
// the resize grip in the bottom-right corner, in one configuration, "Configuration 1". The set
// SelectionSet_EditStringBase::ActiveConfiguration names the shown configuration; its one item is 0.
class EditStringBase : public Tessarin::Workflow::IWorkflow {
public:
    using Items = std::vector<std::pair<int, std::string>>;
    using IWorkflow::GetSelectionItems;

    EditStringBase();
    ~EditStringBase() override;

    // Creates the set, lays out the five regions and makes the controls in the parent; the creations stop at the
    // first failure, the rest always runs. The answer is whether everything succeeded.
    bool BuildLayout(Tessarin::UI::IWindow* parent) override;
    // The configuration set: an item counts as selected when it is the shown configuration; 0 is allowed, every
    // other item refused.
    int GetSelectionStateHook(const Tessarin::Type::SelectionSet& set, int item, bool* selected) override;
    // Selecting 0 in the configuration set shows configuration 0.
    void OnChange(const Tessarin::Type::SelectionSet& set, unsigned flags) override;
    // A parent workflow is asked first; then the configuration set has its one item, (0, "Configuration 1").
    bool GetSelectionItems(Tessarin::Workflow::SelectionContextState& state, const Tessarin::Type::SelectionSet& set,
                           Items& items) override;

    // The hooks of the generated layout, in their order.
    // Creates SelectionSet_EditStringBase::ActiveConfiguration in the context with the dependency as its parent.
    virtual bool CreateSelectionSets(Tessarin::Workflow::SelectionContext* context,
                                     const Tessarin::Type::BaseID& dependency);
    // Whether a linked workflow may join the layout; true.
    virtual bool AcceptLinkedWorkflow(Tessarin::Workflow::IWorkflow* workflow);
    // The workflow linked to the layout; none.
    virtual Tessarin::Workflow::IWorkflow* GetLinkedWorkflow();
    // Runs once the controls exist; nothing here.
    virtual void ConnectControls();

    static constexpr int kNumberOfConfigurations = 1;

protected:
    Tessarin::UI::Static m_staticLabel;
    Tessarin::UI::Edit m_editString;
    Tessarin::UI::Button m_butOK;
    Tessarin::UI::Button m_butCancel;
    Tessarin::UI::PivraResize m_pivraResize;
};
