#pragma once

#include "Platform/User.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Platform::Detail {

struct MenuItem {
    UINT type = MFT_STRING;  // MFT_STRING or MFT_SEPARATOR
    UINT state = MFS_ENABLED;
    UINT id = 0;
    HMENU submenu = nullptr;
    std::string text;
    ULONG_PTR data = 0;
};

struct MenuRecord {
    bool popup = false;
    std::vector<MenuItem> items;
};

// Every menu of the process, under one lock.
struct MenuTable {
    std::mutex mutex;
    std::map<UINT_PTR, MenuRecord> menus;
    UINT_PTR nextHandle = 1;

    static MenuTable& Instance();
    MenuRecord* Find(HMENU menu);
    // The menu and index of an item by position or by command (searching submenus depth first).
    bool Locate(HMENU menu, UINT item, UINT flags, MenuRecord*& owner, size_t& index);
    void DestroyLocked(HMENU menu);
};

// Runs use(table, item) under the lock on the item found by position or by command; answers fallback without one.
template <typename Result, typename Use>
Result WithMenuItem(HMENU menu, UINT item, UINT flags, Result fallback, Use use)
{
    MenuTable& table = MenuTable::Instance();
    std::lock_guard<std::mutex> lock(table.mutex);
    MenuRecord* owner = nullptr;
    size_t index = 0;
    if (!table.Locate(menu, item, flags, owner, index))
        return fallback;
    return use(table, owner->items[index]);
}

}  // namespace Platform::Detail
