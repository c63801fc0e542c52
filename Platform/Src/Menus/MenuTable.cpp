/*
 * Looks up, searches and destroys menus in the shared table. These methods take no lock: the
 * caller holds the mutex during the call and for as long as it uses a returned record.
 */
#include "MenuTable.h"

namespace Platform::Detail {

MenuTable& MenuTable::Instance()
{
    static MenuTable table;
    return table;
}

MenuRecord* MenuTable::Find(HMENU menu)
{
    auto found = menus.find(reinterpret_cast<UINT_PTR>(menu));
    return found == menus.end() ? nullptr : &found->second;
}

bool MenuTable::Locate(HMENU menu, UINT item, UINT flags, MenuRecord*& owner, size_t& index)
{
    MenuRecord* record = Find(menu);
    if (!record)
        return false;
    if (flags & MF_BYPOSITION) {
        if (item >= record->items.size())
            return false;
        owner = record;
        index = item;
        return true;
    }
    for (size_t i = 0; i < record->items.size(); ++i) {
        const MenuItem& entry = record->items[i];
        // An item with a submenu is never matched by its own id; the search goes into its submenu
        // instead.
        if (entry.submenu) {
            if (Locate(entry.submenu, item, flags, owner, index))
                return true;
            continue;
        }
        if (entry.type != MFT_SEPARATOR && entry.id == item) {
            owner = record;
            index = i;
            return true;
        }
    }
    return false;
}

void MenuTable::DestroyLocked(HMENU menu)
{
    auto found = menus.find(reinterpret_cast<UINT_PTR>(menu));
    if (found == menus.end())
        return;
    // The items are moved out because the erase destroys the record. Erasing before the recursion
    // also ends it if a submenu leads back here.
    std::vector<MenuItem> items = std::move(found->second.items);
    menus.erase(found);
    for (const MenuItem& item : items)
        if (item.submenu)
            DestroyLocked(item.submenu);
}

}  // namespace Platform::Detail
