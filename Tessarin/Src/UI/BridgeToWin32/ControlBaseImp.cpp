/*
 * Puts native Windows controls behind one implementation and keeps them in step with a data
 * binding in both directions. CreateControl picks the window class from a type code and puts the
 * library's window procedure in front of the class's own. Data reaches the window through
 * OnUpdateUI, OnUpdateSelection and OnChange; input comes back through OnCommand, OnNotify and
 * OnScroll as selections in a workflow, and typed text is committed through a timer. The map from
 * item key to row is shared between threads under reader and writer locks. Text and row changes
 * that must not interleave run on the window's own thread through OnWindowThread.
 */
#include "UI/BridgeToWin32/ControlBaseImp.h"

#include "Platform/Controls.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"
#include "UI/BridgeToWin32/WindowImp.h"
#include "Workflow/UpdateConsolidationManager.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

namespace Tessarin::UI {

namespace {

using Registry = Tessarin_Internal_WindowImpHelperSingleton;

// The implementations whose edit commit waits, so that a key or a click can write them before it acts.
std::mutex s_pendingMutex;
// Guarded by s_pendingMutex. Being a set, it lists a control once however many keystrokes arrive
// before its commit.
std::set<ControlBaseImp*> s_pending;

void AddPending(ControlBaseImp* control)
{
    std::lock_guard<std::mutex> lock(s_pendingMutex);
    s_pending.insert(control);
}

// Erasing a control that is not in the set does nothing, so the timer's destructor may call this
// after a commit has already done so.
void RemovePending(ControlBaseImp* control)
{
    std::lock_guard<std::mutex> lock(s_pendingMutex);
    s_pending.erase(control);
}

// Common controls are initialised once per process.
std::atomic<bool> s_initializeCommonControls{true};

// The class and styles that CreateControl hands to the system. A class name left empty marks a
// type code that KindOf does not know.
struct WindowKind {
    const char* className = "";
    DWORD style = WS_CHILD;
    DWORD exStyle = 0;
};

// The record refines buttons, list boxes and edits; the other types depend on the type code alone.
WindowKind KindOf(uint32_t typeCode, const IControl::CreateRecord& record)
{
    WindowKind kind;
    switch (typeCode) {
    case IControl::kButton:
        kind.className = "BUTTON";
        // A check box drawn as a push button, which therefore stays down until it is clicked
        // again.
        if (record.toggle)
            kind.style |= BS_AUTOCHECKBOX | BS_PUSHLIKE;
        if (record.flat)
            kind.style |= BS_FLAT;
        break;
    case IControl::kStatic:
        kind.className = "STATIC";
        break;
    case IControl::kListBox:
        kind.className = "LISTBOX";
        // The styles go with code further down: LBS_MULTIPLESEL is why UpdateListSelection marks
        // rows one by one with LB_SETSEL, and LBS_USETABSTOPS makes the list follow the stops sent
        // by ReplaceRows.
        kind.style |= LBS_NOTIFY | LBS_MULTIPLESEL | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;
        kind.style |= record.singleColumn ? (WS_VSCROLL | WS_HSCROLL) : (WS_HSCROLL | LBS_MULTICOLUMN);
        kind.exStyle = WS_EX_CLIENTEDGE;
        break;
    case IControl::kComboBox:
        kind.className = "COMBOBOX";
        // A drop-down list has no field to type in, so the person's choice is always one of the
        // rows, which OnCommand relies on.
        kind.style |= CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT | WS_VSCROLL;
        break;
    case IControl::kEdit:
        kind.className = "EDIT";
        kind.style |= ES_AUTOHSCROLL;
        // Scrolling both ways wins when the record asks for wrapping too.
        if (record.editOptions & IControl::kEditScrollBoth) {
            kind.style |= ES_MULTILINE | ES_NOHIDESEL | WS_VSCROLL | WS_HSCROLL;
        } else if (record.editOptions & IControl::kEditWrap) {
            kind.style |= ES_MULTILINE | ES_NOHIDESEL | WS_VSCROLL;
            // An edit control wraps its lines only without horizontal auto-scrolling, so the style
            // set above is taken back.
            kind.style &= ~ES_AUTOHSCROLL;
        }
        if (record.editOptions & IControl::kEditPassword)
            kind.style |= ES_PASSWORD;
        if (record.editOptions & IControl::kEditReadOnly)
            kind.style |= ES_READONLY;
        kind.exStyle = WS_EX_CLIENTEDGE;
        break;
    case IControl::kHorizontalScrollBar:
        kind.className = "SCROLLBAR";
        break;
    case IControl::kVerticalScrollBar:
        kind.className = "SCROLLBAR";
        kind.style |= SBS_VERT;
        break;
    case IControl::kProgressBar:
        kind.className = "msctls_progress32";
        break;
    case IControl::kHorizontalSlider:
        kind.className = "msctls_trackbar32";
        break;
    case IControl::kVerticalSlider:
        kind.className = "msctls_trackbar32";
        kind.style |= TBS_VERT;
        break;
    case IControl::kCheckBox:
        kind.className = "BUTTON";
        kind.style |= BS_AUTOCHECKBOX;
        break;
    case IControl::kRadio:
        kind.className = "BUTTON";
        // Unlike BS_AUTOCHECKBOX, this style does not mark itself when clicked. The mark follows
        // the workflow's selection through UpdateCheck or OnChange.
        kind.style |= BS_RADIOBUTTON;
        break;
    case IControl::kHorizontalSpin:
        kind.className = "msctls_updown32";
        kind.style |= UDS_HORZ;
        break;
    case IControl::kVerticalSpin:
        kind.className = "msctls_updown32";
        break;
    case IControl::kTree:
        kind.className = "SysTreeView32";
        kind.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
        kind.exStyle = WS_EX_CLIENTEDGE;
        break;
    default:
        break;
    }
    return kind;
}

// Tells which types have a range and a position. OnUpdateSelection sends buttons and texts down
// the same path as these, and UpdateRangeAndPosition uses this test to turn them away.
bool IsValueControl(uint32_t typeCode)
{
    switch (typeCode) {
    case IControl::kHorizontalScrollBar:
    case IControl::kVerticalScrollBar:
    case IControl::kProgressBar:
    case IControl::kHorizontalSlider:
    case IControl::kVerticalSlider:
    case IControl::kHorizontalSpin:
    case IControl::kVerticalSpin:
        return true;
    default:
        return false;
    }
}

std::string WindowText(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    if (length <= 0)
        return std::string();
    // GetWindowTextA counts the terminating zero in the buffer size: a text of 5 characters needs
    // 6.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    // The text may change between the two calls, so the number of characters copied decides, not
    // the length asked for earlier. The resize also drops the terminating zero.
    text.resize(static_cast<size_t>(std::clamp(copied, 0, length)));
    return text;
}

// Enables or disables the window only when its state differs.
void EnableOnDifference(BaseImp& window, bool should)
{
    if (window.IsEnabled() != should)
        window.Enable(should);
}

// Callers calculate in 64 bits and narrow the result here, so one step above 2147483647 stays at
// the maximum instead of wrapping around. The minimum must not be above the maximum, as std::clamp
// demands.
int32_t Clamp(int64_t value, int minimum, int maximum)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, minimum, maximum));
}

// For a set without a known range: only the limits of int apply.
int32_t ClampToInt(int64_t value)
{
    return Clamp(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

}  // namespace

// Raised while HandleEditUpdate compares texts; OnCommand returns at once in the meantime. Being
// static, it holds back the commands of all controls and not just those of the edit concerned.
std::atomic<bool> ControlBaseImp::s_editUpdateGuard{false};

// ---- edit commit ----

ControlBaseImp::EditUpdateTimer::EditUpdateTimer(ControlBaseImp* owner) : Tools::Timer(0), m_owner(owner) {}

// The pending set holds bare pointers, so the control has to be taken out of it before it is gone.
ControlBaseImp::EditUpdateTimer::~EditUpdateTimer()
{
    Stop();
    RemovePending(m_owner);
}

// Replaces the waiting binding and text instead of queueing them. Typing a, b and c before the
// timer fires commits abc once.
void ControlBaseImp::EditUpdateTimer::Update(const Binding* binding, const std::string& text)
{
    {
        Tools::MutexLock lock(&m_mutex, "EditUpdateTimer::Update");
        m_binding = binding;
        m_text = text;
    }
    // Listed before the timer starts. The other way round, OnTimer could remove the control before
    // it was added, and the entry would stay behind.
    AddPending(m_owner);
    Start(250, false);
}

// Does the commit, either when the timer fires or when Flush calls it early.
void ControlBaseImp::EditUpdateTimer::OnTimer()
{
    Stop();
    const Binding* binding = nullptr;
    std::string text;
    {
        Tools::MutexLock lock(&m_mutex, "EditUpdateTimer::OnTimer");
        binding = m_binding;
        // Binding and text are taken out together under the lock. If the timer and Flush both get
        // here, the second finds a null binding and writes nothing.
        text.swap(m_text);
        m_binding = nullptr;
    }
    RemovePending(m_owner);
    // Called with the lock released, so that handlers set off by the new value can call Update or
    // Flush without running into a held mutex.
    if (binding != nullptr)
        binding->SetValue(text);
}

// Writes a waiting edit now; with no binding waiting and no timer running it does nothing.
void ControlBaseImp::EditUpdateTimer::Flush()
{
    bool waiting = false;
    {
        // The lock ends with this block because OnTimer takes the same mutex.
        Tools::MutexLock lock(&m_mutex, "EditUpdateTimer::Flush");
        waiting = m_binding != nullptr;
    }
    if (waiting || IsRunning())
        OnTimer();
}

// Writes the waiting edits of the controls that share a top-level window with the given one. Edits
// under other top-level windows keep waiting, and a null window commits nothing.
void ControlBaseImp::CommitPendingEdits(HWND window)
{
    HWND root = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
    if (root == nullptr)
        return;
    std::vector<ControlBaseImp*> pending;
    {
        // The set is copied and its mutex released before anything is flushed: a flush ends in
        // RemovePending, which locks the same mutex and changes the set.
        std::lock_guard<std::mutex> lock(s_pendingMutex);
        pending.assign(s_pending.begin(), s_pending.end());
    }
    for (ControlBaseImp* control : pending) {
        HWND handle = control->GetWindowHandle();
        if (handle != nullptr && GetAncestor(handle, GA_ROOT) == root)
            control->FlushPendingEdit();
    }
}

// ---- the implementation ----

ControlBaseImp::ControlBaseImp() : m_editTimer(this) {}

// Stopping drops a waiting text without writing it. An edit that should survive must be flushed
// earlier, as DefWindowProc does on WM_DESTROY.
ControlBaseImp::~ControlBaseImp()
{
    m_editTimer.Stop();
}

// Null when there is no owner window, and also when the owner is not a control.
IControl* ControlBaseImp::GetOwnerControl()
{
    return dynamic_cast<IControl*>(GetOwnerWindow());
}

// Points at the binding the owner control hands out, so there is nothing to free here. Null means
// that there is no owner control.
const ControlBaseImp::Binding* ControlBaseImp::GetBinding()
{
    IControl* owner = GetOwnerControl();
    return owner != nullptr ? &owner->GetControlFlow() : nullptr;
}

// The workflow the owner listens to, which is a separate lookup from the binding's own
// GetWorkflow. The value controls and clicks on check boxes and radio buttons use this one; text,
// lists and the enable rules ask the binding. A context that is not an IWorkflow gives null.
Workflow::IWorkflow* ControlBaseImp::GetListenerWorkflow()
{
    IControl* owner = GetOwnerControl();
    if (owner == nullptr)
        return nullptr;
    return dynamic_cast<Workflow::IWorkflow*>(owner->Workflow::SelectionContextListener::GetContext());
}

// Returns 0 when there is no window. Since 0 can also be a real answer, callers that must tell the
// two apart check the handle themselves, as UpdateRangeAndPosition does.
LRESULT ControlBaseImp::Send(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = GetWindowHandle();
    return window != nullptr ? SendMessageA(window, message, wParam, lParam) : 0;
}

LRESULT ControlBaseImp::SendRow(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = GetWindowHandle();
    if (window == nullptr)
        return 0;
    // The library's window procedure adds nothing to these messages but two registry look-ups: on the window's
    // own thread they go to the class procedure at once, which matters for lists of thousands of rows.
    if (m_classProcedure != nullptr && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        return CallWindowProcA(m_classProcedure, window, message, wParam, lParam);
    // The ordinary way, for calls from another thread and for a window whose class procedure is
    // not stored: the system then runs the procedure on the thread that owns the window.
    return SendMessageA(window, message, wParam, lParam);
}

// No class procedure is stored before CreateControl has swapped it or after RestoreClassProcedure;
// the system's default procedure answers then.
LRESULT ControlBaseImp::CallClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_classProcedure == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    return CallWindowProcA(m_classProcedure, window, message, wParam, lParam);
}

// Steps sent by OnWindowThread are run and end here. Other messages go on to the class procedure.
LRESULT ControlBaseImp::DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HandleWindowThreadStep(message, lParam))
        return 0;
    // Closing the window or losing the focus commits typed text at once instead of waiting for the
    // timer, and does so before the class procedure handles the message.
    if (message == WM_DESTROY || message == WM_KILLFOCUS || message == WM_CLOSE)
        m_editTimer.Flush();
    return CallClassProcedure(window, message, wParam, lParam);
}

// Makes the native window, replacing one that already exists. The handle is stored and registered
// before OnCreate runs, so that handlers can find the window, and the window procedure is swapped
// after that. Returns false when the window could not be made or is gone again by the end.
bool ControlBaseImp::CreateControl(Workflow::IWorkflow* workflow, uint32_t typeCode,
                                   const IControl::CreateRecord& record)
{
    auto* parent = dynamic_cast<BaseImp*>(record.parent);
    HWND parentHandle = parent != nullptr ? parent->GetWindowHandle() : nullptr;
    if (HWND old = GetWindowHandle()) {
        // The old window closes as the plain control it was made as, and can no longer reach this
        // implementation.
        FlushPendingEdit();
        BaseImp::Close();
        RestoreClassProcedure(old);
        Registry::RemoveMapReference(old, this);
        SetWindowHandle(nullptr);
    }
    // The exchange lets one caller through, even when two threads create their first controls
    // together.
    if (s_initializeCommonControls.exchange(false)) {
        INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), 0x43F};
        InitCommonControlsEx(&init);
    }
    const WindowKind kind = KindOf(typeCode, record);
    // Kept because later updates branch on the type code and read the record's inverted flag.
    m_typeCode = typeCode;
    m_record = record;
    SetWorkflow(workflow);
    // An empty class name, left by an unknown type code, is passed on as null.
    HWND window = CreateWindowChecked(kind.exStyle, *kind.className != '\0' ? kind.className : nullptr,
                                      record.text.c_str(), kind.style, record.position.x, record.position.y,
                                      record.size.x, record.size.y, parentHandle, nullptr, nullptr,
                                      static_cast<BaseImp*>(this), nullptr);
    if (window == nullptr)
        return false;
    SetWindowHandle(window);
    Registry::AddMapReference(window, this);
    if (IWindow* created = FromHandle(window))
        created->OnCreate();
    // From here on the window's messages reach UI::WindowProc first. The swap returns the previous
    // procedure, which CallClassProcedure passes messages on to and RestoreClassProcedure puts
    // back.
    m_classProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&UI::WindowProc)));
    SetControlID(record.controlID);
    // Handlers have run since the handle was stored and may have taken the window down, so it is
    // read again.
    return GetWindowHandle() != nullptr;
}

// The handle is held in a local because the steps after BaseImp::Destroy need it even if that call
// resets the member. The window is destroyed here only if it still exists by then.
void ControlBaseImp::DestroyNativeWindow()
{
    HWND window = GetWindowHandle();
    if (window == nullptr)
        return;
    BaseImp::Destroy();
    RestoreClassProcedure(window);
    if (IsWindow(window))
        DestroyWindowHandle(window);
}

// The window gets its own procedure back only if it still exists. The stored pointer is cleared
// either way, so a second call changes nothing.
void ControlBaseImp::RestoreClassProcedure(HWND window)
{
    if (m_classProcedure != nullptr && window != nullptr && IsWindow(window))
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_classProcedure));
    m_classProcedure = nullptr;
}

// Check boxes and radio buttons use this id as the key of their item in the set, so a new id
// changes what a click selects.
void ControlBaseImp::SetControlID(int32_t id)
{
    if (HWND window = GetWindowHandle())
        SetWindowLongA(window, GWL_ID, id);
}

// Without a window the answer is -1.
int32_t ControlBaseImp::GetControlID()
{
    HWND window = GetWindowHandle();
    return window != nullptr ? static_cast<int32_t>(GetWindowLongA(window, GWL_ID)) : -1;
}

// Returns a copy, which the caller can walk without a lock while a fill replaces the map. The keys
// are item keys and the values row numbers.
std::map<int, int> ControlBaseImp::GetRows()
{
    Tools::ReaderLock lock(&m_rows, "ControlBaseImp::GetRows");
    return m_rows;
}

// ---- data to window ----

void ControlBaseImp::RefreshOnShow()
{
    const Binding* binding = GetBinding();
    if (binding == nullptr)
        return;
    // A tree is refreshed by its own method, and nothing below applies to it.
    if (m_typeCode == IControl::kTree) {
        OnUpdateUI_Tree();
        return;
    }
    // A list bound to its workflow alone is filled too: its items come through the workflow.
    if (binding->GetDataContext() != nullptr || binding->GetWorkflow() != nullptr)
        OnUpdateUI(Type::BaseID());
    // The selection comes after the items, because showing it needs the rows they were given.
    if (binding->GetWorkflow() != nullptr)
        OnUpdateSelection(Type::SelectionSet(), 4);
}

// Takes over changed data according to the type. Scroll bars, sliders, spins and progress bars
// have no case here: their range and position are set through OnUpdateSelection.
void ControlBaseImp::OnUpdateUI(const Type::BaseID&)
{
    const Binding* binding = GetBinding();
    if (binding == nullptr || !IsValid())
        return;
    switch (m_typeCode) {
    case IControl::kButton: {
        std::string value;
        // The caption is set only when a value was read and differs from the one shown. If the
        // read fails, the button keeps its caption.
        if (binding->GetValue(value) && value != WindowText(GetWindowHandle()))
            SetWindowTextA(GetWindowHandle(), value.c_str());
        ApplyCommandEnableRule(binding);
        break;
    }
    case IControl::kStatic:
    case IControl::kEdit:
        UpdateText(binding);
        break;
    case IControl::kListBox:
        FillList(*binding, false);
        break;
    case IControl::kComboBox:
        FillList(*binding, true);
        break;
    case IControl::kCheckBox:
    case IControl::kRadio:
        ApplySelectionEnableRule(binding);
        break;
    case IControl::kTree:
        OnUpdateUI_Tree();
        break;
    default:
        break;
    }
}

// Shows the binding's value and enables the control only if the value was read, a workflow exists
// and the parent selection state is valid. A failed read leaves an empty, disabled field, unless
// typed text is still waiting for its commit.
void ControlBaseImp::UpdateText(const Binding* binding)
{
    std::string value;
    const bool read = binding->GetValue(value);
    m_readFailed = !read;
    Workflow::IWorkflow* workflow = binding->GetWorkflow();
    const bool ok = read && workflow != nullptr && workflow->IsParentSelectionStateValid(binding->GetStateSet());
    EnableOnDifference(*this, ok);
    if (!read)
        value.clear();
    // Reading the text never waits on the window's thread, so an unchanged text asks nothing of it.
    if (m_editTimer.IsRunning() || value == WindowText(GetWindowHandle()))
        return;
    // The comparison, the new text and the selection put back around it are one step at the window: sent one by
    // one from another thread, the old selection could land after one the person has just made.
    OnWindowThread([this, &value] { PlaceText(value); });
}

// Runs on the window's thread, possibly some time after UpdateText made the same checks. They are
// repeated because the person may have typed, or another update may have placed the text, in
// between.
void ControlBaseImp::PlaceText(const std::string& value)
{
    // Typed text that waits for its commit is not overwritten.
    if (m_editTimer.IsRunning())
        return;
    HWND window = GetWindowHandle();
    if (window == nullptr || value == WindowText(window))
        return;
    DWORD start = 0;
    DWORD end = 0;
    // Setting the text moves the caret to the start, so the selection is read before and put back
    // after. If the new text is shorter, the control cuts the positions to its end.
    Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SetWindowTextA(window, value.c_str());
    Send(EM_SETSEL, start, end);
}

// Without a command or a workflow there is nothing to judge by, and the control keeps the state it
// has. Otherwise it needs command state 1 and a valid parent selection state.
void ControlBaseImp::ApplyCommandEnableRule(const Binding* binding)
{
    Workflow::IWorkflow* workflow = binding->GetWorkflow();
    if (binding->GetCommand().IsEmpty() || workflow == nullptr)
        return;
    const bool should = workflow->GetCommandState(binding->GetCommand()) == 1 &&
                        workflow->IsParentSelectionStateValid(binding->GetStateSet());
    EnableOnDifference(*this, should);
}

// The counterpart for controls tied to a selection set: an empty set or no workflow leaves the
// state alone. The item asked about is the one whose key is the control's id, and a failed read
// keeps the control disabled.
void ControlBaseImp::ApplySelectionEnableRule(const Binding* binding)
{
    Workflow::IWorkflow* workflow = binding->GetWorkflow();
    if (binding->GetStateSet().IsEmpty() || workflow == nullptr)
        return;
    const bool should = !m_readFailed &&
                        workflow->GetSelectionState(binding->GetStateSet(), GetControlID(), nullptr) == 1 &&
                        workflow->IsParentSelectionStateValid(binding->GetStateSet());
    EnableOnDifference(*this, should);
}

// Gives one stop for each field that ends in a tab; text after the last tab needs none. A width
// lies halfway between the mean and the largest length, is cut to a whole number and multiplied by
// 5. Example: first fields of 2 and 4 characters have mean 3 and largest 4, so the width is 3.5,
// cut to 3, and the stop is 15. A second column with the same lengths ends at 30.
std::vector<int> ControlBaseImp::ComputeTabStops(const std::vector<std::string>& texts)
{
    // Per column: the sum, count and largest of the field lengths.
    struct Column {
        int64_t sum = 0;
        int64_t count = 0;
        int64_t largest = 0;
    };
    std::vector<Column> columns;
    for (const std::string& text : texts) {
        size_t start = 0;
        // The loop has no condition of its own: it ends when the rest of the text holds no further
        // tab.
        for (size_t index = 0;; ++index) {
            const size_t tab = text.find('\t', start);
            if (tab == std::string::npos)
                break;
            // The index rises by one each time, so a row with more tabs than earlier ones adds its
            // columns singly.
            if (index == columns.size())
                columns.emplace_back();
            const auto length = static_cast<int64_t>(tab - start);
            columns[index].sum += length;
            columns[index].count += 1;
            columns[index].largest = std::max(columns[index].largest, length);
            start = tab + 1;
        }
    }
    std::vector<int> stops;
    // With fewer than two columns the result is empty. ReplaceRows then sends a count of 0, which
    // gives the list box its default stops.
    if (columns.size() < 2)
        return stops;
    int64_t stop = 0;
    for (const Column& column : columns) {
        // A column is created only when a field is about to be counted in it, so the count is at
        // least 1 and the division is sound.
        const double mean = static_cast<double>(column.sum) / static_cast<double>(column.count);
        const double width = std::max(1.0, (static_cast<double>(column.largest) + mean) / 2.0);
        stop += 5 * static_cast<int64_t>(width);
        // Summed in 64 bits and cut at the largest int, since the list box takes its stops as
        // ints.
        stops.push_back(static_cast<int>(std::min<int64_t>(stop, std::numeric_limits<int>::max())));
    }
    return stops;
}

namespace {

// Registered by name at the first call and kept for the life of the process. The system hands out
// such numbers from a range of their own, so the step cannot be mistaken for a control's own
// message.
UINT WindowThreadStepMessage()
{
    static const UINT message = RegisterWindowMessageA("WM_TESSARIN_WINDOW_THREAD_STEP");
    return message;
}

}  // namespace

// Fills a list box or a combo box with the binding's items, each row keeping its item's key. The items are read
// on the calling thread; the rows are replaced on the window's own thread in one go, so that fills announced on
// two threads at once follow one another instead of each adding its rows to the other's.
void ControlBaseImp::FillList(const Binding& binding, bool combo)
{
    std::vector<Binding::Item> items;
    // After a failed read the rows are still replaced, by none, so that stale rows do not stay on
    // show. The control is then disabled and no selection is applied.
    m_readFailed = !binding.GetSelectionItems(items);
    if (m_readFailed)
        items.clear();
    if (GetWindowHandle() == nullptr)
        return;
    OnWindowThread([this, &items, combo] { ReplaceRows(items, combo); });
    if (m_readFailed) {
        Enable(false);
        return;
    }
    // Replacing the rows lost the marks, so they are set again from the workflow. The 4 is the bit
    // without which OnUpdateSelection does nothing.
    OnUpdateSelection(Type::SelectionSet(), 4);
    Invalidate();
}

// Returns only after the step has run, either directly or through SendMessageA, which waits for
// the answer. That is what allows passing the address of the step and letting it capture locals by
// reference; a posted message would arrive after they were gone. Without a window the step is not
// run.
void ControlBaseImp::OnWindowThread(const std::function<void()>& step)
{
    HWND window = GetWindowHandle();
    if (window == nullptr)
        return;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        step();
    else
        SendMessageA(window, WindowThreadStepMessage(), 0, reinterpret_cast<LPARAM>(&step));
}

// Also returns true when the message carries no step, so that DefWindowProc never passes it on to
// the class procedure.
bool ControlBaseImp::HandleWindowThreadStep(UINT message, LPARAM lParam)
{
    if (message != WindowThreadStepMessage())
        return false;
    if (const auto* step = reinterpret_cast<const std::function<void()>*>(lParam))
        (*step)();
    return true;
}

void ControlBaseImp::ReplaceRows(const std::vector<Binding::Item>& items, bool combo)
{
    {
        // The map is emptied before the rows go and filled after the new ones stand. Readers in
        // between find no rows at all rather than keys that point at rows already removed.
        Tools::WriterLock lock(&m_rows, combo ? "ControlBaseImp::OnUpdateUI_CB 1" : "ControlBaseImp::OnUpdateUI_LB 1");
        m_rows.clear();
    }
    // Collected in a local map with no lock held, because the messages sent below may run handlers
    // that want to read m_rows.
    std::map<int, int> rows;
    // Painting is off until the rows are complete, so a long list is not drawn row by row.
    Send(WM_SETREDRAW, FALSE);
    Send(combo ? CB_RESETCONTENT : LB_RESETCONTENT);
    if (!combo) {
        std::vector<std::string> texts;
        texts.reserve(items.size());
        for (const Binding::Item& item : items)
            texts.push_back(item.second);
        const std::vector<int> stops = ComputeTabStops(texts);
        Send(LB_SETTABSTOPS, stops.size(), stops.empty() ? 0 : reinterpret_cast<LPARAM>(stops.data()));
    }
    const UINT add = combo ? CB_ADDSTRING : LB_ADDSTRING;
    const UINT setData = combo ? CB_SETITEMDATA : LB_SETITEMDATA;
    for (const Binding::Item& item : items) {
        const auto row = static_cast<int>(SendRow(add, 0, reinterpret_cast<LPARAM>(item.second.c_str())));
        // The control answers with a negative number when it cannot add a row. Such an item gets
        // neither data nor a place in the map.
        if (row < 0)
            continue;
        // The key is stored with the row itself, where OnCommand reads it back when the person
        // picks a row of a combo box.
        SendRow(setData, static_cast<WPARAM>(row), item.first);
        // If two items share a key, both rows carry it as data, but the map keeps the later row.
        rows[item.first] = row;
    }
    Send(WM_SETREDRAW, TRUE);
    Tools::WriterLock lock(&m_rows, combo ? "ControlBaseImp::OnUpdateUI_CB 2" : "ControlBaseImp::OnUpdateUI_LB 2");
    m_rows = std::move(rows);
}

// Ignores updates without the bit 4. Buttons and texts have no case and reach UpdateValueControl,
// which sets just their enabled state.
void ControlBaseImp::OnUpdateSelection(const Type::SelectionSet& set, int flags)
{
    if ((flags & 4) == 0 || !IsValid())
        return;
    const Binding* binding = GetBinding();
    if (binding == nullptr)
        return;
    switch (m_typeCode) {
    case IControl::kListBox:
        UpdateListSelection(binding, false);
        break;
    case IControl::kComboBox:
        UpdateListSelection(binding, true);
        break;
    case IControl::kCheckBox:
    case IControl::kRadio:
        UpdateCheck(binding);
        break;
    case IControl::kTree:
        OnUpdateSelection_Tree(set, flags);
        break;
    default:
        UpdateValueControl(binding);
        break;
    }
    RequestRedraw();
}

// Marks the rows of the selected items. The selection is read as ranges of keys and once more as a
// single value, since -1 and -2 are answers of the single query that may have rows of their own.
void ControlBaseImp::UpdateListSelection(const Binding* binding, bool combo)
{
    Type::Selection selection;
    bool minusOne = false;
    bool minusTwo = false;
    if (Workflow::IWorkflow* workflow = binding->GetWorkflow()) {
        workflow->GetSelection(binding->GetStateSet(), selection).IsTrue();
        const int single = workflow->GetSelection(binding->GetStateSet());
        minusOne = single == -1;
        minusTwo = single == -2;
        ApplySelectionEnableRule(binding);
    }
    if (!combo) {
        Send(WM_SETREDRAW, FALSE);
        // Row -1 stands for all rows. In a list with multiple selection a new mark adds to the old
        // ones, so those are cleared first.
        Send(LB_SETSEL, FALSE, -1);
    }
    // Copied so that the lock is not held while messages are sent. With rows for the keys 2, 5 and
    // 9 and a selected range of 3 to 8, the walk below starts at 5 and stops at 9, marking one
    // row.
    std::map<int, int> rows;
    {
        Tools::ReaderLock lock(&m_rows, combo ? "ControlBaseImp::OnUpdateSelection3"
                                              : "ControlBaseImp::OnUpdateSelection2");
        rows = m_rows;
    }
    auto show = [this, combo](int row) {
        if (combo)
            SendRow(CB_SETCURSEL, static_cast<WPARAM>(row));
        else
            SendRow(LB_SETSEL, TRUE, row);
    };
    // Only the mapped keys of each range are visited, so a range of any width costs no more than the rows.
    for (const Type::SelectionBase::Range& range : selection.GetRanges())
        for (auto it = rows.lower_bound(range.minimum); it != rows.end() && it->first <= range.maximum; ++it)
            show(it->second);
    // The count is tested first because rows[-1] would insert a missing key with row 0 and mark
    // the wrong row.
    if (minusOne && rows.count(-1) != 0)
        show(rows[-1]);
    else if (minusTwo && rows.count(-2) != 0)
        show(rows[-2]);
    if (!combo)
        Send(WM_SETREDRAW, TRUE);
}

void ControlBaseImp::UpdateCheck(const Binding* binding)
{
    // The starting value counts only when the binding has no workflow: the control with id 0 then
    // shows as checked.
    bool checked = GetControlID() == 0;
    if (Workflow::IWorkflow* workflow = binding->GetWorkflow()) {
        const Type::SelectionSet& set = binding->GetStateSet();
        // A check box shows whether its item is selected, on sets of any kind; a radio button whether its item
        // is the one selected.
        if (m_typeCode == IControl::kCheckBox)
            checked = workflow->IsSelected(set, GetControlID()).IsTrue();
        else
            checked = workflow->GetSelection(set) == GetControlID();
        ApplySelectionEnableRule(binding);
    }
    // Setting the mark by message raises no BN_CLICKED, so this does not come back to OnCommand as
    // a click.
    Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

// Brings range and position up to date first and the enabled state after. Without a workflow, the
// outcome of the last read alone decides about the latter.
void ControlBaseImp::UpdateValueControl(const Binding* binding)
{
    UpdateRangeAndPosition();
    // A text whose value could not be read stays disabled whatever its set and command say.
    bool enabled = !m_readFailed;
    if (Workflow::IWorkflow* workflow = binding->GetWorkflow())
        enabled = enabled && workflow->IsParentSelectionStateValid(binding->GetStateSet()) &&
                  workflow->GetCommandState(binding->GetCommand()) == 1;
    Enable(enabled);
}

// Compares the range and position held by the workflow with those the control shows and sends only
// what differs, so repeated updates cause no needless messages.
void ControlBaseImp::UpdateRangeAndPosition()
{
    if (!IsValueControl(m_typeCode))
        return;
    Workflow::IWorkflow* workflow = GetListenerWorkflow();
    const Binding* binding = GetBinding();
    HWND window = GetWindowHandle();
    if (workflow == nullptr || binding == nullptr || window == nullptr)
        return;
    Workflow::UpdateConsolidationManager scope(static_cast<Workflow::SelectionContext*>(workflow));
    const Type::SelectionSet& set = binding->GetStateSet();
    // A bound that stays at -1 counts as unknown, and the range is then not sent.
    int minimum = -1;
    int maximum = -1;
    workflow->GetSelectionSetRange(set, minimum, maximum).IsTrue();
    // An inverted control shows the distance from the maximum: with a maximum of 10, position 3 is
    // shown as 7. OnScroll mirrors a slider's position back in the same way.
    int position = workflow->GetSelection(set);
    // A missing position stays missing when mirrored.
    if (m_record.inverted && position != -1 && maximum != -1)
        position = maximum - position;

    int shownMinimum = 0;
    int shownMaximum = 0;
    int shownPosition = 0;
    switch (m_typeCode) {
    case IControl::kHorizontalScrollBar:
    case IControl::kVerticalScrollBar:
        GetScrollRange(window, SB_CTL, &shownMinimum, &shownMaximum);
        shownPosition = static_cast<int>(Send(SBM_GETPOS));
        break;
    case IControl::kProgressBar: {
        PBRANGE range{};
        Send(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
        shownMinimum = range.iLow;
        shownMaximum = range.iHigh;
        shownPosition = static_cast<int>(Send(PBM_GETPOS));
        break;
    }
    case IControl::kHorizontalSlider:
    case IControl::kVerticalSlider:
        shownMinimum = static_cast<int>(Send(TBM_GETRANGEMIN));
        shownMaximum = static_cast<int>(Send(TBM_GETRANGEMAX));
        shownPosition = static_cast<int>(Send(TBM_GETPOS));
        break;
    // Only the two spins are left here, since IsValueControl has turned away the types that have
    // no range.
    default:
        Send(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&shownMinimum), reinterpret_cast<LPARAM>(&shownMaximum));
        shownPosition = static_cast<int>(Send(UDM_GETPOS32));
        break;
    }
    const bool rangeChanged =
        (minimum != shownMinimum || maximum != shownMaximum) && minimum != -1 && maximum != -1;
    // A position of -1 means that nothing is selected; the control then stays where it is.
    const bool positionChanged = position != shownPosition && position != -1;
    // In each case the range is sent before the position. The controls keep a position inside
    // their current range, so 50 sent while the range still ended at 10 would be cut to 10.
    switch (m_typeCode) {
    case IControl::kHorizontalScrollBar:
    case IControl::kVerticalScrollBar:
        if (rangeChanged)
            SetScrollRange(window, SB_CTL, minimum, maximum, TRUE);
        if (positionChanged)
            Send(SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
        break;
    case IControl::kProgressBar:
        if (rangeChanged)
            Send(PBM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
        if (positionChanged)
            Send(PBM_SETPOS, static_cast<WPARAM>(position));
        break;
    case IControl::kHorizontalSlider:
    case IControl::kVerticalSlider:
        if (rangeChanged) {
            Send(TBM_SETRANGEMIN, TRUE, minimum);
            Send(TBM_SETRANGEMAX, TRUE, maximum);
        }
        if (positionChanged)
            Send(TBM_SETPOS, TRUE, position);
        break;
    default:
        if (rangeChanged)
            Send(UDM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
        if (positionChanged)
            Send(UDM_SETPOS32, 0, position);
        break;
    }
}

// Answers changes of the control's own set only, and just those with the bit 4. Unlike
// OnUpdateSelection it leaves the enabled state alone.
void ControlBaseImp::OnChange(IControl*, const Type::SelectionSet& set, int flags)
{
    Workflow::IWorkflow* workflow = GetListenerWorkflow();
    const Binding* binding = GetBinding();
    if ((flags & 4) == 0 || workflow == nullptr || binding == nullptr || !(set == binding->GetStateSet()))
        return;
    if (m_typeCode == IControl::kListBox || m_typeCode == IControl::kComboBox) {
        const bool combo = m_typeCode == IControl::kComboBox;
        Type::Selection selection;
        workflow->GetSelection(set, selection).IsTrue();
        std::map<int, int> rows;
        {
            // Copied under the lock, which is released before any message is sent.
            Tools::ReaderLock lock(&m_rows, combo ? "ControlBaseImp::OnChange2" : "ControlBaseImp::OnChange1");
            rows = m_rows;
        }
        const UINT setCurrent = combo ? CB_SETCURSEL : LB_SETCURSEL;
        for (const Type::SelectionBase::Range& range : selection.GetRanges()) {
            // Each item makes its row (or none) the current one in turn, so only the mapped keys of the range
            // and its last item leave a trace: those are all that is sent.
            for (auto it = rows.lower_bound(range.minimum); it != rows.end() && it->first <= range.maximum; ++it)
                Send(setCurrent, static_cast<WPARAM>(it->second));
            if (rows.count(range.maximum) == 0)
                Send(setCurrent, static_cast<WPARAM>(-1));
        }
        return;
    }
    if (m_typeCode == IControl::kCheckBox || m_typeCode == IControl::kRadio) {
        Send(BM_SETCHECK, workflow->IsSelected(set, GetControlID()).IsTrue() ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    UpdateRangeAndPosition();
}

// ---- window to data ----

bool ControlBaseImp::HandleEditUpdate(const Binding* binding)
{
    s_editUpdateGuard = true;
    const std::string text = WindowText(GetWindowHandle());
    std::string value;
    // An unreadable value counts as empty, so any typed text differs from it and is sent to the
    // timer.
    if (!binding->GetValue(value))
        value.clear();
    // Text that PlaceText has set equals the binding's value and therefore does not come back as
    // an edit.
    if (value != text)
        m_editTimer.Update(binding, text);
    s_editUpdateGuard = false;
    return false;
}

// Returns true only for clicks on check boxes and radio buttons that have a workflow to listen to.
// Combo boxes and edits do their part and then go on to BaseImp::OnCommand.
bool ControlBaseImp::OnCommand(int32_t notificationCode, WPARAM wParam, LPARAM lParam)
{
    if (s_editUpdateGuard.load())
        return false;
    IControl* owner = GetOwnerControl();
    if (owner == nullptr)
        return false;
    const Binding& binding = owner->GetControlFlow();
    Workflow::IWorkflow* listener = GetListenerWorkflow();
    const auto code = static_cast<WORD>(notificationCode);
    switch (m_typeCode) {
    case IControl::kComboBox:
        if (code == CBN_SELCHANGE) {
            const auto row = static_cast<int>(Send(CB_GETCURSEL));
            if (row != -1) {
                // The workflow knows keys, not rows, so the key that ReplaceRows stored with the
                // row is selected. A row of -1 means that no row is current, and then nothing is
                // selected.
                const auto key = static_cast<int>(Send(CB_GETITEMDATA, static_cast<WPARAM>(row)));
                if (Workflow::IWorkflow* workflow = binding.GetWorkflow(); workflow && !binding.GetStateSet().IsEmpty())
                    workflow->Select(binding.GetStateSet(), std::set<int>{key}, true).IsTrue();
            }
        }
        break;
    case IControl::kEdit:
        if (code == EN_UPDATE)
            HandleEditUpdate(&binding);
        break;
    case IControl::kCheckBox:
        if (code == BN_CLICKED && listener != nullptr) {
            Workflow::UpdateConsolidationManager scope(static_cast<Workflow::SelectionContext*>(listener));
            const Type::SelectionSet& set = binding.GetStateSet();
            const int32_t id = GetControlID();
            // The workflow's state, not the mark the box has just given itself, decides between
            // selecting and unselecting.
            if (listener->IsSelected(set, id).IsTrue())
                listener->UnSelect(set, id, true, true).IsTrue();
            else
                listener->Select(set, id, true).IsTrue();
            return true;
        }
        break;
    case IControl::kRadio:
        if (code == BN_CLICKED && listener != nullptr) {
            Workflow::UpdateConsolidationManager scope(static_cast<Workflow::SelectionContext*>(listener));
            listener->Select(binding.GetStateSet(), GetControlID(), true).IsTrue();
            return true;
        }
        break;
    default:
        break;
    }
    return BaseImp::OnCommand(notificationCode, wParam, lParam);
}

// True only when the set reports a range, both bounds differ from -1 and they are in order, which
// is what Clamp needs. The outputs may be used only after true.
bool ControlBaseImp::KnownRange(Workflow::IWorkflow* workflow, const Type::SelectionSet& set, int& minimum,
                                int& maximum)
{
    minimum = -1;
    maximum = -1;
    return workflow->GetSelectionSetRange(set, minimum, maximum).IsTrue() && minimum != -1 && maximum != -1 &&
           minimum <= maximum;
}

// Apart from trees, only the arrow presses of spins are handled here; other notifications return
// false.
bool ControlBaseImp::OnNotify(NMHDR* header)
{
    if (header == nullptr)
        return false;
    if (m_typeCode == IControl::kTree)
        return OnNotify_Tree(header);
    if (m_typeCode != IControl::kHorizontalSpin && m_typeCode != IControl::kVerticalSpin)
        return false;
    if (header->code != UDN_DELTAPOS)
        return false;
    Workflow::IWorkflow* workflow = GetListenerWorkflow();
    const Binding* binding = GetBinding();
    if (workflow == nullptr || binding == nullptr)
        return false;
    Workflow::UpdateConsolidationManager scope(static_cast<Workflow::SelectionContext*>(workflow));
    const Type::SelectionSet& set = binding->GetStateSet();
    const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
    int64_t value = workflow->GetSelection(set);
    // Only the direction of the change counts, so a control that speeds up while the arrow is held
    // still moves by one. From 5, a change of 3 gives 6 and a change of -2 gives 4. The sum is
    // made in 64 bits, so a step at the limit of int does not overflow.
    value += change->iDelta >= 1 ? 1 : -1;
    int minimum = 0;
    int maximum = 0;
    if (KnownRange(workflow, set, minimum, maximum))
        value = Clamp(value, minimum, maximum);
    workflow->Select(set, ClampToInt(value), true).IsTrue();
    return true;
}

bool ControlBaseImp::OnHScroll(WPARAM wParam)
{
    return OnScroll(wParam, false);
}

bool ControlBaseImp::OnVScroll(WPARAM wParam)
{
    return OnScroll(wParam, true);
}

// Works out a new position from the scroll code and the control, and selects it in the binding's
// set. Scroll bars are not moved here: that is done by UpdateRangeAndPosition when it compares
// them with the selection.
bool ControlBaseImp::OnScroll(WPARAM wParam, bool vertical)
{
    Workflow::IWorkflow* workflow = GetListenerWorkflow();
    const Binding* binding = GetBinding();
    HWND window = GetWindowHandle();
    if (workflow == nullptr || binding == nullptr || window == nullptr)
        return false;
    Workflow::UpdateConsolidationManager scope(static_cast<Workflow::SelectionContext*>(workflow));
    const Type::SelectionSet& set = binding->GetStateSet();
    const WORD code = LOWORD(wParam);
    int minimum = 0;
    int maximum = 0;
    switch (m_typeCode) {
    case IControl::kHorizontalScrollBar:
    case IControl::kVerticalScrollBar: {
        SCROLLINFO info{};
        info.cbSize = 28;
        info.fMask = 23;
        GetScrollInfo(window, SB_CTL, &info);
        // Steps start from the current position. With position 95, a page of 10 and a known range
        // of 0 to 100, a page down gives 105, which is cut to 100.
        int64_t value = info.nPos;
        switch (code) {
        case SB_LINEUP: value -= 1; break;
        case SB_LINEDOWN: value += 1; break;
        case SB_PAGEUP: value -= static_cast<int64_t>(info.nPage); break;
        case SB_PAGEDOWN: value += static_cast<int64_t>(info.nPage); break;
        // The tracked position comes from the scroll info, because the message itself has room for
        // only 16 bits of it.
        case SB_THUMBTRACK: value = info.nTrackPos; break;
        // Top and bottom count for vertical scrolling; a horizontal message leaves the value at
        // the current position.
        case SB_TOP:
            if (vertical)
                value = info.nMin;
            break;
        case SB_BOTTOM:
            if (vertical)
                value = info.nMax;
            break;
        // Any other code, such as the one that ends scrolling, selects the current position once
        // more.
        default: break;
        }
        // Inside the set's range when it is known: a step past the start never selects -1 ("nothing").
        if (KnownRange(workflow, set, minimum, maximum))
            value = Clamp(value, minimum, maximum);
        workflow->Select(set, ClampToInt(value), true).IsTrue();
        return true;
    }
    case IControl::kHorizontalSlider:
    case IControl::kVerticalSlider: {
        int64_t value = static_cast<int>(Send(TBM_GETPOS));
        switch (code) {
        case TB_PAGEUP: value -= 9; break;
        case TB_PAGEDOWN: value += 9; break;
        // For this code the trackbar puts the thumb's position in the high word of wParam.
        case TB_THUMBTRACK: value = HIWORD(wParam); break;
        default: break;
        }
        // Stops a page up at the start: from 4 it would give -5, and 0 is used instead.
        value = std::max<int64_t>(0, value);
        // Undoes the mirroring of UpdateRangeAndPosition: with a maximum of 10, a slider standing
        // at 7 selects 3.
        if (m_record.inverted) {
            minimum = -1;
            maximum = -1;
            workflow->GetSelectionSetRange(set, minimum, maximum).IsTrue();
            value = static_cast<int64_t>(maximum) - value;
        }
        workflow->Select(set, ClampToInt(value), true).IsTrue();
        if (vertical)
            UpdateRangeAndPosition();
        return true;
    }
    case IControl::kHorizontalSpin:
    case IControl::kVerticalSpin: {
        // A spin already holds its new position when the message arrives, so it is only brought
        // inside the known range.
        int64_t value = static_cast<int>(Send(UDM_GETPOS32));
        if (KnownRange(workflow, set, minimum, maximum))
            value = Clamp(value, minimum, maximum);
        workflow->Select(set, static_cast<int>(value), true).IsTrue();
        return true;
    }
    default:
        return false;
    }
}

}  // namespace Tessarin::UI
