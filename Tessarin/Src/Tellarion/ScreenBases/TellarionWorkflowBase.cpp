/*
 * Builds the outer frame that shows tabs and, beneath them, an application, patient or transfer
 * screen. BuildLayout lists only the frame's own controls; the screens are fetched, embedded and
 * laid out in BuildEmbeddedScreens and then found by name through GetEmbeddedWidget. Once the
 * layout stands, the frame hands its shared objects on to the patient and transfer screens. The
 * getters create those two on first use and keep ownership of them.
 */
#include "Tellarion/ScreenBases/TellarionWorkflowBase.h"

#include <cstring>
#include <iterator>

using Tessarin::Tellarion::GeneratedScreen;
using Tessarin::Tellarion::ISharedObject;
using Tessarin::Tellarion::ScreenMember;
using Tessarin::Tools::Vector2D;
using Tessarin::Workflow::IWorkflow;

namespace {

// The screen starts 4 below the tabs: at 24 under a bar of 20, and at 64 under the big-font bar of
// 60.
const GeneratedScreen::Placement kFramePatient[] = {
    {"m_pPatientWorkflow", "1", {{0, 24, 288, 236}, {0, 24, 800, 576}, {0, 64, 800, 536}}},
    {"m_tabTop", "0", {{0, 0, 288, 20}, {0, 0, 800, 20}, {0, 0, 800, 60}}},
};

const GeneratedScreen::Placement kFrameApplication[] = {
    {"m_pApplicationWorkflow", "1", {{0, 24, 288, 236}, {0, 24, 800, 576}, {0, 64, 800, 536}}},
    {"m_tabTop", "0", {{0, 0, 288, 20}, {0, 0, 800, 20}, {0, 0, 800, 60}}},
};

// The close button keeps its normal font in the big-font design, and its width of 20 in all three.
const GeneratedScreen::Placement kFramePatientWithTellarion[] = {
    {"m_pPatientWorkflow", "1", {{0, 24, 132, 236}, {0, 24, 840, 868}, {0, 64, 840, 828}}},
    {"m_tabTop", "0", {{0, 0, 288, 20}, {0, 0, 1340, 20}, {0, 0, 1340, 60}}},
    {"m_pTransferWorkflow", "1", {{160, 68, 128, 192}, {868, 124, 472, 768}, {868, 204, 472, 688}}},
    {"m_butCloseTellarion", "2", {{136, 24, 20, 236}, {844, 24, 20, 868}, {844, 64, 20, 828}}, "9", "9"},
    {"m_tabTellarion", "0", {{160, 48, 128, 20}, {868, 104, 472, 20}, {868, 144, 472, 60}}},
    {"m_imgTellarionLogo", "0", {{160, 24, 128, 20}, {868, 24, 472, 76}, {868, 64, 472, 76}}},
};

// In the widest layout the normal design adds up as 840 for the patient screen, 4 + 20 + 4 for the
// close button and its gaps, and 472 for the transfer side, which makes 1340.
const GeneratedScreen::ScreenConfiguration kFrameConfigurations[] = {
    {"Patient", Vector2D<float>(288, 260), Vector2D<float>(800, 600), kFramePatient, std::size(kFramePatient)},
    {"Application", Vector2D<float>(288, 260), Vector2D<float>(800, 600), kFrameApplication,
     std::size(kFrameApplication)},
    {"PatientWithTellarion", Vector2D<float>(288, 260), Vector2D<float>(1340, 892), kFramePatientWithTellarion,
     std::size(kFramePatientWithTellarion)},
};

const char* const kFrameLogoPicture = "//Resources/Images/splash.png";

}  // namespace

TellarionWorkflowBase::TellarionWorkflowBase()
    : GeneratedScreen(SelectionSet_TellarionWorkflowBase::ActiveConfiguration(),
                      static_cast<int>(std::size(kFrameConfigurations))),
      m_imgTellarionLogo(kFrameLogoPicture, Tessarin::UI::Image::kFit)
{
}

// The screens the frame made itself go first; supplied ones are left to their owners.
TellarionWorkflowBase::~TellarionWorkflowBase()
{
    // Done in the body so that the base part of the frame still exists while the screens are
    // destroyed. A screen that was never created is null here, and the reset does nothing.
    m_ownTransferWorkflow.reset();
    m_ownPatientWorkflow.reset();
}

bool TellarionWorkflowBase::BuildLayout(Tessarin::UI::IWindow* parent)
{
    const Tessarin::Type::SelectionSet applicationTabs = SelectionSet_Workflow::ApplicationTabs();
    const Tessarin::Type::SelectionSet tellarionTabs = SelectionSet_Workflow::TellarionTabs();
    // The three m_p screens are deliberately absent: listed here, they would be created as plain
    // controls instead of being looked up with GetEmbeddedWidget.
    const ScreenMember members[] = {
        {"m_tabTop", m_tabTop, applicationTabs, Tessarin::Type::CommandID()},
        {"m_butCloseTellarion", m_butCloseTellarion, ">>"},
        {"m_tabTellarion", m_tabTellarion, tellarionTabs, Tessarin::Type::CommandID()},
        {"m_imgTellarionLogo", m_imgTellarionLogo, 0},
    };
    return BuildScreen(parent, "TellarionWorkflowBase", kFrameConfigurations, std::size(kFrameConfigurations),
                       members, std::size(members));
}

// All three are fetched whatever the answer so far. A screen embedded by an earlier pass is not embedded again
// (its commands would run twice), and each screen empties its own layout before building it again.
bool TellarionWorkflowBase::BuildEmbeddedScreens(Tessarin::UI::IWindow* parent, bool ok)
{
    m_pApplicationWorkflow = GetApplicationWorkflow();
    m_pPatientWorkflow = GetPatientWorkflow();
    m_pTransferWorkflow = GetTransferWorkflow();
    IWorkflow* const screens[] = {m_pApplicationWorkflow, m_pPatientWorkflow, m_pTransferWorkflow};
    for (IWorkflow* screen : screens)
        if (ok && screen != nullptr && screen->GetParentWorkflow() != this)
            ok = Embed(screen, 0).IsTrue();
    // A second loop, so that all screens are embedded before the first one is laid out. The first
    // failure stops the rest.
    for (IWorkflow* screen : screens) {
        if (!ok || screen == nullptr)
            continue;
        screen->RemoveAllConfigurations();
        ok = screen->UpdateLayout(parent);
    }
    return ok;
}

// Returns the pointers stored by BuildEmbeddedScreens, which therefore has to run first.
Tessarin::Pivra::IWidget2D* TellarionWorkflowBase::GetEmbeddedWidget(const char* name)
{
    if (std::strcmp(name, "m_pPatientWorkflow") == 0)
        return m_pPatientWorkflow;
    if (std::strcmp(name, "m_pApplicationWorkflow") == 0)
        return m_pApplicationWorkflow;
    if (std::strcmp(name, "m_pTransferWorkflow") == 0)
        return m_pTransferWorkflow;
    return nullptr;
}

void TellarionWorkflowBase::PassSharedThird(ISharedObject* object, ISharedObject* third)
{
    // A screen with a shared object of its own keeps it and is skipped. The application screen is
    // not served, being fetched as a plain IWorkflow without these methods.
    GeneratedScreen* const screens[] = {m_pPatientWorkflow, m_pTransferWorkflow};
    for (GeneratedScreen* screen : screens)
        if (screen != nullptr && screen->GetSharedObject() == nullptr)
            screen->PassSharedThird(object, third);
}

void TellarionWorkflowBase::PassSharedPair(ISharedObject* object, ISharedObject* first, ISharedObject* second)
{
    GeneratedScreen* const screens[] = {m_pPatientWorkflow, m_pTransferWorkflow};
    for (GeneratedScreen* screen : screens)
        if (screen != nullptr && screen->GetSharedObject() == nullptr)
            screen->PassSharedPair(object, first, second);
}

// Repeated calls return the same screen, which lets a later pass recognise it as already embedded.
// The caller must not delete it.
PatientWorkflowBase* TellarionWorkflowBase::GetPatientWorkflow()
{
    if (m_ownPatientWorkflow == nullptr)
        m_ownPatientWorkflow = std::make_unique<PatientWorkflowBase>();
    return m_ownPatientWorkflow.get();
}

// Null is a valid answer: BuildEmbeddedScreens skips it, and the Application layout then gets a
// null widget.
IWorkflow* TellarionWorkflowBase::GetApplicationWorkflow()
{
    return nullptr;
}

TransferWorkflowBase* TellarionWorkflowBase::GetTransferWorkflow()
{
    if (m_ownTransferWorkflow == nullptr)
        m_ownTransferWorkflow = std::make_unique<TransferWorkflowBase>();
    return m_ownTransferWorkflow.get();
}
