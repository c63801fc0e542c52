#pragma once

#include "Type/BaseID.h"
#include "UI/ITopLevelWindow.h"

namespace Tessarin::UI {

// A dialog window, shown modeless or run modally.
class IDialog : public ITopLevelWindow {
public:
    IDialog() = default;
    explicit IDialog(IDialog* owner) : ITopLevelWindow(owner) {}
    ~IDialog() override;

    // The implementation's modal run: creates the window, disables the parent, runs until the window is gone and
    // enables the parent again. The parent is the parent's implementation and is passed on as it is. The run
    // itself answers the empty command; UI::Dialog overrides this with the run through a modal workflow, which
    // answers the closing command.
    virtual Type::CommandID DoModal(Workflow::IWorkflow* workflow, const std::string& title, IWindow* parent,
                                    const Point& position, const Point& size);
    // The workflow the dialog shows; none here.
    virtual Workflow::IWorkflow* GetWorkflow() { return nullptr; }
};

}  // namespace Tessarin::UI
