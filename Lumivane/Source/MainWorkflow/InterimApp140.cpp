/*
 * Offers to save unsaved changes before exit; false means the user cancelled.
 */
#include "MainWorkflow/MainWorkflow.h"

#include "Tools/NullProgressManager.h"
#include "UI/CommonDialogs.h"

bool MainWorkflow::QuerySaveBeforeExit()
{
    if (!m_source.IsDirty(*this))
        return true;
    constexpr int kYesNoCancel = 14;
    const int answer = Tessarin::UI::ShowMessageBox("Save current changes?", nullptr, kYesNoCancel);
    if (answer == Tessarin::UI::kButtonCancel)
        return false;
    // Called directly, not through the worker's queue, so SaveAll has returned before true lets
    // the exit proceed.
    if (answer == Tessarin::UI::kButtonYes)
        m_source.SaveAll(this, Tessarin::Tools::NullProgressManager::GetInstance());
    return true;
}
