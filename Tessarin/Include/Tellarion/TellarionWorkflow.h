#pragma once

#include "Tellarion/ScreenBases/TellarionWorkflowBase.h"
#include "Tellarion/PatientWorkflow.h"
#include "Tellarion/TransferWorkflow.h"
#include "Type/BaseID.h"
#include "Workflow/IWorkflow.h"

#include <memory>

namespace Tessarin::Kelvora {
class UserAccess;
}

namespace Tessarin::Tellarion {

class LocalDatabase;

// Creates SelectionSet_Workflow::ApplicationTabs, then SelectionSet_Workflow::TellarionTabs, in the context (single
// selection, default item 0, under the caller); true when both exist. An existing set keeps its items and
// selection, so the module and its screen may each create them.
bool CreateTabSelectionSets(::Tessarin::Workflow::SelectionContext* context, const Type::BaseID& caller);

// The sharing-service screen: the frame around the patient browser (which it holds), the application's own
// workflow (not owned) and the transfer screen (owned). The module workflow that embeds it owns the database and
// names the tabs of both strips; the screen creates the tab sets in its own context too (an existing set is left
// as it is) and makes the top strip follow the application's undo and redo.
class TellarionWorkflow : public TellarionWorkflowBase {
public:
    // The database is the module's; the account client (may be null) is for the transfer screen.
    TellarionWorkflow(LocalDatabase* database, ::Tessarin::Workflow::IWorkflow* applicationWorkflow,
                      ::Tessarin::Workflow::IWorkflow* moduleWorkflow, Kelvora::UserAccess* userAccess);
    // The transfer screen goes first; the application workflow stays alive.
    ~TellarionWorkflow() override;

    // The configuration set, then both tab sets; true when both tab sets exist.
    bool CreateSelectionSets(::Tessarin::Workflow::SelectionContext* context, const Type::BaseID& caller) override;
    // Hands the shared objects on, then points the top strip at the application's data context for its
    // performed operations.
    void OnLayoutBuilt() override;
    PatientWorkflowBase* GetPatientWorkflow() override;
    ::Tessarin::Workflow::IWorkflow* GetApplicationWorkflow() override;
    TransferWorkflowBase* GetTransferWorkflow() override;
    // The transfer screen itself; null when it could not be made.
    TransferWorkflow* GetTransferScreen() { return m_transferWorkflow.get(); }
    // The parent first (the module names the tabs), then the three configurations' names.
    bool GetSelectionItems(::Tessarin::Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                           Items& items) override;

    PatientWorkflow& GetPatientBrowser() { return m_patientBrowser; }
    UI::Tab& GetTopTab() { return m_tabTop; }
    UI::Tab& GetTellarionTab() { return m_tabTellarion; }
    LocalDatabase* GetLocalDatabase() const { return m_localDatabase; }
    Kelvora::UserAccess* GetUserAccess() const { return m_userAccess; }

private:
    PatientWorkflow m_patientBrowser;
    LocalDatabase* m_localDatabase;
    ::Tessarin::Workflow::IWorkflow* m_applicationWorkflow;
    // The transfer screen's client.
    Kelvora::UserAccess* m_userAccess;
    std::unique_ptr<TransferWorkflow> m_transferWorkflow;
};

}  // namespace Tessarin::Tellarion
