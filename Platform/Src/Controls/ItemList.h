#pragma once

#include "Platform/Types.h"

#include <string>
#include <vector>

namespace Platform::Detail {

// The rows of a list box or combo box: text, item data and selection.
class ItemList {
public:
    struct Item {
        std::string text;
        LPARAM data = 0;
        bool selected = false;
    };

    // The index of the new row; -1 when the index is out of range.
    int Insert(int index, const char* text, bool sorted);
    bool Erase(int index);
    void Clear() { m_items.clear(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    Item& At(int index) { return m_items[static_cast<size_t>(index)]; }
    const Item& At(int index) const { return m_items[static_cast<size_t>(index)]; }
    int FindExact(int after, const char* text) const;
    // Copies a row's text into a buffer the caller sized with the text length; answers the length or -1.
    LRESULT CopyText(int index, LPARAM buffer) const;

private:
    std::vector<Item> m_items;
};

}  // namespace Platform::Detail
