#pragma once

#include "UI/IControl.h"

#include <cstdint>
#include <string>

namespace Tessarin::UI {

// The steps the concrete controls' Create forms share. A bound form attaches its binding first, so that the
// listeners follow what it names before the window exists and the window pulls it when shown.

// Makes the control's native window under the parent implementation, after attaching the binding when one is given;
// true when the window exists.
bool CreateBound(IControl& control, Workflow::IWorkflow* workflow, IWindow* parentImplementation, uint32_t typeCode,
                 IControl::CreateRecord record, const IControl::ControlFlow* flow);
// A check box or radio button standing for the identifier, bound to the state set when one is given.
bool CreateChoice(IControl& control, Workflow::IWorkflow* workflow, IWindow* parentImplementation, uint32_t typeCode,
                  const std::string& text, int32_t controlID, const Type::SelectionSet* stateSet);
// A slider, spinner, scroll bar or progress bar, bound to the state set when one is given.
bool CreateRange(IControl& control, Workflow::IWorkflow* workflow, IWindow* parentImplementation, uint32_t typeCode,
                 bool inverted, const Type::SelectionSet* stateSet);
// The binding of a list or combo box: its items from the source for the state set, read again on changes of the
// data context and of the refresh set.
IControl::ControlFlow MakeSelectionFlow(Workflow::IWorkflow* workflow, Workflow::DataContext* dataContext,
                                        Workflow::IDataSelectionAccess<std::string>* source,
                                        const Type::SelectionSet& stateSet, const Type::SelectionSet& refreshSet);

}  // namespace Tessarin::UI
