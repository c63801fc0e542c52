/*
 * Implements the menu calls on top of the shared MenuTable, in which a menu is a numbered record
 * and an item refers to its submenu by handle. The calls that read or change items take the
 * table's mutex, look the handle up and answer with a failure value when it is unknown. That mutex
 * is not recursive, so code running under it, including the callbacks given to WithMenuItem, must
 * use the table's own methods and not the public calls. SetMenu and GetMenu tie a menu to a window
 * by keeping its handle in the window's id slot.
 */
#include "MenuTable.h"
#include "../Core/Styles.h"

#include <algorithm>
#include <cstring>

namespace Platform::Detail {

namespace {

HMENU NewMenu(bool popup)
{
    MenuTable& table = MenuTable::Instance();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Numbers start at 1, so a null handle names no menu, and they only count up, so the handle of
    // a destroyed menu does not come to mean a newer one.
    UINT_PTR handle = table.nextHandle++;
    table.menus[handle].popup = popup;
    return reinterpret_cast<HMENU>(handle);
}

// With MF_POPUP id carries a submenu handle, otherwise a command id. A separator ignores id, text
// and the state flags and keeps the defaults.
MenuItem ItemFrom(UINT flags, UINT_PTR id, LPCSTR text)
{
    MenuItem item;
    if (flags & MF_SEPARATOR) {
        item.type = MFT_SEPARATOR;
        return item;
    }
    if (flags & MF_POPUP)
        item.submenu = reinterpret_cast<HMENU>(id);
    else
        item.id = static_cast<UINT>(id);
    // Grayed and disabled are folded into one state. MF_CHECKED is stored as it is, which relies
    // on MFS_CHECKED being the same bit.
    item.state = (flags & (MF_GRAYED | MF_DISABLED) ? MFS_GRAYED : 0) | (flags & MF_CHECKED);
    item.text = text ? text : "";
    return item;
}

bool Insert(HMENU menu, size_t position, UINT flags, UINT_PTR id, LPCSTR text)
{
    MenuTable& table = MenuTable::Instance();
    std::lock_guard<std::mutex> lock(table.mutex);
    MenuRecord* record = table.Find(menu);
    if (!record)
        return false;
    // Checked under the same lock as the insertion, so the submenu cannot be destroyed in between.
    if ((flags & MF_POPUP) && !table.Find(reinterpret_cast<HMENU>(id)))
        return false;
    // Anything past the end appends: position 9 in a menu of 3 items becomes 3, and so does the
    // SIZE_MAX that AppendMenuA passes.
    position = std::min(position, record->items.size());
    record->items.insert(record->items.begin() + static_cast<std::ptrdiff_t>(position), ItemFrom(flags, id, text));
    return true;
}

bool Remove(HMENU menu, UINT item, UINT flags, bool destroySubmenu)
{
    MenuTable& table = MenuTable::Instance();
    std::lock_guard<std::mutex> lock(table.mutex);
    MenuRecord* owner = nullptr;
    size_t index = 0;
    if (!table.Locate(menu, item, flags, owner, index))
        return false;
    // Read before the erase, which destroys the entry. By command, owner may be a submenu further
    // down rather than menu itself.
    HMENU submenu = owner->items[index].submenu;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (destroySubmenu && submenu)
        table.DestroyLocked(submenu);
    return true;
}

// Applies change to the item's state; answers the state before, or -1 without such an item.
template <typename Change>
DWORD ChangeState(HMENU menu, UINT item, UINT flags, UINT reportedBits, Change change)
{
    // The old state is taken before change writes the new one, and it is masked: CheckMenuItem on
    // an item both checked and grayed reports only the check.
    return WithMenuItem(menu, item, flags, static_cast<DWORD>(-1), [&](MenuTable&, MenuItem& entry) {
        DWORD before = entry.state & reportedBits;
        change(entry.state);
        return before;
    });
}

}  // namespace

}  // namespace Platform::Detail

using Platform::Detail::MenuItem;
using Platform::Detail::MenuRecord;
using Platform::Detail::MenuTable;

HMENU CreateMenu()
{
    return Platform::Detail::NewMenu(false);
}

HMENU CreatePopupMenu()
{
    return Platform::Detail::NewMenu(true);
}

BOOL DestroyMenu(HMENU menu)
{
    MenuTable& table = MenuTable::Instance();
    std::lock_guard<std::mutex> lock(table.mutex);
    // DestroyLocked says nothing about an unknown handle, so the failure is found here.
    if (!table.Find(menu))
        return FALSE;
    table.DestroyLocked(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    MenuTable& table = MenuTable::Instance();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.Find(menu) != nullptr;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text)
{
    return Platform::Detail::Insert(menu, SIZE_MAX, flags, id, text);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text)
{
    // By position, the UINT value of -1 asks for the end of the menu.
    if (flags & MF_BYPOSITION)
        return Platform::Detail::Insert(menu, position == static_cast<UINT>(-1) ? SIZE_MAX : position, flags, id,
                                        text);
    MenuTable& table = MenuTable::Instance();
    size_t index = 0;
    {
        // The lock has to end with this block, because Insert takes the same mutex again.
        std::lock_guard<std::mutex> lock(table.mutex);
        MenuRecord* owner = nullptr;
        // The search also goes into submenus, but an index found there belongs to another record's
        // list, so only an item of menu itself is accepted.
        if (!table.Locate(menu, position, MF_BYCOMMAND, owner, index) || owner != table.Find(menu))
            return FALSE;
    }
    return Platform::Detail::Insert(menu, index, flags, id, text);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return Platform::Detail::Remove(menu, position, flags, true);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    // The submenu of the removed item stays in the table, and its handle can be put into a menu
    // again.
    return Platform::Detail::Remove(menu, position, flags, false);
}

int GetMenuItemCount(HMENU menu)
{
    MenuTable& table = MenuTable::Instance();
    std::lock_guard<std::mutex> lock(table.mutex);
    MenuRecord* record = table.Find(menu);
    // An unknown menu gives -1 and an empty one 0; a loop up to the count runs no pass for either.
    return record ? static_cast<int>(record->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    MenuTable& table = MenuTable::Instance();
    std::lock_guard<std::mutex> lock(table.mutex);
    MenuRecord* record = table.Find(menu);
    if (!record || position < 0 || static_cast<size_t>(position) >= record->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& item = record->items[static_cast<size_t>(position)];
    // An item with a submenu answers -1, the same as a position out of range.
    return item.submenu ? static_cast<UINT>(-1) : item.id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MenuTable& table = MenuTable::Instance();
    std::lock_guard<std::mutex> lock(table.mutex);
    MenuRecord* record = table.Find(menu);
    if (!record || position < 0 || static_cast<size_t>(position) >= record->items.size())
        return nullptr;
    // Null means an unknown menu, a position out of range or an item without a submenu.
    return record->items[static_cast<size_t>(position)].submenu;
}

DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    UINT disabled = flags & (MF_GRAYED | MF_DISABLED);
    return Platform::Detail::ChangeState(menu, item, flags, MFS_GRAYED, [disabled](UINT& state) {
        // Only the gray bits are replaced, so a check mark survives.
        state = (state & ~MFS_GRAYED) | (disabled ? MFS_GRAYED : 0);
    });
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    bool checked = (flags & MF_CHECKED) != 0;
    return Platform::Detail::ChangeState(menu, item, flags, MFS_CHECKED, [checked](UINT& state) {
        state = (state & ~MFS_CHECKED) | (checked ? MFS_CHECKED : 0);
    });
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    // The failure value has all its bits set, so a caller that cannot be sure of the item must
    // compare with -1 before testing single flags; otherwise a missing item looks grayed, checked
    // and a separator at once.
    return Platform::Detail::WithMenuItem(menu, item, flags, static_cast<UINT>(-1),
                                          [](MenuTable&, const MenuItem& entry) {
                                              return entry.state | (entry.type == MFT_SEPARATOR ? MF_SEPARATOR : 0) |
                                                     (entry.submenu ? MF_POPUP : 0);
                                          });
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int maxCount, UINT flags)
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = text;
    // cch goes in as the buffer's size and comes back as the number of characters copied. A size
    // of zero or less asks for the text's length, and nothing is written.
    info.cch = maxCount > 0 ? static_cast<UINT>(maxCount) : 0;
    if (!GetMenuItemInfoA(menu, item, (flags & MF_BYPOSITION) != 0, &info))
        return 0;
    return static_cast<int>(info.cch);
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info)
{
    if (!info)
        return FALSE;
    UINT flags = byPosition ? MF_BYPOSITION : MF_BYCOMMAND;
    return Platform::Detail::WithMenuItem(menu, item, flags, FALSE, [info](MenuTable&, const MenuItem& entry) {
        // Only the fields named in fMask are written; the others keep what the caller had in them.
        if (info->fMask & MIIM_FTYPE)
            info->fType = entry.type;
        if (info->fMask & MIIM_STATE)
            info->fState = entry.state;
        if (info->fMask & MIIM_ID)
            info->wID = entry.id;
        if (info->fMask & MIIM_SUBMENU)
            info->hSubMenu = entry.submenu;
        if (info->fMask & MIIM_DATA)
            info->dwItemData = entry.data;
        if (!(info->fMask & MIIM_STRING))
            return TRUE;
        // Without a buffer the answer is the text's length; with one, as much as fits with its NUL.
        if (!info->dwTypeData || info->cch == 0) {
            info->cch = static_cast<UINT>(entry.text.size());
            return TRUE;
        }
        // cch is at least 1 here, so the subtraction cannot wrap. The text "Open" with cch 3
        // copies 2 characters, "Op", puts the NUL third and answers 2.
        size_t count = std::min<size_t>(entry.text.size(), info->cch - 1);
        std::memcpy(info->dwTypeData, entry.text.data(), count);
        info->dwTypeData[count] = '\0';
        info->cch = static_cast<UINT>(count);
        return TRUE;
    });
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info)
{
    if (!info)
        return FALSE;
    UINT flags = byPosition ? MF_BYPOSITION : MF_BYCOMMAND;
    return Platform::Detail::WithMenuItem(menu, item, flags, FALSE, [info](MenuTable& table, MenuItem& entry) {
        // Tested before any field is written, so a refused call leaves the item as it was. It asks
        // the table directly because the lock is already held.
        if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !table.Find(info->hSubMenu))
            return FALSE;
        // Only the separator bit is kept; other type bits are dropped.
        if (info->fMask & MIIM_FTYPE)
            entry.type = info->fType & MFT_SEPARATOR;
        if (info->fMask & MIIM_STATE)
            entry.state = info->fState & (MFS_GRAYED | MFS_CHECKED);
        if (info->fMask & MIIM_ID)
            entry.id = info->wID;
        // Null detaches the submenu. The one replaced is not destroyed and stays in the table.
        if (info->fMask & MIIM_SUBMENU)
            entry.submenu = info->hSubMenu;
        if (info->fMask & MIIM_DATA)
            entry.data = info->dwItemData;
        if (info->fMask & MIIM_STRING)
            entry.text = info->dwTypeData ? info->dwTypeData : "";
        return TRUE;
    });
}

BOOL SetMenu(HWND window, HMENU menu)
{
    // A null menu is accepted and takes the bar away.
    if (!IsWindow(window) || Platform::Detail::IsChildStyle(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE))) || (menu && !IsMenu(menu)))
        return FALSE;
    // A top-level window keeps its menu where a child keeps its id; the frame makes room for the bar.
    SetWindowLongPtrA(window, GWLP_ID, reinterpret_cast<LONG_PTR>(menu));
    // Position, size and order are left alone; the call is made for SWP_FRAMECHANGED, which has
    // the window work out its client area again.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    DrawMenuBar(window);
    return TRUE;
}

HMENU GetMenu(HWND window)
{
    if (!IsWindow(window) || Platform::Detail::IsChildStyle(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE))))
        return nullptr;
    HMENU menu = reinterpret_cast<HMENU>(GetWindowLongPtrA(window, GWLP_ID));
    // The slot can still hold the handle of a menu destroyed since SetMenu; the check turns that
    // into null.
    return IsMenu(menu) ? menu : nullptr;
}

BOOL DrawMenuBar(HWND window)
{
    if (!IsWindow(window))
        return FALSE;
    // RDW_FRAME takes effect only together with RDW_INVALIDATE.
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    return TRUE;
}
