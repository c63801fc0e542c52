#pragma once

#include "Tools/FilePath.h"
#include "UI/IWindow.h"

#include <string>

namespace Tessarin::UI {

// A document window of a multiple-document application: a child of the frame's client area that shows one
// document's workflow. The application gives it its path and creates it inside its frame.
class IDocumentWindow : public IWindow {
public:
    IDocumentWindow() = default;
    explicit IDocumentWindow(IDocumentWindow* owner) : IWindow(owner) {}
    ~IDocumentWindow() override;

    using IWindow::Create;
    // Makes the native window in the parent, which must be a frame (given as a portable window or as its
    // implementation); the position and size are the system's.
    virtual bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title,
                        const Point& position, const Point& size);
    // The document's workflow: none here; a document class of the application supplies it.
    virtual Workflow::IWorkflow* GetWorkflow() { return nullptr; }
    // Called by the application once the document is added; nothing here.
    virtual void OnDocumentAdded() {}
    // The path titles the window with its file name without extension, "(unknown)" when that is empty.
    virtual void SetDocumentPath(const Tools::FilePath& path);
    virtual Tools::FilePath GetDocumentPath();
};

}  // namespace Tessarin::UI
