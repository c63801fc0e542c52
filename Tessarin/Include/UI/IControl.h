#pragma once

#include "UI/IWindow.h"
#include "UI/Menu.h"
#include "Workflow/ControlFlow.h"
#include "Workflow/SelectionRequest.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarin::UI {

// The portable base of every native child control: a window with two bindings (the main one of texts, the tree
// one of tree items) that keep it in line with its workflow, made as a native child of a type code through its
// platform implementation. Screens never touch the native control: they create it and bind it, and the control
// keeps itself up to date.
class IControl : public IWindow {
public:
    // The type codes of the native controls.
    enum TypeCode : uint32_t {
        kButton = 1,
        kStatic = 2,
        kListBox = 3,
        kComboBox = 4,
        kEdit = 5,
        kHorizontalScrollBar = 6,
        kVerticalScrollBar = 7,
        kProgressBar = 8,
        kHorizontalSlider = 9,
        kVerticalSlider = 10,
        kCheckBox = 11,
        kRadio = 12,
        kHorizontalSpin = 13,
        kVerticalSpin = 14,
        kTree = 15,
    };

    // The edit options of a create record.
    enum EditOption : uint32_t {
        kEditWrap = 1,
        kEditScrollBoth = 2,
        kEditPassword = 4,
        kEditReadOnly = 8,
    };

    // One item of a tree control: where it hangs, what choosing it selects, its label, two attributes that only
    // take part in comparisons, and the menu a right click on it pops up.
    struct TreeItem {
        int32_t parent = 0;
        std::vector<Workflow::SelectionRequest> requests;
        std::string text;
        int32_t first = 0;
        int32_t second = 1;
        Menu menu;

        bool operator==(const TreeItem& other) const;
    };

    // What a control is made from; the implementation keeps a copy.
    struct CreateRecord {
        // The native parent: the parent window's implementation.
        IWindow* parent = nullptr;
        // Check boxes and radio buttons stand for this item of their state set.
        int32_t controlID = -1;
        std::string text;
        Point position{0, 0};
        Point size{0, 0};
        // List box: one column scrolled vertically, else items flow in columns.
        bool singleColumn = false;
        // Edit: EditOption bits.
        uint32_t editOptions = 0;
        // Button: push-like, keeping a pressed state; flat.
        bool toggle = false;
        bool flat = false;
        // Slider: shows the range maximum minus the value.
        bool inverted = false;
    };

    using ControlFlow = Workflow::ControlFlow<std::string>;
    using TreeControlFlow = Workflow::ControlFlow<TreeItem>;

    // A portable control: the concrete class's constructor gives it its implementation.
    IControl() = default;
    // An implementation, around its portable owner.
    explicit IControl(IControl* owner) : IWindow(owner) {}
    // The native window goes first, then the bindings are cleared.
    ~IControl() override;

    // The seven operations a control adds to the window's.
    // Makes the native child window; true when a window exists afterwards.
    virtual bool CreateControl(Workflow::IWorkflow* workflow, uint32_t typeCode, const CreateRecord& record);
    // 0 before creation.
    virtual uint32_t GetControlType();
    // Nothing happens while there is no native window.
    virtual void SetControlID(int32_t id);
    // -1 while there is no native window.
    virtual int32_t GetControlID();
    virtual void SetSecondaryControlFlow(const TreeControlFlow& flow);
    virtual void SetControlFlow(const ControlFlow& flow);
    // Attaches the listeners to what the bindings name and pulls the current values.
    virtual void ConnectControlFlows();

    const ControlFlow& GetControlFlow() const { return m_flow; }
    const TreeControlFlow& GetSecondaryControlFlow() const { return m_treeFlow; }
    // Registers the control with the workflow its binding names (and leaves the one before), so that the
    // workflow's destruction closes the control's updates; null leaves it only.
    void BindToWorkflow(Workflow::IWorkflow* workflow);

    // Static texts and progress bars take no focus.
    bool IsTabStop() override;
    // Announcements go to the implementation's handlers.
    void OnDataChange(const Type::BaseID& id) override;
    void OnSelectionChange(const Type::SelectionSet& set, int flags) override;
    void OnSelectionUpdate(const Type::SelectionSet& set, int flags) override;

    // Whether a control of the type keeps its arrow keys and never fires shortcuts (lists, edits, value controls).
    static bool KeepsKeys(uint32_t typeCode);
    // Whether a control of the type is a tab stop.
    static bool IsTabStopType(uint32_t typeCode);

    // Controls that keep their keys answer through these.
    bool AcceptsKeyboardShortcut(int32_t keyMask, int32_t key) override;
    bool AcceptsNavigationKey(int32_t code) override;

protected:
    IControl* GetControlImplementation() const;
    // Whether this control keeps its arrow keys and never fires shortcuts. By the type of the native window; the
    // list-like and value controls answer for their class, so that the answer holds before Create too.
    virtual bool KeepsItsKeys();
    // Whether this control is a list box, by its native window or, before Create, by its class.
    virtual bool IsList();

private:
    ControlFlow m_flow;
    TreeControlFlow m_treeFlow;
    std::atomic<Workflow::IWorkflow*> m_boundWorkflow{nullptr};
};

}  // namespace Tessarin::UI
