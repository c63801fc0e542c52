#pragma once

#include "UI/IListBox.h"

#include <cstdint>
#include <string>

namespace Tessarin::UI {

// A list of the items its source gives for the state set, in the source's order; the rows selected are the items
// selected in the set. One column scrolled vertically, or rows flowing into columns scrolled horizontally.
// Each Create takes the workflow and the parent window (may be null) and answers whether the native window exists;
// a bound form attaches its binding before the window is made.
class ListBox : public IListBox {
public:
    ListBox();
    ~ListBox() override;

    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, bool singleColumn, Workflow::DataContext* dataContext,
                Workflow::IDataSelectionAccess<std::string>* source, const Type::SelectionSet& stateSet,
                const Type::SelectionSet& refreshSet);
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, bool singleColumn);

protected:
    bool KeepsItsKeys() override { return true; }
    bool IsList() override { return true; }

private:
    // The plain window's form makes no list box: callers take one of the forms above.
    using IListBox::Create;
};

}  // namespace Tessarin::UI
