/*
 * Keeps a menu tree as a flat list of entries plus a map from a parent id to the ordered ids of
 * its children. Additions end in Append, which writes to both containers, and removals must take
 * an id out of both as well. Id 0 stands for the root: it is accepted as a parent without a
 * lookup, and numbering restarts at 1 after Clear. Lookups are binary searches, so the list has to
 * stay sorted by id.
 */
#include "UI/Menu.h"

#include "UI/PlatformFactory.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_set>
#include <utility>

namespace Tessarin::UI {

Menu::Menu()
{
    SetBridge(CreateMenuImp(this), true);
}

// Delegating to the default constructor gives the copy its own bridge before the entries are
// added, with ids handed out afresh.
Menu::Menu(const Menu& other) : Menu()
{
    AddMenu(GetRootID(), other);
}

Menu& Menu::operator=(const Menu& other)
{
    // Without this test, assigning a menu to itself would clear the source before it is copied.
    if (&other != this) {
        Clear();
        AddMenu(GetRootID(), other);
    }
    return *this;
}

Menu::~Menu()
{
    Clear();
}

// Returns a copy, so callers may change the menu while walking it. Using find keeps a query for an
// unknown parent from creating an empty list.
std::vector<int> Menu::GetItems(int32_t parent)
{
    auto found = m_children.find(parent);
    return found != m_children.end() ? std::vector<int>(found->second.begin(), found->second.end()) : std::vector<int>();
}

bool Menu::GetItem(int32_t id, Item& out)
{
    const Entry* entry = Find(id);
    if (entry == nullptr)
        return false;
    out = entry->item;
    return true;
}

bool Menu::SetItem(int32_t id, const Item& in)
{
    Entry* entry = Find(id);
    if (entry == nullptr)
        return false;
    entry->item = in;
    return true;
}

void Menu::RemoveItem(int32_t id)
{
    if (Find(id) == nullptr)
        return;
    RemoveChildren(id);
    // RemoveChildren erases from the entry list and shifts what follows, so a pointer fetched
    // before it could be stale; hence the second lookup.
    const Entry* entry = Find(id);
    std::erase(m_children[entry->parent], id);
    m_entries.erase(m_entries.begin() + (entry - m_entries.data()));
}

// Walks the subtree breadth first, dropping child lists on the way and gathering ids, then erases
// the matching entries in one pass. The item itself stays, but its own child list goes. Passing 0
// empties the whole menu without restarting the numbering.
void Menu::RemoveChildren(int32_t id)
{
    std::unordered_set<int32_t> removed;
    std::deque<int32_t> queue;
    for (int child : GetItems(id))
        queue.push_back(child);
    while (!queue.empty()) {
        const int32_t current = queue.front();
        queue.pop_front();
        for (int child : GetItems(current))
            queue.push_back(child);
        removed.insert(current);
        m_children.erase(current);
    }
    m_children.erase(id);
    std::erase_if(m_entries, [&removed](const Entry& entry) { return removed.count(entry.id) != 0; });
}

void Menu::Clear()
{
    m_entries.clear();
    m_children.clear();
    m_nextID = 1;
}

bool Menu::AddCommand(int32_t parent, const Type::CommandID& command, const Tools::Image2DRgba& icon)
{
    Item item;
    item.text = command.GetLabel();
    item.helpText = command.GetHelp();
    item.command = command;
    item.icon = icon;
    return Add(parent, std::move(item));
}

bool Menu::AddSelectionItem(int32_t parent, const Workflow::SelectionRequest& request, const std::string& text,
                            const std::string& helpText, const Tools::Image2DRgba& icon)
{
    Item item;
    item.text = text;
    item.helpText = helpText;
    item.selectionRequests.push_back(request);
    item.icon = icon;
    return Add(parent, std::move(item));
}

bool Menu::AddSelectionItem(int32_t parent, int item, const Type::SelectionSet& set, const std::string& text,
                            const std::string& helpText, const Tools::Image2DRgba& icon)
{
    return AddSelectionItem(parent, Workflow::SelectionRequest(set, item, Workflow::SelectionRequest::kToggle), text,
                            helpText, icon);
}

bool Menu::AddCustom(int32_t parent, const Type::SelectionSet& set,
                     Workflow::IDataSelectionAccess<std::string>* source, const Tools::Image2DRgba& icon)
{
    Item item;
    item.selectionSet = set;
    item.itemSource = source;
    item.icon = icon;
    if (!Add(parent, std::move(item)))
        return false;
    // Leaves a gap of 100 ids behind the item: if it got id 5, the next entry gets 106. Gaps do no
    // harm to the sorted order that Find relies on.
    m_nextID += 100;
    return true;
}

bool Menu::AddSeparator(int32_t parent)
{
    Item item;
    item.separator = true;
    return Add(parent, std::move(item));
}

int32_t Menu::AddSubmenu(int32_t parent, const std::string& text)
{
    Item item;
    item.text = text;
    // Add hands out exactly this id on success, so it is read beforehand. A result of 0 means the
    // parent was not found.
    const int32_t id = m_nextID;
    return Add(parent, std::move(item)) ? id : 0;
}

bool Menu::AddMenu(int32_t parent, const Menu& other)
{
    // A copy first, so that a menu can be added to itself.
    std::vector<Entry> copied = other.m_entries;
    const int32_t otherRoot = 0;
    std::map<int32_t, int32_t> renumbered;
    // All ids are mapped before any parent is translated. With m_nextID at 4, entries 1 and 2, the
    // latter a child of 1, become 4 and 5, and the parent of 5 becomes 4. Entries at the other
    // menu's top level go under the given parent.
    for (Entry& entry : copied) {
        renumbered[entry.id] = m_nextID;
        entry.id = m_nextID++;
    }
    for (Entry& entry : copied) {
        if (entry.parent == otherRoot) {
            entry.parent = parent;
        } else if (auto found = renumbered.find(entry.parent); found != renumbered.end()) {
            entry.parent = found->second;
        }
        Append(std::move(entry));
    }
    return true;
}

bool Menu::AddSubmenu(int32_t parent, const std::string& text, const Menu& other)
{
    // Without the submenu the entries would land at the top level.
    const int32_t submenu = AddSubmenu(parent, text);
    return submenu != 0 && AddMenu(submenu, other);
}

// Compares only the items, in list order. Ids stay out of it, so a renumbered copy can still equal
// its source.
bool Menu::operator==(const Menu& other) const
{
    return m_entries.size() == other.m_entries.size() &&
           std::equal(m_entries.begin(), m_entries.end(), other.m_entries.begin(),
                      [](const Entry& a, const Entry& b) { return a.item == b.item; });
}

bool Menu::HasParent(int32_t parent) const
{
    return parent == 0 || Find(parent) != nullptr;
}

bool Menu::Add(int32_t parent, Item item)
{
    if (!HasParent(parent))
        return false;
    // The id is consumed only after the parent check, so a refused item leaves the numbering
    // untouched.
    Append(Entry{std::move(item), m_nextID++, parent});
    return true;
}

void Menu::Append(Entry entry)
{
    m_children[entry.parent].push_back(entry.id);
    m_entries.push_back(std::move(entry));
}

const Menu::Entry* Menu::Find(int32_t id) const
{
    // Ids are handed out in increasing order and entries are only ever appended, so the list is sorted by id.
    auto found = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                  [](const Entry& entry, int32_t wanted) { return entry.id < wanted; });
    // lower_bound yields the first entry whose id is not smaller, which may be a later one when
    // the id was removed or skipped, so equality is checked too.
    return found != m_entries.end() && found->id == id ? &*found : nullptr;
}

Menu::Entry* Menu::Find(int32_t id)
{
    return const_cast<Entry*>(std::as_const(*this).Find(id));
}

}  // namespace Tessarin::UI
