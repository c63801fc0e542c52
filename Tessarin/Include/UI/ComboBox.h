#pragma once

#include "UI/IControl.h"

#include <cstdint>
#include <string>

namespace Tessarin::UI {

// A drop-down list of the items its source gives for the state set; the current row is the item selected there,
// and picking a row selects its item.
// Each Create takes the workflow and the parent window (may be null) and answers whether the native window exists;
// a bound form attaches its binding before the window is made.
class ComboBox : public IControl {
public:
    ComboBox();
    ~ComboBox() override;

    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, Workflow::DataContext* dataContext,
                Workflow::IDataSelectionAccess<std::string>* source, const Type::SelectionSet& stateSet,
                const Type::SelectionSet& refreshSet);
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent);

protected:
    bool KeepsItsKeys() override { return true; }

private:
    // The plain window's form makes no combo box: callers take one of the forms above.
    using IControl::Create;
};

}  // namespace Tessarin::UI
