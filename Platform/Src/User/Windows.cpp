// Classes, window creation and destruction, window data and the window tree.

#include "../Core/DisplayBackend.h"
#include "../Core/Styles.h"
#include "../Core/Metrics.h"
#include "../Core/WindowManager.h"
#include "Platform/Display.h"

#include <algorithm>
#include <cstring>

using namespace Platform::Detail;

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

// The window's record, with the manager's lock held; an unknown window sets ERROR_INVALID_WINDOW_HANDLE.
WindowRecord* FindOrFlagLocked(WindowManager& manager, HWND window)
{
    WindowRecord* record = manager.FindLocked(window);
    if (!record)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return record;
}

std::shared_ptr<ClassRecord> FindClassLocked(WindowManager& manager, LPCSTR name)
{
    if (!name)
        return nullptr;
    if (IS_INTRESOURCE(name)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        for (auto& [key, record] : manager.classes)
            if (record->atom == atom)
                return record;
        return nullptr;
    }
    auto found = manager.classes.find(name);
    return found == manager.classes.end() ? nullptr : found->second;
}

bool SameText(const std::string& a, LPCSTR b)
{
    CaseLess less;
    std::string other(b);
    return !less(a, other) && !less(other, a);
}

int CopyText(const std::string& text, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    int count = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(count));
    buffer[count] = '\0';
    return count;
}

struct Placement {
    HWND parent = nullptr;
    HWND owner = nullptr;
    bool messageOnly = false;
};

bool ResolveParentLocked(WindowManager& manager, HWND parent, DWORD style, Placement& out)
{
    if (parent == HWND_MESSAGE) {
        out.messageOnly = true;
        return true;
    }
    if (parent && !manager.FindLocked(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (IsChildStyle(style)) {
        if (!parent || parent == manager.desktop) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return false;
        }
        out.parent = parent;
        return true;
    }
    // A window that is not a child is owned by the top-level window of the one given as its parent.
    if (parent && parent != manager.desktop)
        out.owner = manager.RootLocked(parent);
    return true;
}

HWND AddRecordLocked(WindowManager& manager, const std::shared_ptr<ClassRecord>& windowClass, const CREATESTRUCTA& cs,
                     const Placement& placement)
{
    WindowRecord& record = manager.windows.Add();
    record.windowClass = windowClass;
    record.parent = placement.parent;
    record.owner = placement.owner;
    record.messageOnly = placement.messageOnly;
    record.style = static_cast<DWORD>(cs.style) & ~WS_VISIBLE;
    record.exStyle = cs.dwExStyle;
    record.id = reinterpret_cast<LONG_PTR>(cs.hMenu);
    record.instance = cs.hInstance;
    record.rect = {cs.x, cs.y, cs.x + std::max(cs.cx, 0), cs.y + std::max(cs.cy, 0)};
    record.procedure = windowClass->procedure;
    record.extraBytes.assign(static_cast<size_t>(std::max(windowClass->windowExtraBytes, 0)), 0);
    record.threadId = GetCurrentThreadId();
    record.queue = &CurrentQueueLocked();
    ++windowClass->windowCount;
    std::vector<HWND>& siblings = manager.SiblingsLocked(record);
    // Children keep their creation order from the top down; a new top-level window comes to the front.
    if (record.parent)
        siblings.push_back(record.handle);
    else
        siblings.insert(siblings.begin(), record.handle);
    return record.handle;
}

void ApplyDefaultPlacement(CREATESTRUCTA& cs, bool child)
{
    if (cs.x == CW_USEDEFAULT) {
        cs.x = child ? 0 : Metrics::DefaultX;
        cs.y = child ? 0 : Metrics::DefaultY;
    }
    if (cs.cx == CW_USEDEFAULT) {
        cs.cx = child ? 0 : Metrics::DefaultWidth;
        cs.cy = child ? 0 : Metrics::DefaultHeight;
    }
}

bool IsTopLevelLocked(const WindowRecord& record)
{
    return !record.parent && !record.messageOnly;
}

void NotifyBackend(HWND window, bool created)
{
    WindowManager& manager = WindowManager::Instance();
    DisplayBackend* backend;
    {
        Lock lock(manager.mutex);
        const WindowRecord* record = manager.FindLocked(window);
        backend = manager.backend.get();
        if (!backend || !record || !IsTopLevelLocked(*record))
            return;
    }
    if (created)
        backend->WindowCreated(window);
    else
        backend->WindowDestroyed(window);
}

void DestroyTree(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    std::vector<HWND> children;
    {
        Lock lock(manager.mutex);
        WindowRecord* record = manager.FindLocked(window);
        if (!record)
            return;
        children = record->children;
    }
    for (HWND child : children)
        DestroyTree(child);
    bool topLevel;
    {
        Lock lock(manager.mutex);
        const WindowRecord* record = manager.FindLocked(window);
        if (!record)
            return;
        topLevel = IsTopLevelLocked(*record);
    }
    SendMessageA(window, WM_DESTROY, 0, 0);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    if (topLevel)
        NotifyBackend(window, false);
    Lock lock(manager.mutex);
    manager.ReleaseWindowLocked(window);
}

}  // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

DWORD GetTickCount()
{
    return static_cast<DWORD>(MonotonicMilliseconds());
}

HMODULE GetModuleHandleA(LPCSTR)
{
    // One module: the program. Its handle only has to be a stable non-null value.
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
}

BOOL AttachThreadInput(DWORD, DWORD, BOOL)
{
    return TRUE;
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName) ||
        !*windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    if (manager.classes.count(windowClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto record = std::make_shared<ClassRecord>();
    record->name = windowClass->lpszClassName;
    record->atom = manager.nextClassAtom++;
    record->style = windowClass->style;
    record->procedure = windowClass->lpfnWndProc;
    record->classExtraBytes = windowClass->cbClsExtra;
    record->windowExtraBytes = windowClass->cbWndExtra;
    record->instance = windowClass->hInstance;
    record->icon = windowClass->hIcon;
    record->cursor = windowClass->hCursor;
    record->background = windowClass->hbrBackground;
    if (windowClass->lpszMenuName && !IS_INTRESOURCE(windowClass->lpszMenuName))
        record->menuName = windowClass->lpszMenuName;
    manager.classes[record->name] = record;
    return record->atom;
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSA plain{windowClass->style,       windowClass->lpfnWndProc, windowClass->cbClsExtra,
                    windowClass->cbWndExtra,  windowClass->hInstance,   windowClass->hIcon,
                    windowClass->hCursor,     windowClass->hbrBackground, windowClass->lpszMenuName,
                    windowClass->lpszClassName};
    return RegisterClassA(&plain);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    auto record = FindClassLocked(manager, className);
    if (!record || record->system) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (record->windowCount > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    manager.classes.erase(record->name);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* out)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    auto record = FindClassLocked(manager, className);
    if (!record || !out) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = {record->style,    record->procedure, record->classExtraBytes, record->windowExtraBytes,
            record->instance, record->icon,      record->cursor,          record->background,
            nullptr,          className};
    return TRUE;
}

int GetClassNameA(HWND window, LPSTR buffer, int size)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = FindOrFlagLocked(manager, window);
    if (!record)
        return 0;
    return CopyText(record->windowClass->name, buffer, size);
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    // The display is chosen before the first window the main thread makes, so that window is shown already.
    Platform::StartDisplay();
    if (parent != HWND_MESSAGE)
        Platform::Detail::AnnounceHeadlessDisplay();
    WindowManager& manager = WindowManager::Instance();
    CREATESTRUCTA cs{parameter, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                     windowName, className, exStyle};
    HWND window;
    {
        Lock lock(manager.mutex);
        auto windowClass = FindClassLocked(manager, className);
        if (!windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Placement placement;
        if (!ResolveParentLocked(manager, parent, style, placement))
            return nullptr;
        ApplyDefaultPlacement(cs, placement.parent != nullptr);
        window = AddRecordLocked(manager, windowClass, cs, placement);
    }
    if (!SendMessageA(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(window);
        return nullptr;
    }
    {
        Lock lock(manager.mutex);
        if (WindowRecord* record = manager.FindLocked(window))
            record->created = true;
    }
    if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !IsWindow(window)) {
        DestroyWindow(window);
        return nullptr;
    }
    RECT client;
    GetClientRect(window, &client);
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    SendMessageA(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(cs.x), static_cast<WORD>(cs.y)));
    NotifyBackend(window, true);
    if ((style & WS_VISIBLE) && IsWindow(window))
        ShowWindow(window, IsChildStyle(style) ? SW_SHOWNA : SW_SHOW);
    return IsWindow(window) ? window : nullptr;
}

HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                   HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, parameter);
}

BOOL DestroyWindow(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    std::vector<HWND> owned;
    HWND parent;
    RECT oldRect;
    bool wasVisible;
    HWND lostCapture = nullptr;
    HWND owner;
    bool wasActive;
    {
        Lock lock(manager.mutex);
        WindowRecord* record = manager.FindLocked(window);
        if (!record || window == manager.desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (record->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (record->destroying)
            return TRUE;
        for (HWND member : WindowTreeLocked(manager, window))
            manager.FindLocked(member)->destroying = true;
        for (WindowRecord* other : manager.windows.All())
            if (other->owner == window && !other->destroying && other->threadId == record->threadId)
                owned.push_back(other->handle);
        parent = record->parent;
        oldRect = record->rect;
        wasVisible = manager.IsVisibleLocked(window);
        record->style &= ~WS_VISIBLE;
        if (manager.focus && (manager.focus == window || manager.IsDescendantLocked(window, manager.focus)))
            manager.focus = nullptr;
        owner = record->owner;
        wasActive = manager.active == window;
        if (wasActive)
            manager.active = nullptr;
        if (manager.capture && (manager.capture == window || manager.IsDescendantLocked(window, manager.capture))) {
            lostCapture = manager.capture;
            manager.capture = nullptr;
        }
        if (wasVisible && parent)
            if (WindowRecord* parentRecord = manager.FindLocked(parent))
                manager.InvalidateLocked(*parentRecord, &oldRect, true, true);
    }
    if (lostCapture)
        SendMessageA(lostCapture, WM_CAPTURECHANGED, 0, 0);
    for (HWND other : owned)
        DestroyWindow(other);
    DestroyTree(window);
    if (wasActive)
        ActivateOwnerOfGone(window, owner);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    return manager.FindLocked(window) != nullptr;
}

BOOL IsChild(HWND parent, HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    return parent && manager.FindLocked(parent) && manager.IsDescendantLocked(parent, window);
}

HWND GetDesktopWindow()
{
    return WindowManager::Instance().desktop;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(window);
    if (!record)
        return 0;
    if (processId)
        *processId = GetCurrentProcessId();
    return record->threadId;
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!procedure)
        return 0;
    return procedure(window, message, wParam, lParam);
}

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = FindOrFlagLocked(manager, window);
    if (!record)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(record->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(record->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(record->parent ? record->parent : record->owner);
    case GWLP_ID:
        return record->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(record->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(record->exStyle);
    case GWLP_USERDATA:
        return record->userData;
    default:
        break;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > record->extraBytes.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR value;
    std::memcpy(&value, record->extraBytes.data() + index, sizeof value);
    return value;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    WindowRecord* record = FindOrFlagLocked(manager, window);
    if (!record)
        return 0;
    LONG_PTR old;
    switch (index) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(record->procedure);
        record->procedure = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(record->instance);
        record->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(record->owner);
        if (!record->parent)
            record->owner = manager.RootLocked(reinterpret_cast<HWND>(value));
        return old;
    case GWLP_ID:
        old = record->id;
        record->id = value;
        return old;
    case GWL_STYLE:
        old = static_cast<LONG_PTR>(record->style);
        record->style = static_cast<DWORD>(value);
        if ((record->style ^ static_cast<DWORD>(old)) & WS_VISIBLE)
            manager.InvalidateLocked(*record, nullptr, true, true);
        return old;
    case GWL_EXSTYLE:
        old = static_cast<LONG_PTR>(record->exStyle);
        record->exStyle = static_cast<DWORD>(value);
        return old;
    case GWLP_USERDATA:
        old = record->userData;
        record->userData = value;
        return old;
    default:
        break;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > record->extraBytes.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    std::memcpy(&old, record->extraBytes.data() + index, sizeof old);
    std::memcpy(record->extraBytes.data() + index, &value, sizeof value);
    return old;
}

LONG GetWindowLongA(HWND window, int index)
{
    if (index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT) {
        SetLastError(ERROR_INVALID_INDEX);  // pointers do not fit into 32 bits
        return 0;
    }
    return static_cast<LONG>(GetWindowLongPtrA(window, index));
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    if (index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    if (!IsWindow(window))
        return FALSE;
    return static_cast<BOOL>(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

int GetWindowTextA(HWND window, LPSTR buffer, int size)
{
    WindowManager& manager = WindowManager::Instance();
    {
        Lock lock(manager.mutex);
        const WindowRecord* record = manager.FindLocked(window);
        if (!record) {
            if (buffer && size > 0)
                buffer[0] = '\0';
            return 0;
        }
        // Another thread's window answers from the stored text, so asking never waits on that thread.
        if (record->threadId != GetCurrentThreadId())
            return CopyText(record->text, buffer, size);
    }
    if (!buffer || size <= 0)
        return 0;
    return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    {
        Lock lock(manager.mutex);
        const WindowRecord* record = manager.FindLocked(window);
        if (!record)
            return 0;
        if (record->threadId != GetCurrentThreadId())
            return static_cast<int>(record->text.size());
    }
    return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

HWND GetParent(HWND window)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(window);
    if (!record)
        return nullptr;
    if (IsChildStyle(record->style))
        return record->parent;
    return (record->style & WS_POPUP) ? record->owner : nullptr;
}

HWND SetParent(HWND window, HWND newParent)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    WindowRecord* record = manager.FindLocked(window);
    if (!record || window == manager.desktop || (newParent && newParent != HWND_MESSAGE && !manager.FindLocked(newParent)) ||
        (newParent && (newParent == window || manager.IsDescendantLocked(window, newParent)))) {
        SetLastError(record ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND old = record->parent ? record->parent : manager.desktop;
    std::vector<HWND>& oldSiblings = manager.SiblingsLocked(*record);
    oldSiblings.erase(std::remove(oldSiblings.begin(), oldSiblings.end(), window), oldSiblings.end());
    record->messageOnly = newParent == HWND_MESSAGE;
    record->parent = (newParent == HWND_MESSAGE || newParent == manager.desktop) ? nullptr : newParent;
    manager.SiblingsLocked(*record).insert(manager.SiblingsLocked(*record).begin(), window);
    manager.InvalidateLocked(*record, nullptr, true, true);
    return old;
}

HWND GetAncestor(HWND window, UINT flags)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(window);
    if (!record || window == manager.desktop)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return record->parent ? record->parent : manager.desktop;
    case GA_ROOT:
        return manager.RootLocked(window);
    case GA_ROOTOWNER: {
        HWND root = manager.RootLocked(window);
        while (const WindowRecord* rootRecord = manager.FindLocked(root)) {
            if (!rootRecord->owner)
                break;
            root = manager.RootLocked(rootRecord->owner);
        }
        return root;
    }
    default:
        return nullptr;
    }
}

HWND GetWindow(HWND window, UINT command)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = FindOrFlagLocked(manager, window);
    if (!record)
        return nullptr;
    if (command == GW_CHILD)
        return record->children.empty() ? nullptr : record->children.front();
    if (command == GW_OWNER)
        return record->owner;
    if (window == manager.desktop)
        return nullptr;
    const std::vector<HWND>& siblings = manager.SiblingsLocked(*record);
    auto at = std::find(siblings.begin(), siblings.end(), window);
    switch (command) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return (at == siblings.end() || at + 1 == siblings.end()) ? nullptr : *(at + 1);
    case GW_HWNDPREV:
        return (at == siblings.end() || at == siblings.begin()) ? nullptr : *(at - 1);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND window)
{
    return GetWindow(window ? window : GetDesktopWindow(), GW_CHILD);
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    if (parent && parent != HWND_MESSAGE && !manager.FindLocked(parent))
        return nullptr;
    auto windowClass = className ? FindClassLocked(manager, className) : nullptr;
    if (className && !windowClass)
        return nullptr;
    const std::vector<HWND>& list = manager.ChildListLocked(parent);
    auto start = list.begin();
    if (childAfter) {
        start = std::find(list.begin(), list.end(), childAfter);
        if (start == list.end())
            return nullptr;
        ++start;
    }
    for (auto it = start; it != list.end(); ++it) {
        const WindowRecord* record = manager.FindLocked(*it);
        if (!record || (windowClass && record->windowClass != windowClass))
            continue;
        if (windowName && !SameText(record->text, windowName))
            continue;
        return *it;
    }
    return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    return FindWindowExA(nullptr, nullptr, className, windowName);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter)
{
    if (!callback)
        return FALSE;
    std::vector<HWND> descendants;
    {
        WindowManager& manager = WindowManager::Instance();
        Lock lock(manager.mutex);
        if (!manager.FindLocked(parent ? parent : manager.desktop))
            return FALSE;
        // Depth first, each level from the top of the z-order down.
        std::vector<HWND> pending(manager.ChildListLocked(parent).rbegin(), manager.ChildListLocked(parent).rend());
        while (!pending.empty()) {
            HWND window = pending.back();
            pending.pop_back();
            descendants.push_back(window);
            if (const WindowRecord* record = manager.FindLocked(window))
                pending.insert(pending.end(), record->children.rbegin(), record->children.rend());
        }
    }
    for (HWND window : descendants)
        if (IsWindow(window) && !callback(window, parameter))
            break;
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(dialog);
    if (!record)
        return nullptr;
    for (HWND child : record->children)
        if (const WindowRecord* childRecord = manager.FindLocked(child); childRecord && childRecord->id == id)
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND window)
{
    return static_cast<int>(GetWindowLongPtrA(window, GWLP_ID));
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, message, wParam, lParam) : 0;
}
