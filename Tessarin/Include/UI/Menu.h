#pragma once

#include "UI/IMenu.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessarin::UI {

// The portable menu: a tree of entries that a workflow or a view fills, and that a window builds into a menu bar
// or a popup menu only when it shows it. Ids start at 1 and are not reused until Clear; every add answers false
// (0 for AddSubmenu with a text) and adds nothing below a parent that is neither the root nor an entry.
class Menu : public IMenu {
public:
    Menu();
    // The copy has its own implementation and its entries renumbered from 1 in the source's order.
    Menu(const Menu& other);
    Menu& operator=(const Menu& other);
    ~Menu() override;

    int32_t GetRootID() override { return 0; }
    std::vector<int> GetItems(int32_t parent) override;
    bool GetItem(int32_t id, Item& out) override;
    bool SetItem(int32_t id, const Item& in) override;

    void RemoveItem(int32_t id);
    // Every descendant, breadth first.
    void RemoveChildren(int32_t id);
    void Clear();
    // The text and help text are the command's menu label and help text.
    bool AddCommand(int32_t parent, const Type::CommandID& command, const Tools::Image2DRgba& icon = {});
    bool AddSelectionItem(int32_t parent, const Workflow::SelectionRequest& request, const std::string& text,
                          const std::string& helpText, const Tools::Image2DRgba& icon = {});
    // One request that toggles the item.
    bool AddSelectionItem(int32_t parent, int item, const Type::SelectionSet& set, const std::string& text,
                          const std::string& helpText, const Tools::Image2DRgba& icon = {});
    // A list generated from the set's items when the menu is built; the ids of the next 100 entries are kept
    // free for it.
    bool AddCustom(int32_t parent, const Type::SelectionSet& set, Workflow::IDataSelectionAccess<std::string>* source,
                   const Tools::Image2DRgba& icon = {});
    bool AddSeparator(int32_t parent);
    // The new entry's id.
    int32_t AddSubmenu(int32_t parent, const std::string& text);
    // Copies every entry of the other menu below the parent (which is not checked); always true.
    bool AddMenu(int32_t parent, const Menu& other);
    // False, adding nothing, when the submenu cannot be added.
    bool AddSubmenu(int32_t parent, const std::string& text, const Menu& other);

    // Same content in the same order; ids and parents are not compared.
    bool operator==(const Menu& other) const;
    size_t GetEntryCount() const { return m_entries.size(); }

private:
    struct Entry {
        Item item;
        int32_t id = 0;
        int32_t parent = 0;
    };

    bool HasParent(int32_t parent) const;
    bool Add(int32_t parent, Item item);
    void Append(Entry entry);
    const Entry* Find(int32_t id) const;
    Entry* Find(int32_t id);

    // In the order of insertion, which is the order of the ids.
    std::vector<Entry> m_entries;
    // The ids below each parent, in the same order.
    std::unordered_map<int32_t, std::vector<int32_t>> m_children;
    int32_t m_nextID = 1;
};

}  // namespace Tessarin::UI
