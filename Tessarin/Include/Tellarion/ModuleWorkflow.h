#pragma once

// Every header the module needs comes before the class: inside Tessarin::Tellarion the name Workflow means this
// class once it is declared, so the headers that say Workflow:: for the namespace must be read first.
#include "Tellarion/ScreenBases/TellarionWorkflowBase.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/ImageStackInfo.h"
#include "Tellarion/ImageStackWorkflow.h"
#include "Tellarion/PatientWorkflow.h"
#include "Tellarion/TellarionWorkflow.h"
#include "Tools/FileFilter.h"
#include "Tools/FilePath.h"
#include "Type/BaseID.h"
#include "UI/IWindow.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionRequest.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessarin::Kelvora {
class UserAccess;
}

namespace Tessarin::Tellarion {

// The controller of the sharing-service module. It owns the local patient database and the sharing-service
// screen, which holds the patient browser, the application's own workflow and the transfer screen. It keeps the
// two tab lists (the application tabs of the screen's top strip and the transfer tabs of its sharing strip),
// turns a tab selection into selections of layout configurations, votes each tab enabled or not, serves the
// browser's tutorial texts, opens the selected patient on Enter, restarts the patient search on request and
// writes the stack information file that the image-stack screen prepares.
//
// A product derives from it for its own application tabs, database, stack writer and reader and texts; the base
// works on its own.
class Workflow : public ::Tessarin::Workflow::IWorkflow, public IImageStackHost {
public:
    using Request = ::Tessarin::Workflow::SelectionRequest;
    using State = ::Tessarin::Workflow::SelectionContextState;
    using Items = std::vector<std::pair<int, std::string>>;

    // One tab: the selections that make it the current one, applied in order (a later request on the same set
    // wins), and its label.
    struct TabEntry {
        std::vector<Request> requests;
        std::string label;
    };

    Workflow();
    ~Workflow() override;

    // ---- the module's own operations, in their order ----
    // Builds the selection sets, both tab lists, the database and the screen (the old screen and database go
    // first), then embeds the screen; whether the embedding succeeded. The application workflow is not owned.
    virtual bool Initialise(UI::IWindow* window, ::Tessarin::Workflow::IWorkflow* applicationWorkflow);
    // "Patient List" (the screen's "Patient") and "Application".
    virtual void GetApplicationTabs(std::vector<TabEntry>& tabs);
    // "Send", "Sent", "Inbox", "Downloaded" and "Status", each made current by the transfer tab's own selection.
    virtual void BuildTransferTabs(std::vector<TabEntry>& tabs);
    // The layout's sets, then the two tab sets (single selection, default item 0); true when both tab sets exist.
    // A set that exists already keeps its items and selection.
    virtual bool CreateSelectionSets(::Tessarin::Workflow::SelectionContext* context, const Type::BaseID& caller);
    // The database the module owns from Initialise on: here one that reads DICOM.
    virtual std::unique_ptr<LocalDatabase> CreateDatabase();
    // The account-service client handed to the transfer screen; none here.
    virtual Kelvora::UserAccess* GetUserAccess();
    void AddImageFileFilters(std::vector<Tools::FileFilter>& filters) override;
    void AddStackSaveFormats(std::vector<Tools::FileFilter>& formats) override;
    // The application tab applied after a patient is opened: 1; a negative one applies none.
    virtual int GetTabAfterOpen();
    // Embeds the screen (once) and has it lay itself out, then finalises the module's own layout in the window;
    // false when the screen's embedding or layout failed, true without a screen.
    virtual bool EmbedScreens(UI::IWindow* window);
    // Writes the information to the path, whose extension becomes ".isi"; false without images or when the file
    // could not be written, an earlier file then kept whole. The state is the module's own and unused here.
    virtual bool WriteImageStackInfo(State& state, Tools::FilePath& path, const ImageStackInfo& info);
    virtual bool ReadImageStackInfo(const Tools::FilePath& path, ImageStackInfo& info);

    // ---- inherited operations ----
    // A selection of a tab set applies that tab's entry when it lies in the list.
    void OnChange(const Type::SelectionSet& set, unsigned flags) override;
    // Rebuilds both tab lists and embeds whatever screen there is.
    bool BuildLayout(UI::IWindow* window) override;
    // Enter opens the selected patient while the browser is shown and the command is enabled.
    int OnFontSizeCommand(int kind) override;
    int GetCommandStateHook(const Type::CommandID& id) override;
    void OnAfterCommand(const Type::CommandID& id) override;
    // A tab outside its list is disabled; one inside is disabled when any of its requests on other sets is.
    int GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* selected) override;
    using IWorkflow::Get;
    bool Get(State& state, const Type::BaseID& id, std::string& value) override;
    using IWorkflow::GetSelectionItems;
    bool GetSelectionItems(State& state, const Type::SelectionSet& set, Items& items) override;
    // The screen always covers the module's whole area.
    void OnSetRectangle(const Tools::Box2D<int>& rectangle) override;

    // ---- the rest ----
    LocalDatabase* GetLocalDatabase() const { return m_localDatabase.get(); }
    TellarionWorkflow* GetScreenWorkflow() const { return m_screenWorkflow.get(); }
    const std::vector<TabEntry>& GetApplicationTabList() const { return m_applicationTabs; }
    const std::vector<TabEntry>& GetTransferTabList() const { return m_transferTabs; }
    // Each fills the list, then makes entry i also select item i of its strip's set (the application tab set,
    // or the transfer screen's page).
    void RefreshApplicationTabs(std::vector<TabEntry>& tabs);
    void RefreshTransferTabs(std::vector<TabEntry>& tabs);
    // The screen's top tab strip; null without a screen.
    UI::Tab* GetTopTab() const;
    static Request MakeMainTabSelection(int item);
    static Request MakeTransferTabSelection();

protected:
    // The factory of the screen; a test makes it fail.
    virtual std::unique_ptr<TellarionWorkflow> MakeScreenWorkflow(::Tessarin::Workflow::IWorkflow* applicationWorkflow);

private:
    void ApplyTab(const std::vector<TabEntry>& tabs, int index);
    int TabState(const std::vector<TabEntry>& tabs, const Type::SelectionSet& own, int item, bool* flag);
    void SaveStackInfo();

    std::unique_ptr<TellarionWorkflow> m_screenWorkflow;
    std::unique_ptr<LocalDatabase> m_localDatabase;
    std::vector<TabEntry> m_applicationTabs;
    std::vector<TabEntry> m_transferTabs;
    // The window of the last build: the owner of the module's message boxes.
    UI::IWindow* m_window = nullptr;
};

}  // namespace Tessarin::Tellarion
