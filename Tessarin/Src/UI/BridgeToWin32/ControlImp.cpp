/*
 * Makes the native counterparts of buttons, list boxes and the remaining controls, and turns two
 * Win32 notifications into workflow calls. A button click submits the bound command; a changed
 * list box selection updates the bound selection set. Both handlers look up the workflow through
 * the owner's control flow when the notification arrives, and give up if there is none.
 */
#include "UI/BridgeToWin32/ButtonImp.h"
#include "UI/BridgeToWin32/ControlImp.h"
#include "UI/BridgeToWin32/ListBoxImp.h"
#include "UI/PlatformFactory.h"
#include "Workflow/UpdateConsolidationManager.h"

namespace Tessarin::UI {

IControl* CreateControlImp(IControl* owner)
{
    return new ControlImp(owner);
}

IButton* CreateButtonImp(IButton* owner)
{
    return new ButtonImp(owner);
}

IListBox* CreateListBoxImp(IListBox* owner)
{
    return new ListBoxImp(owner);
}

ControlImp::ControlImp(IControl* owner) : ControlImplementation<IControl>(owner) {}

ControlImp::~ControlImp() = default;

ButtonImp::ButtonImp(IButton* owner) : CommandControlImplementation<IButton>(owner) {}

ButtonImp::~ButtonImp() = default;

bool ButtonImp::OnCommand(int32_t notificationCode, WPARAM, LPARAM)
{
    if (notificationCode != BN_CLICKED)
        return false;
    IControl* owner = GetOwnerControl();
    if (owner == nullptr || owner->GetControlFlow().GetWorkflow() == nullptr)
        return false;
    // Comes before SubmitCommand, so that the edits it commits are in place when the command is
    // submitted.
    CommitPendingEdits(GetWindowHandle());
    const IControl::ControlFlow& binding = owner->GetControlFlow();
    binding.GetWorkflow()->SubmitCommand(binding.GetCommand());
    return true;
}

ListBoxImp::ListBoxImp(IListBox* owner) : CommandControlImplementation<IListBox>(owner) {}

ListBoxImp::~ListBoxImp() = default;

bool ListBoxImp::OnCommand(int32_t notificationCode, WPARAM, LPARAM)
{
    if (notificationCode != LBN_SELCHANGE)
        return false;
    HWND window = GetWindowHandle();
    const auto row = window != nullptr ? static_cast<int>(SendMessageA(window, LB_GETCURSEL, 0, 0)) : -1;
    // LB_GETCURSEL answers LB_ERR, which is -1, when no row is selected; a missing window is
    // mapped to the same value, so one test covers both.
    if (row == -1)
        return false;
    // The selection works with the row's item data, not its position, so the order of the rows
    // does not matter.
    const auto key = static_cast<int>(SendMessageA(window, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    IControl* owner = GetOwnerControl();
    if (owner == nullptr)
        return false;
    const IControl::ControlFlow& binding = owner->GetControlFlow();
    Workflow::IWorkflow* workflow = binding.GetWorkflow();
    const Type::SelectionSet& set = binding.GetStateSet();
    if (workflow == nullptr || set.IsEmpty())
        return false;
    // Lives until the function returns, so it spans the selection calls and OnUpdateSelection.
    Workflow::UpdateConsolidationManager scope(static_cast<Workflow::SelectionContext*>(workflow));
    if (BaseImp::IsKeyMaskSet(1) || BaseImp::IsKeyMaskSet(2)) {
        workflow->ToggleSelection(set, key).IsTrue();
    } else {
        // The new key is selected before the others are dropped: with 3 and 5 selected, picking 7
        // gives 3, 5, 7 and then 7 alone.
        workflow->Select(set, key, true).IsTrue();
        workflow->UnSelectAllExcept(set, key, true, true).IsTrue();
    }
    OnUpdateSelection(set, 4);
    return false;
}

}  // namespace Tessarin::UI
