#pragma once

#include "Platform/CommCtrl.h"
#include "Tools/Mutex.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "Tools/Timer.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/IControl.h"

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tessarin::UI {

// The native-window state of a control and the control behaviour all control implementations share: creation
// from a type code, the refresh of the window from the portable control's binding, and the user's actions in
// the window written back to the binding's workflow.
class ControlBaseImp : public BaseImp {
public:
    using Binding = IControl::ControlFlow;

    // Commits typed text 250 ms after the last change: each change replaces the waiting text and starts the wait
    // again; the tick, on the shared timer thread, writes the text through the binding.
    class EditUpdateTimer : public Tools::Timer {
    public:
        explicit EditUpdateTimer(ControlBaseImp* owner);
        ~EditUpdateTimer() override;

        void Update(const Binding* binding, const std::string& text);
        void OnTimer() override;
        // Runs a waiting commit at once on the calling thread.
        void Flush();

    private:
        ControlBaseImp* m_owner;
        Tools::Mutex m_mutex;
        const Binding* m_binding = nullptr;
        std::string m_text;
    };

    // One item of a tree view as it was derived from the item list.
    struct TreeNode {
        int32_t id = 0;
        int32_t parent = 0;
        int32_t depth = 0;
        std::vector<int32_t> children;
    };

    // What a tree view shows.
    struct TreeItemMap {
        std::map<int32_t, IControl::TreeItem> items;
        std::map<int32_t, std::pair<int32_t, HTREEITEM>> handles;
        std::map<HTREEITEM, int32_t> identifiers;
        std::map<Type::SelectionSet, std::set<HTREEITEM>> handlesBySet;
        std::map<int32_t, TreeNode> nodes;
    };

    ControlBaseImp();
    ~ControlBaseImp() override;

    bool UsesDropDownHeight() override { return m_typeCode == IControl::kComboBox; }
    // A waiting edit commit is written first on losing the focus; then the window class's own procedure.
    LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(int32_t notificationCode, WPARAM wParam, LPARAM lParam) override;
    bool OnNotify(NMHDR* header) override;
    bool OnHScroll(WPARAM wParam) override;
    bool OnVScroll(WPARAM wParam) override;
    // Applies one selection set's state to the window; no caller in the system.
    virtual void OnChange(IControl* control, const Type::SelectionSet& set, int flags);

    // The control operations of the implementations.
    bool CreateControl(Workflow::IWorkflow* workflow, uint32_t typeCode, const IControl::CreateRecord& record);
    uint32_t GetControlType() const { return m_typeCode; }
    void SetControlID(int32_t id);
    int32_t GetControlID();
    const IControl::CreateRecord& GetCreateRecord() const { return m_record; }

    // Data to window: a full refresh (the data item's id is not used), the state set's selection, and the range
    // and position of the value controls.
    void OnUpdateUI(const Type::BaseID& id);
    void OnUpdateSelection(const Type::SelectionSet& set, int flags);
    virtual void UpdateRangeAndPosition();
    // After showing: the data (with a data context or a workflow) and the selection (with a workflow).
    void RefreshOnShow();

    // Tree views. The refresh shows the tree binding's items; items that did not change, nor any of their
    // ancestors, keep their handles and so their expansion.
    void OnUpdateUI_Tree();
    // Shows the workflow's selections on the items, all of them or those of the filter: channel flag 4 the
    // highlights (only the deepest matched item of a branch), 2 the caret. Highlighted answers whether any item is.
    void UpdateTreeSelectionState(bool ancestorsSatisfied, bool& highlighted, int flags,
                                  const std::set<HTREEITEM>& filter);
    // Makes the selections of the item's ancestors, the topmost first, each on the sets not named below it.
    void SelectParent(HTREEITEM item, const std::set<Type::SelectionSet>& covered);
    // Every recorded item loses its handle and is inserted anew by the next refresh.
    void ResetTreeHandles();
    // Before the window goes: a waiting edit commit is written.
    void FlushPendingEdit() { m_editTimer.Flush(); }
    // The control's window goes for good: its hooks run (WM_DESTROY), it gets its class procedure back and the
    // native window is destroyed.
    void DestroyNativeWindow();
    // The native window gets its class procedure back, so that it still sees its last messages (WM_NCDESTROY frees
    // the control's own state) once this implementation no longer answers for it.
    void RestoreClassProcedure(HWND window);

    // The row of each item key of a list or combo box.
    std::map<int, int> GetRows();
    // Runs the step another thread handed to the window's own thread through its message (a list's new rows, an
    // edit's new text); false for any other message.
    bool HandleWindowThreadStep(UINT message, LPARAM lParam);

    // The list box tab stops of a list of texts, in dialog units; empty (the default stops) for fewer than two
    // columns. A column's width is the larger of 1 and (maximum + mean) / 2 of its field lengths, truncated, and
    // each stop lies five units per character past the one before.
    static std::vector<int> ComputeTabStops(const std::vector<std::string>& texts);
    // Writes every waiting edit commit of the top-level window that holds the window, on the calling thread.
    static void CommitPendingEdits(HWND window);
    // Set while one edit's change notification is handled; every control's command handling stands aside then.
    static bool IsEditUpdateGuardSet() { return s_editUpdateGuard.load(); }

protected:
    // The portable control this implementation belongs to, and its main binding.
    IControl* GetOwnerControl();
    const Binding* GetBinding();
    // The workflow the portable control's selection listener follows.
    Workflow::IWorkflow* GetListenerWorkflow();
    // The window class's own procedure.
    LRESULT CallClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void FillList(const Binding& binding, bool combo);
    // On the window's own thread: the list's rows and their keys become the items'.
    void ReplaceRows(const std::vector<Binding::Item>& items, bool combo);
    void UpdateText(const Binding* binding);
    // On the window's own thread: the control shows the text, with the selection it had.
    void PlaceText(const std::string& value);
    // Runs the step on the window's own thread, at once when called there; nothing once the window has gone.
    void OnWindowThread(const std::function<void()>& step);
    void ApplyCommandEnableRule(const Binding* binding);
    void ApplySelectionEnableRule(const Binding* binding);
    void UpdateListSelection(const Binding* binding, bool combo);
    void UpdateCheck(const Binding* binding);
    void UpdateValueControl(const Binding* binding);
    bool HandleEditUpdate(const Binding* binding);
    const IControl::TreeControlFlow* GetTreeBinding();
    void OnUpdateSelection_Tree(const Type::SelectionSet& set, int flags);
    bool OnNotify_Tree(NMHDR* header);
    // The set's range when both ends are known.
    bool KnownRange(Workflow::IWorkflow* workflow, const Type::SelectionSet& set, int& minimum, int& maximum);
    bool OnScroll(WPARAM wParam, bool vertical);
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // A row message of a list or combo box: straight to the class procedure on the window's own thread.
    LRESULT SendRow(UINT message, WPARAM wParam, LPARAM lParam = 0);

    static std::atomic<bool> s_editUpdateGuard;

    WNDPROC m_classProcedure = nullptr;
    EditUpdateTimer m_editTimer;
    uint32_t m_typeCode = 0;
    // The last read of the text or of the list items failed: the control stays disabled until a read succeeds.
    std::atomic<bool> m_readFailed{false};
    Tools::ProtectWithReaderWriter<TreeItemMap> m_treeItems;
    Tools::ProtectWithReaderWriter<std::map<int, int>> m_rows;
    IControl::CreateRecord m_record;
};

}  // namespace Tessarin::UI
