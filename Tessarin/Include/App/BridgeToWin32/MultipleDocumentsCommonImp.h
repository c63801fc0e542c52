#pragma once

#include "App/ApplicationImplementation.h"
#include "App/IMultipleDocuments.h"

#include <memory>
#include <vector>

namespace Tessarin::UI {
class IMenu;
}

namespace Tessarin::App {

// What every implementation of the multiple-document application keeps: the frame and the open documents, in
// order of addition, each with the item number that stands for it in the document set. Both are owned.
class MultipleDocumentsCommonImp : public ApplicationImplementation<IMultipleDocuments> {
public:
    explicit MultipleDocumentsCommonImp(IMultipleDocuments* owner);
    // The frame goes, then the main workflow.
    ~MultipleDocumentsCommonImp() override;

    // Puts the menu (a menu implementation) on the frame.
    virtual void SetFrameMenu(UI::IMenu* menu) = 0;
    // Deletes a document that is open, making the main workflow active when it was the active one's and
    // activating the first document left; with none left the main workflow is made active through
    // SetActiveWorkflow. The document set is announced. A document that is not open is left alone.
    virtual void RemoveAndDeleteDocument(UI::IDocumentWindow* document);

    bool AddDocument(UI::IDocumentWindow* document) override;
    std::vector<UI::IDocumentWindow*> GetDocuments() override;
    UI::IDocumentWindow* GetDocumentOfItem(int item) override;
    bool GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                           std::vector<std::pair<int, std::string>>& items) override;

protected:
    struct Document {
        int item = 0;
        std::unique_ptr<UI::IDocumentWindow> window;
    };

    void SetFrame(UI::IWindow* frame) { m_frame.reset(frame); }
    UI::IWindow* GetFrame() const { return m_frame.get(); }
    std::vector<Document>& GetDocumentList() { return m_documents; }
    // Announces a change of the document set through the main workflow, when there is one.
    void AnnounceDocuments();

private:
    std::unique_ptr<UI::IWindow> m_frame;
    std::vector<Document> m_documents;
    int m_nextItem = 0;
};

}  // namespace Tessarin::App
