#pragma once

#include "UI/IDocumentWindow.h"

namespace Tessarin::UI {

// The portable document window: lays its document's workflow out in its client area and closes when that
// workflow agrees. Document classes of an application derive from it and supply the workflow.
class DocumentWindow : public IDocumentWindow {
public:
    DocumentWindow();
    ~DocumentWindow() override;

    // The workflow's layout gets the client area; nothing without a workflow.
    void OnSize() override;
    // The workflow and every child it embeds must agree; true without a workflow.
    bool OnClose() override;
    // The larger and smaller font keys too.
    bool AcceptsNavigationKey(int32_t code) override;
};

}  // namespace Tessarin::UI
