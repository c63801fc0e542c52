#pragma once

// The module's header first: inside Tessarin::Tellarion the name Workflow means the module's class.
#include "Tellarion/ModuleWorkflow.h"
// The same for the account workflow's header: inside Tessarin::Kelvora the name Workflow means that class.
#include "Kelvora/UI/KelvoraWorkflow.h"

#include "MainWorkflow/MainWorkflow.h"
#include "Product/MainThreadNotice.h"
#include "Product/OrbelleDialogApp.h"

#include <memory>
#include <string>
#include <vector>

// The product's sharing-service workflow: the module's workflow with the main screen as its application workflow,
// the product's seven tabs over the patient browser and the main screen's configurations, the product's database
// and tutorial texts, image stacks saved as project files, and Help > Check for Updates with its notice.
class OrbelleDialogApp::MyTellarionWorkflow : public Tessarin::Tellarion::Workflow {
public:
    class OrbelleLocalDatabase;

    static constexpr const char* kUpdateNotice =
        "An application update is available. Go to Help | Check for Updates to download and install the new update.";

    MyTellarionWorkflow();
    // The screen's top tab listens to the main screen's data source, which goes with the main workflow, before
    // the module's screen goes: the tab is detached first.
    ~MyTellarionWorkflow() override;

    // The module's own Initialise with the main workflow, the database handed to the main workflow, the top tab
    // listening to every item of its context (delayed), then the layout shown; the module's answer.
    bool BuildLayout(Tessarin::UI::IWindow* window) override;
    // Check for Updates is enabled only once the account workflow's client has signed in.
    int GetCommandStateHook(const Tessarin::Type::CommandID& id) override;
    // Check for Updates starts the account client's check in its own dialog; an update found shows the notice.
    void OnCommand(const Tessarin::Type::CommandID& id) override;

    void GetApplicationTabs(std::vector<TabEntry>& tabs) override;
    std::unique_ptr<Tessarin::Tellarion::LocalDatabase> CreateDatabase() override;
    // No tab is applied after a specimen was opened.
    int GetTabAfterOpen() override;
    // A project file holding only the stack and no landmark; whether it was written.
    bool WriteImageStackInfo(State& state, Tessarin::Tools::FilePath& path,
                             const Tessarin::Tellarion::ImageStackInfo& info) override;
    // The stack of a project file; the information is changed only when the file was read.
    bool ReadImageStackInfo(const Tessarin::Tools::FilePath& path, Tessarin::Tellarion::ImageStackInfo& info) override;
    using Tessarin::Tellarion::Workflow::Get;
    bool Get(State& state, const Tessarin::Type::BaseID& id, std::string& value) override;

    MainWorkflow& GetMainWorkflow() { return m_mainWorkflow; }
    // Set by the application object once it has made the account workflow; not owned.
    void SetAccountWorkflow(Tessarin::Kelvora::Workflow* workflow) { m_accountWorkflow = workflow; }
    Tessarin::Kelvora::Workflow* GetAccountWorkflow() const { return m_accountWorkflow; }
    MainThreadNotice& GetUpdateNotice() { return m_updateNotice; }

private:
    void DetachTopTab();

    MainWorkflow m_mainWorkflow;
    Tessarin::Kelvora::Workflow* m_accountWorkflow = nullptr;
    // Last, so that it goes first: an open notice closes before anything else of the workflow goes.
    MainThreadNotice m_updateNotice;
};
