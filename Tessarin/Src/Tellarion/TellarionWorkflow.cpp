/*
 * Joins the patient browser and the transfer screen into one workflow and connects it to the
 * application around it. The transfer screen is owned here, whereas the database, the application
 * workflow and the user access are plain pointers that are kept but not deleted. Tab selection
 * sets are created with the workflow's own sets, and the tab control starts listening once the
 * layout exists.
 */
#include "Tellarion/TellarionWorkflow.h"

#include "Workflow/DataContext.h"
#include "Workflow/DataContextListener.h"

#include <new>

namespace Tessarin::Tellarion {

namespace {

bool CreateSharingTabSet(::Tessarin::Workflow::SelectionContext* context, const Type::SelectionSet& set,
                         const Type::BaseID& caller)
{
    // The caller's identity is rebuilt as a selection set, because the parent is passed in that
    // form.
    const Type::SelectionSet parent(caller.GetName(), caller.GetSourceFile(), caller.GetLine(), caller.GetCaller());
    return context->CreateSelectionSet(set, true, parent, 0, true, true).IsTrue();
}

}  // namespace

bool CreateTabSelectionSets(::Tessarin::Workflow::SelectionContext* context, const Type::BaseID& caller)
{
    // The second set is not tried when the first fails, so false can mean that neither or just
    // ApplicationTabs was created.
    return CreateSharingTabSet(context, SelectionSet_Workflow::ApplicationTabs(), caller) &&
           CreateSharingTabSet(context, SelectionSet_Workflow::TellarionTabs(), caller);
}

TellarionWorkflow::TellarionWorkflow(LocalDatabase* database, ::Tessarin::Workflow::IWorkflow* applicationWorkflow,
                                     ::Tessarin::Workflow::IWorkflow* moduleWorkflow, Kelvora::UserAccess* userAccess)
    : m_patientBrowser(database, moduleWorkflow),
      m_localDatabase(database),
      m_applicationWorkflow(applicationWorkflow),
      m_userAccess(userAccess),
      m_transferWorkflow(new (std::nothrow) TransferWorkflow(userAccess))
{
}

TellarionWorkflow::~TellarionWorkflow()
{
    m_transferWorkflow.reset();
    m_pTransferWorkflow = nullptr;
    m_pApplicationWorkflow = nullptr;
    m_applicationWorkflow = nullptr;
}

bool TellarionWorkflow::CreateSelectionSets(::Tessarin::Workflow::SelectionContext* context,
                                            const Type::BaseID& caller)
{
    TellarionWorkflowBase::CreateSelectionSets(context, caller);
    return CreateTabSelectionSets(context, caller);
}

void TellarionWorkflow::OnLayoutBuilt()
{
    TellarionWorkflowBase::OnLayoutBuilt();
    ::Tessarin::Workflow::IWorkflow* application = GetApplicationWorkflow();
    // Without an application there is no context to listen in, and the tab control stays
    // unconnected.
    if (application == nullptr)
        return;
    ::Tessarin::Workflow::DataContextListener& tabListener = m_tabTop;
    // The context is set first because ListenTo registers within it.
    tabListener.SetContext(static_cast<::Tessarin::Workflow::DataContextListener&>(*application).GetContext());
    tabListener.ListenTo(::Tessarin::Workflow::Datum_Script::PerformedOperation(), false, false).IsTrue();
}

PatientWorkflowBase* TellarionWorkflow::GetPatientWorkflow()
{
    return &m_patientBrowser;
}

::Tessarin::Workflow::IWorkflow* TellarionWorkflow::GetApplicationWorkflow()
{
    return m_applicationWorkflow;
}

TransferWorkflowBase* TellarionWorkflow::GetTransferWorkflow()
{
    return m_transferWorkflow.get();
}

bool TellarionWorkflow::GetSelectionItems(::Tessarin::Workflow::SelectionContextState& state,
                                          const Type::SelectionSet& set, Items& items)
{
    // A parent workflow answers first; the configuration names below are the fallback.
    if (::Tessarin::Workflow::IWorkflow* parent = GetParentWorkflow())
        if (parent->GetSelectionItems(state, set, items))
            return true;
    if (!(set == SelectionSet_TellarionWorkflowBase::ActiveConfiguration()))
        return ::Tessarin::Workflow::IWorkflow::GetSelectionItems(state, set, items);
    items = {{0, "Patient"}, {1, "Application"}, {2, "PatientWithTellarion"}};
    return true;
}

}  // namespace Tessarin::Tellarion
