#pragma once

#include "UI/IControl.h"

#include <cstdint>
#include <string>

namespace Tessarin::UI {

// An edit of a data item's text: it shows the value and writes what is typed once the user pauses (250 ms) or
// the focus moves away.
// Each Create takes the workflow and the parent window (may be null) and answers whether the native window exists;
// a bound form attaches its binding before the window is made.
class Edit : public IControl {
public:
    Edit();
    ~Edit() override;

    // A one-line edit of the Datum.
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, Workflow::DataContext* dataContext,
                Workflow::IDataAccess<std::string>* source, const Type::BaseID& datum,
                const Type::SelectionSet& refreshSet);
    // An edit of the given EditOption bits without binding.
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, uint32_t editOptions);

protected:
    bool KeepsItsKeys() override { return true; }

private:
    // The plain window's form makes no edit field: callers take one of the forms above.
    using IControl::Create;
};

}  // namespace Tessarin::UI
