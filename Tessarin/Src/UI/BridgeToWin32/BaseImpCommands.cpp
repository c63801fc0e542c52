// The command center of a window: routing of chosen menu items and toolbar buttons, their tool tips, and the
// refresh of menu and toolbar states from the workflows.

#include "UI/BridgeToWin32/BaseImp.h"

#include "App/IWindow.h"
#include "Platform/CommCtrl.h"
#include "Platform/Menus.h"
#include "Tools/HeldLocks.h"
#include "Tools/MutexLock.h"
#include "UI/IWindow.h"
#include "UI/BridgeToWin32/MenuImp.h"
#include "Workflow/IWorkflow.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>

namespace Tessarin::UI {

namespace {

char s_toolTipBuffer[BaseImp::kToolTipBufferSize];

// One pass of the lookup: the tables of the menu bar, of the last popup menu or of the toolbars.
struct Tables {
    CommandTable commands;
    SelectionTable selections;
};

// Copies of the tables, taken under the center's lock: the menu bar's, the popup's, the toolbars'.
std::vector<Tables> CopyTables(Tools::ProtectWithMutex<BaseImp::CommandCenter>& center, const char* who,
                               bool withToolbars, bool withMenus = true)
{
    std::vector<Tables> copies;
    Tools::MutexLock lock(&center, who);
    if (withMenus) {
        copies.push_back({center.menuCommands, center.menuSelections});
        copies.push_back({center.popupCommands, center.popupSelections});
    }
    if (withToolbars)
        copies.push_back({center.toolbarCommands, center.toolbarSelections});
    return copies;
}

// At most size - 1 characters and the terminator.
void CopyText(char* buffer, int size, const std::string& text)
{
    if (buffer == nullptr || size <= 0)
        return;
    const size_t length = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// The states of one command or selection list: the window's workflow first, then the application.
struct StateAsker {
    Workflow::IWorkflow* workflow;
    App::IWindow* application;

    bool IsEnabled(const Type::CommandID& command) const
    {
        return (workflow != nullptr && workflow->GetCommandState(command) == 1) ||
               (application != nullptr && application->IsCommandEnabled(command));
    }
    bool IsEnabled(const std::vector<Workflow::SelectionRequest>& requests, bool& checked) const
    {
        checked = false;
        return (workflow != nullptr && workflow->GetSelectionListState(requests, &checked) == 1) ||
               (application != nullptr && application->IsSelectionListEnabled(requests, &checked));
    }
};

template <typename Ask>
void Relabel(HMENU menu, int position, Workflow::IWorkflow* active, const Ask& ask)
{
    if (active == nullptr)
        return;
    MENUITEMINFOA current{};
    current.cbSize = sizeof(current);
    current.fMask = MIIM_STRING;
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &current))
        return;
    Workflow::MenuInformation information;
    if (!ask(information))
        return;
    MENUITEMINFOA changed{};
    changed.cbSize = sizeof(changed);
    changed.fMask = MIIM_STRING;
    changed.dwTypeData = information.label.data();
    changed.cch = static_cast<UINT>(information.label.size());
    SetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &changed);
}

}  // namespace

BaseImp::CommandCenter::CommandCenter()
{
    numbers.SetInUse([this](int number) { return IsNumberInUse(number); });
}

void BaseImp::CommandCenter::Reset()
{
    numbers.Reset();
    menuCommands.clear();
    menuSelections.clear();
    popupCommands.clear();
    popupSelections.clear();
    toolbarCommands.clear();
    toolbarSelections.clear();
}

void BaseImp::CommandCenter::SetOwner(BaseImp* newOwner)
{
    owner = newOwner;
    for (ToolbarHook& hook : toolbarHooks)
        hook.owner = newOwner;
}

bool BaseImp::CommandCenter::IsNumberInUse(int number) const
{
    for (const CommandTable* table : {&menuCommands, &popupCommands, &toolbarCommands})
        if (table->count(number) != 0)
            return true;
    for (const SelectionTable* table : {&menuSelections, &popupSelections, &toolbarSelections})
        if (table->count(number) != 0)
            return true;
    return false;
}

void BaseImp::CommandCenter::OnSelectionChange(const Type::SelectionSet&, int)
{
    if (BaseImp* window = owner)
        window->RefreshToolbars((1u << kToolbarCount) - 1);
}

void BaseImp::CommandCenter::ToolbarHook::OnDataChange(const Type::BaseID&)
{
    BaseImp* window = owner;
    if (window == nullptr)
        return;
    const auto& hooks = window->m_commandCenter.toolbarHooks;
    window->RefreshToolbars(1u << static_cast<unsigned>(this - hooks.data()));
}

UINT BaseImp::ToolbarRefreshMessage()
{
    static const UINT message = RegisterWindowMessageA("WM_TESSARIN_REFRESH_TOOLBARS");
    return message;
}

void BaseImp::RefreshToolbars(unsigned positions)
{
    HWND window = m_window.load();
    if (window == nullptr || positions == 0)
        return;
    // A thread that holds a lock of the data must not wait for the window's thread, which may need that lock to
    // answer a send; one that holds none refreshes at once, as the window's own thread does.
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId() &&
        Tools::GetNumberOfLocksHeldByThisThread() > 0) {
        // A refresh already on its way reads the states when it runs: it covers this change too.
        if (m_postedToolbarRefreshes.fetch_or(positions) == 0 && !PostMessageA(window, ToolbarRefreshMessage(), 0, 0))
            m_postedToolbarRefreshes = 0;
        return;
    }
    // The handles are read under the lock (the window's thread may be changing them); the refresh itself locks
    // only to copy the tables.
    std::array<HWND, CommandCenter::kToolbarCount> toolbars{};
    {
        Tools::MutexLock lock(&m_commandCenter, "BaseImp::RefreshToolbars");
        for (int i = 0; i < CommandCenter::kToolbarCount; ++i)
            if ((positions & (1u << i)) != 0)
                toolbars[i] = m_commandCenter.toolbarHooks[i].toolbarWindow;
    }
    for (HWND toolbar : toolbars)
        if (toolbar != nullptr)
            UpdateToolbar(toolbar);
}

void BaseImp::RunPostedToolbarRefreshes()
{
    // Taken before the states are read: a change announced from here on posts a refresh of its own.
    RefreshToolbars(m_postedToolbarRefreshes.exchange(0));
}

char* BaseImp::GetToolTipBuffer()
{
    return s_toolTipBuffer;
}

App::IWindow* BaseImp::GetWindowApplication()
{
    return dynamic_cast<App::IWindow*>(App::IApp::GetApplication());
}

bool BaseImp::HasToolbar(HWND toolbar)
{
    if (toolbar == nullptr)
        return false;
    Tools::MutexLock lock(&m_commandCenter, "BaseImp::HasToolbar");
    return std::any_of(m_commandCenter.toolbarHooks.begin(), m_commandCenter.toolbarHooks.end(),
                       [toolbar](const CommandCenter::ToolbarHook& hook) { return hook.toolbarWindow == toolbar; });
}

void BaseImp::RouteCommand(int number, const CommandTable& commands, const SelectionTable& selections)
{
    Workflow::IWorkflow* workflow = m_workflow;
    App::IWindow* application = GetWindowApplication();
    if (auto found = commands.find(number); found != commands.end()) {
        // A command the window's workflow does not enable reaches the application only when it enables it.
        if (workflow != nullptr && workflow->GetCommandState(found->second) == 1)
            workflow->SubmitCommand(found->second);
        else if (application != nullptr && application->IsCommandEnabled(found->second))
            application->SubmitCommand(found->second);
    }
    if (auto found = selections.find(number); found != selections.end()) {
        bool checked = false;
        if (workflow != nullptr && workflow->GetSelectionListState(found->second, &checked) == 1)
            workflow->ApplySelectionRequests(found->second);
        else if (application != nullptr && application->IsSelectionListEnabled(found->second, &checked))
            application->ApplySelectionRequests(found->second);
    }
}

bool BaseImp::OnCommand(int32_t, WPARAM wParam, LPARAM)
{
    const int number = LOWORD(wParam);
    for (const Tables& tables : CopyTables(m_commandCenter, "BaseImp::OnCommand", true))
        RouteCommand(number, tables.commands, tables.selections);
    return true;
}

bool BaseImp::OnNotify(NMHDR* header)
{
    if (header == nullptr)
        return false;
    char* buffer = nullptr;
    int size = 0;
    int number = 0;
    if (header->code == TBN_GETINFOTIPA) {
        auto* request = reinterpret_cast<NMTBGETINFOTIPA*>(header);
        buffer = request->pszText;
        size = request->cchTextMax;
        number = request->iItem;
    } else if (header->code == TTN_GETDISPINFOA) {
        auto* request = reinterpret_cast<NMTTDISPINFOA*>(header);
        request->lpszText = s_toolTipBuffer;
        request->hinst = nullptr;
        buffer = s_toolTipBuffer;
        size = kToolTipBufferSize;
        number = static_cast<int>(header->idFrom);
    } else {
        return false;
    }
    if (buffer != nullptr && size > 0)
        std::memset(buffer, 0, static_cast<size_t>(size));
    Workflow::IWorkflow* workflow = m_workflow;
    if (workflow == nullptr)
        if (App::IWindow* application = GetWindowApplication())
            workflow = application->GetActiveWorkflow();
    if (workflow == nullptr)
        return true;
    for (const Tables& tables : CopyTables(m_commandCenter, "BaseImp::OnNotify", true)) {
        Workflow::MenuInformation information;
        if (auto found = tables.commands.find(number); found != tables.commands.end())
            if (workflow->GetMenuInformation(found->second, information))
                CopyText(buffer, size, information.helpText);
        if (auto found = tables.selections.find(number); found != tables.selections.end() && !found->second.empty()) {
            const Workflow::SelectionRequest& first = found->second.front();
            if (workflow->GetMenuInformation(first.GetSet(), first.GetItem(), information))
                CopyText(buffer, size, information.helpText);
        }
    }
    return true;
}

void BaseImp::UpdateToolbar(HWND toolbar)
{
    if (toolbar == nullptr || !IsWindow(toolbar))
        return;
    const StateAsker asker{m_workflow, GetWindowApplication()};
    if (asker.workflow == nullptr && asker.application == nullptr)
        return;
    const Tables tables = CopyTables(m_commandCenter, "BaseImp::UpdateToolbar", true, false).front();
    const LRESULT count = SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        TBBUTTON button{};
        // A toolbar destroyed meanwhile answers nothing more.
        if (!SendMessageA(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button)))
            return;
        const int number = button.idCommand;
        const auto id = static_cast<WPARAM>(number);
        if (auto found = tables.commands.find(number); found != tables.commands.end())
            SendMessageA(toolbar, TB_ENABLEBUTTON, id, MAKELPARAM(asker.IsEnabled(found->second) ? 1 : 0, 0));
        if (auto found = tables.selections.find(number); found != tables.selections.end() && !found->second.empty()) {
            bool checked = false;
            const bool enabled = asker.IsEnabled(found->second, checked);
            SendMessageA(toolbar, TB_ENABLEBUTTON, id, MAKELPARAM(enabled ? 1 : 0, 0));
            SendMessageA(toolbar, TB_CHECKBUTTON, id, MAKELPARAM(checked ? 1 : 0, 0));
        }
    }
}

void BaseImp::UpdateMenu(HMENU menu)
{
    const StateAsker asker{m_workflow, GetWindowApplication()};
    if (asker.workflow == nullptr && asker.application == nullptr)
        return;
    if (!IsMenu(menu))
        return;
    const std::vector<Tables> passes = CopyTables(m_commandCenter, "BaseImp::UpdateMenu", false);
    // Texts always come from the application's active workflow, whichever workflow the window has.
    Workflow::IWorkflow* active = asker.application != nullptr ? asker.application->GetActiveWorkflow() : nullptr;
    std::deque<HMENU> queue{menu};
    std::set<HMENU> visited{menu};
    while (!queue.empty()) {
        HMENU current = queue.front();
        queue.pop_front();
        for (int position = 0; position < GetMenuItemCount(current); ++position) {
            if (HMENU submenu = GetSubMenu(current, position)) {
                if (visited.insert(submenu).second)
                    queue.push_back(submenu);
                continue;
            }
            const int number = static_cast<int>(GetMenuItemID(current, position));
            const auto at = static_cast<UINT>(position);
            for (const Tables& tables : passes) {
                if (auto found = tables.commands.find(number); found != tables.commands.end()) {
                    const bool enabled = asker.IsEnabled(found->second);
                    EnableMenuItem(current, at, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
                    Relabel(current, position, active, [&](Workflow::MenuInformation& information) {
                        return active->GetMenuInformation(found->second, information);
                    });
                }
                if (auto found = tables.selections.find(number);
                    found != tables.selections.end() && !found->second.empty()) {
                    bool checked = false;
                    const bool enabled = asker.IsEnabled(found->second, checked);
                    EnableMenuItem(current, at, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
                    CheckMenuItem(current, at, MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
                    const Workflow::SelectionRequest& first = found->second.front();
                    Relabel(current, position, active, [&](Workflow::MenuInformation& information) {
                        return active->GetMenuInformation(first.GetSet(), first.GetItem(), information);
                    });
                }
            }
        }
    }
}

namespace {

// The workflow a menu build lists its generated entries from: the window's own, else the context the portable
// window listens to.
Workflow::IWorkflow* MenuWorkflow(BaseImp& window)
{
    if (Workflow::IWorkflow* workflow = window.GetWorkflow())
        return workflow;
    IWindow* owner = window.GetOwnerWindow();
    return owner != nullptr ? dynamic_cast<Workflow::IWorkflow*>(
                                  static_cast<Workflow::SelectionContextListener*>(owner)->GetContext())
                            : nullptr;
}

}  // namespace

HMENU BaseImp::BuildMenuBar(Menu& menu)
{
    auto* implementation = dynamic_cast<MenuImp*>(menu.GetBridge());
    if (implementation == nullptr)
        return nullptr;
    HMENU native = implementation->Build(false, MenuWorkflow(*this), m_commandCenter.numbers);
    m_commandCenter.menuCommands = implementation->GetCommandTable();
    m_commandCenter.menuSelections = implementation->GetSelectionTable();
    return native;
}

void BaseImp::SetMenu(Menu* menu)
{
    HWND window = m_window.load();
    if (menu == nullptr || dynamic_cast<MenuImp*>(menu->GetBridge()) == nullptr || window == nullptr)
        return;
    Tools::MutexLock lock(&m_commandCenter, "WindowImp::SetMenu");
    ::SetMenu(window, BuildMenuBar(*menu));
}

void BaseImp::PopupMenu(IMenu* menu, const Tools::Vector2D<int>& position)
{
    auto* implementation = dynamic_cast<MenuImp*>(menu);
    HWND window = m_window.load();
    if (implementation == nullptr || window == nullptr)
        return;
    HMENU native = nullptr;
    {
        Tools::MutexLock lock(&m_commandCenter, "WindowImp::PopupMenu");
        native = implementation->Build(true, MenuWorkflow(*this), m_commandCenter.numbers);
        m_commandCenter.popupCommands = implementation->GetCommandTable();
        m_commandCenter.popupSelections = implementation->GetSelectionTable();
    }
    UpdateMenu(native);
    RECT rect{};
    GetWindowRect(window, &rect);
    App::IWindow::TrackPopupMenuOnMainThread(native, TPM_LEFTBUTTON, rect.left + position.x, rect.top + position.y,
                                             0, window, nullptr);
}

}  // namespace Tessarin::UI
