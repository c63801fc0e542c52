#pragma once

#include "Tellarion/ScreenBases/GeneratedScreen.h"
#include "Tellarion/ScreenBases/PatientWorkflowBase.h"
#include "Tellarion/ScreenBases/TransferWorkflowBase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "UI/Button.h"
#include "GLUI/GLControls/Image.h"
#include "GLUI/GLControls/Tab.h"

#include <memory>

TESSARIN_SELECTION_SET(TellarionWorkflowBase, ActiveConfiguration)
// The set of the sharing-service panel's tab strip; the workflow that derives from the frame creates it.
TESSARIN_SELECTION_SET(Workflow, TellarionTabs)

// The generated base of the sharing-service frame: the application tabs across the top over the patient browser
// ("Patient"), over the application's own workflow ("Application"), or over the patient browser beside the
// sharing-service panel with its close button, logo, tab strip and transfer screen ("PatientWithTellarion"). The
// three screens are workflows of their own: the build fetches them, embeds them, has each lay itself out in the
// same parent and places each as the widget of a region. The set SelectionSet_TellarionWorkflowBase::
// ActiveConfiguration names the shown configuration.
class TellarionWorkflowBase : public Tessarin::Tellarion::GeneratedScreen {
public:
    TellarionWorkflowBase();
    ~TellarionWorkflowBase() override;

    // Lays out the three configurations with the embedded screens and makes the four controls in the parent; see
    // GeneratedScreen::BuildScreen.
    bool BuildLayout(Tessarin::UI::IWindow* parent) override;

    // Hand the objects on to the patient browser, then the transfer screen, each only while it has no shared
    // object of its own; never to the application workflow.
    void PassSharedThird(Tessarin::Tellarion::ISharedObject* object,
                         Tessarin::Tellarion::ISharedObject* third) override;
    void PassSharedPair(Tessarin::Tellarion::ISharedObject* object, Tessarin::Tellarion::ISharedObject* first,
                        Tessarin::Tellarion::ISharedObject* second) override;

    // The screens the frame embeds. Here a patient browser base and a transfer screen base, each made on the
    // first call and owned by the frame, and no application workflow; a derived frame hands over its own.
    virtual PatientWorkflowBase* GetPatientWorkflow();
    virtual Tessarin::Workflow::IWorkflow* GetApplicationWorkflow();
    virtual TransferWorkflowBase* GetTransferWorkflow();

protected:
    bool BuildEmbeddedScreens(Tessarin::UI::IWindow* parent, bool ok) override;
    Tessarin::Pivra::IWidget2D* GetEmbeddedWidget(const char* name) override;

    PatientWorkflowBase* m_pPatientWorkflow = nullptr;
    Tessarin::UI::Tab m_tabTop;
    Tessarin::Workflow::IWorkflow* m_pApplicationWorkflow = nullptr;
    TransferWorkflowBase* m_pTransferWorkflow = nullptr;
    Tessarin::UI::Button m_butCloseTellarion;
    Tessarin::UI::Tab m_tabTellarion;
    Tessarin::UI::Image m_imgTellarionLogo;

private:
    std::unique_ptr<PatientWorkflowBase> m_ownPatientWorkflow;
    std::unique_ptr<TransferWorkflowBase> m_ownTransferWorkflow;
};
