#pragma once

#include "UI/IControl.h"

#include <cstdint>
#include <string>

namespace Tessarin::UI {

// A static text: the value of a data item, or a fixed text. It takes no focus.
// Each Create takes the workflow and the parent window (may be null) and answers whether the native window exists;
// a bound form attaches its binding before the window is made.
class Static : public IControl {
public:
    Static();
    ~Static() override;

    // Shows the Datum's value, read again on every change of the Datum and of the refresh set; empty and disabled
    // while the source cannot answer.
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, Workflow::DataContext* dataContext,
                Workflow::IDataAccess<std::string>* source, const Type::BaseID& datum,
                const Type::SelectionSet& refreshSet);
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text);

private:
    // The plain window's form makes no static text: callers take one of the forms above.
    using IControl::Create;
};

}  // namespace Tessarin::UI
