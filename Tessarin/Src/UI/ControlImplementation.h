#pragma once

#include "UI/BridgeToWin32/ControlBaseImp.h"
#include "UI/WindowImplementation.h"

namespace Tessarin::UI {

// A control implementation: the portable control interface it implements (IControl, IButton or IListBox) joined
// with the control's native state. The control operations and the announcements of the portable control's
// listeners reach the shared control behaviour of ControlBaseImp; the window operations are every window's.
template <typename Interface>
class ControlImplementation : public WindowImplementation<Interface, ControlBaseImp> {
public:
    explicit ControlImplementation(Interface* owner) : WindowImplementation<Interface, ControlBaseImp>(owner) {}
    ~ControlImplementation() override { ControlBaseImp::DestroyNativeWindow(); }

    bool CreateControl(Workflow::IWorkflow* workflow, uint32_t typeCode,
                       const IControl::CreateRecord& record) override
    {
        return ControlBaseImp::CreateControl(workflow, typeCode, record);
    }
    uint32_t GetControlType() override { return ControlBaseImp::GetControlType(); }
    void SetControlID(int32_t id) override { ControlBaseImp::SetControlID(id); }
    int32_t GetControlID() override { return ControlBaseImp::GetControlID(); }

    // A control that is destroyed is gone, not merely detached.
    void Destroy() override { ControlBaseImp::DestroyNativeWindow(); }
    // A control whose parent goes first is detached by its WM_DESTROY: from then on its class procedure has the
    // window again.
    void OnDestroy() override
    {
        ControlBaseImp::FlushPendingEdit();
        BaseImp::OnDestroy();
        ControlBaseImp::RestoreClassProcedure(ControlBaseImp::GetWindowHandle());
    }
    void OnShow() override
    {
        BaseImp::OnShow();
        ControlBaseImp::RefreshOnShow();
    }

    void OnDataChange(const Type::BaseID& id) override { ControlBaseImp::OnUpdateUI(id); }
    void OnSelectionChange(const Type::SelectionSet&, int) override { ControlBaseImp::OnUpdateUI(Type::BaseID()); }
    void OnSelectionUpdate(const Type::SelectionSet& set, int flags) override
    {
        ControlBaseImp::OnUpdateSelection(set, flags);
    }
};

// A control whose own command handling replaces the shared one (buttons, list boxes): its window messages go to
// the class procedure only, its notifications are every window's and it does not scroll.
template <typename Interface>
class CommandControlImplementation : public ControlImplementation<Interface> {
public:
    explicit CommandControlImplementation(Interface* owner) : ControlImplementation<Interface>(owner) {}

    LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (ControlBaseImp::HandleWindowThreadStep(message, lParam))
            return 0;
        return ControlBaseImp::CallClassProcedure(window, message, wParam, lParam);
    }
    bool OnNotify(NMHDR* header) override { return BaseImp::OnNotify(header); }
    bool OnHScroll(WPARAM) override { return false; }
    bool OnVScroll(WPARAM) override { return false; }
};

}  // namespace Tessarin::UI
