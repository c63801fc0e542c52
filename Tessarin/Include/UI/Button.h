#pragma once

#include "UI/IButton.h"

#include <cstdint>
#include <string>

namespace Tessarin::UI {

// A push button, or with a state set a push-like toggle button whose pressed state the native control keeps and
// whose set only decides whether it is enabled.
// Each Create takes the workflow and the parent window (may be null) and answers whether the native window exists;
// a bound form attaches its binding before the window is made.
class Button : public IButton {
public:
    Button();
    ~Button() override;

    // A toggle button standing for the identifier; enabled while the state set's parent state is valid.
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, bool flat, int32_t controlID,
                const Type::SelectionSet& stateSet);
    // A push button that submits the command; enabled while the workflow enables the command.
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, bool flat,
                const Type::CommandID& command);
    // A push button without binding.
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, bool flat);

private:
    // The plain window's form makes no button: callers take one of the forms above.
    using IButton::Create;
};

}  // namespace Tessarin::UI
