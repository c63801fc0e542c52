#include "Kelvora/ScreenBases/AuthenticationWorkflowBase.h"

#include <iterator>

using Tessarin::Tools::Vector2D;
using Tessarin::UI::GeneratedLayout;
using Tessarin::Workflow::IWorkflow;

namespace {

const GeneratedLayout::Placement kAuthenticationPlacements[] = {
    {"m_staticUserName", "2", {{68, 152, 68, 20}, {512, 540, 68, 20}, {364, 424, 216, 60}}},
    {"m_staticPassword", "4", {{68, 176, 68, 20}, {512, 564, 68, 20}, {364, 488, 216, 60}}},
    {"m_editUserName", "3", {{140, 152, 160, 20}, {584, 540, 248, 20}, {584, 424, 388, 60}}},
    {"m_editPassword", "5", {{140, 176, 160, 20}, {584, 564, 248, 20}, {584, 488, 388, 60}}},
    {"m_staticCopyright", "8", {{8, 272, 336, 20}, {4, 876, 1332, 20}, {4, 852, 1332, 44}}, "7", "12"},
    {"m_logoTessarin", "0", {{0, 0, 364, 40}, {0, 0, 1356, 40}, {0, 0, 1356, 40}}},
    {"m_butSubmit", "6", {{140, 200, 68, 20}, {584, 596, 68, 20}, {584, 556, 172, 60}}},
    {"m_staticStatus", "7", {{140, 224, 160, 44}, {584, 628, 248, 240}, {584, 628, 388, 216}}},
    {"m_logoSplash", "1", {{0, 44, 364, 100}, {0, 44, 1356, 488}, {0, 44, 1356, 372}}},
    {"m_pivraResize", "9", {{348, 284, 16, 16}, {1340, 884, 16, 16}, {1340, 884, 16, 16}}},
};

const GeneratedLayout::Placement kApplicationPlacements[] = {
    {"m_pApplicationWorkflow", "0", {{0, 0, 500, 300}, {0, 0, 800, 600}, {0, 0, 800, 600}}},
};

const GeneratedLayout::ConfigurationTable kAuthenticationConfigurations[] = {
    {"Authentication", Vector2D<float>(364, 300), Vector2D<float>(1356, 900), kAuthenticationPlacements,
     std::size(kAuthenticationPlacements)},
    {"Application", Vector2D<float>(500, 300), Vector2D<float>(800, 600), kApplicationPlacements,
     std::size(kApplicationPlacements)},
};

// The sign-in copyright line until the dialog binds its own.
const char* const kDesignCopyright = "Copyright Quorvalen";

}  // namespace

AuthenticationWorkflowBase::AuthenticationWorkflowBase()
    : AccountScreenLayout(SelectionSet_AuthenticationWorkflowBase::ActiveConfiguration())
{
}

AuthenticationWorkflowBase::~AuthenticationWorkflowBase() = default;

bool AuthenticationWorkflowBase::BuildLayout(Tessarin::UI::IWindow* parent)
{
    bool ok = BeginSelectionSets();
    m_pApplicationWorkflow = GetApplicationWorkflow();
    if (m_pApplicationWorkflow != nullptr) {
        ok = ok && Embed(m_pApplicationWorkflow, 0).IsTrue();
        ok = ok && m_pApplicationWorkflow->UpdateLayout(parent);
    }

    Tessarin::Pivra::IWidget2D* const widgets[] = {
        &m_staticUserName, &m_staticPassword, &m_editUserName, &m_editPassword, &m_staticCopyright,
        &m_logoTessarin,   &m_butSubmit,      &m_staticStatus, &m_logoSplash,  &m_pivraResize,
        m_pApplicationWorkflow};
    AddConfigurations("AuthenticationWorkflowBase", kAuthenticationConfigurations,
                      std::size(kAuthenticationConfigurations), widgets);

    ok = ok && m_butSubmit.Create(this, parent, "Submit", false);
    ok = ok && m_editPassword.Create(this, parent, Tessarin::UI::IControl::kEditPassword);
    ok = ok && m_editUserName.Create(this, parent, 0u);
    ok = ok && m_logoTessarin.CreateWindowImp(this, parent, 0);
    ok = ok && m_logoSplash.CreateWindowImp(this, parent, 0);
    ok = ok && m_pivraResize.Create(this, parent);
    ok = ok && m_staticCopyright.Create(this, parent, kDesignCopyright);
    ok = ok && m_staticPassword.Create(this, parent, "Password:");
    ok = ok && m_staticStatus.Create(this, parent, "");
    ok = ok && m_staticUserName.Create(this, parent, "Email:");
    return EndLayout(parent, ok);
}

IWorkflow* AuthenticationWorkflowBase::GetApplicationWorkflow()
{
    return nullptr;
}
