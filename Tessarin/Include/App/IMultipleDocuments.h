#pragma once

#include "App/IFull.h"
#include "Tools/FilePath.h"
#include "Workflow/IDataSelectionAccess.h"
#include "Workflow/StandardCommands.h"

#include <string>
#include <vector>

namespace Tessarin::UI {
class IDocumentWindow;
}

namespace Tessarin::App {

// The multiple-document application: its main window is a frame whose client area holds one document window
// per open document. Each document carries its own workflow; the active document's workflow is the active
// workflow, whose menu the frame shows. The set SelectionSet_App::IMultipleDocuments::Document lists the open
// documents.
class IMultipleDocuments : public IFull, public Workflow::IDataSelectionAccess<std::string> {
public:
    // Document paths longer than this are listed shortened to it.
    static constexpr size_t kListedPathLength = 40;

    IMultipleDocuments() = default;
    explicit IMultipleDocuments(IMultipleDocuments* owner) : IFull(owner) {}

    // Every document agrees to close (the implementation asks them in order).
    bool CanExit() override;
    // A frame titled "My Tessarin Application" at (50, 50), 800 by 800, shown; the implementation owns it.
    virtual UI::IWindow* CreateMainWindow();
    // A new document window, not yet created; the path is not used here.
    virtual UI::IDocumentWindow* CreateDocumentWindow(const Tools::FilePath& path);
    // Creates the window in the frame and shows it as the active document; the implementation owns it from
    // then on. False without implementation.
    virtual bool AddDocument(UI::IDocumentWindow* document);
    // In order of addition; empty without implementation.
    virtual std::vector<UI::IDocumentWindow*> GetDocuments();
    virtual void WindowCascade();
    virtual void WindowTile();
    // The open documents, for the document set: each item's number stands for its window (see
    // GetDocumentOfItem), its text is the document's path, at most 40 characters of it. False for another set
    // or when no document is open.
    bool GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                           std::vector<std::pair<int, std::string>>& items) override;
    // The document window an item of the document set stands for; null when it is not open.
    virtual UI::IDocumentWindow* GetDocumentOfItem(int item);

    // Creates the document set on the workflow (single, no default, single hover and focus items).
    static bool CreateDocumentSelectionSet(Workflow::IWorkflow* workflow, const Type::CallerID& caller);
    // A path as the document list shows it: whole up to 40 characters, else its first 5, "..." and its last 32.
    static std::string ListedPath(const std::string& path);

protected:
    IMultipleDocuments* GetDocumentsImplementation() const;
};

// The base of a multiple-document application's class: it makes and owns its platform implementation.
class MultipleDocuments : public IMultipleDocuments {
public:
    MultipleDocuments();
};

}  // namespace Tessarin::App
