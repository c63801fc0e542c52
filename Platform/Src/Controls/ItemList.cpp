/*
 * Keeps rows in a vector, where a row's index is its position and so shifts when an earlier row is
 * inserted or erased. Sorted insertion and exact search share one comparison that ignores case.
 * Failures are answered with -1 or false and leave the rows unchanged.
 */
#include "ItemList.h"

#include <algorithm>
#include <cstring>

namespace Platform::Detail {

namespace {

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

int ItemList::Insert(int index, const char* text, bool sorted)
{
    Item item{text ? text : "", 0, false};
    // The binary search needs rows that are already in this order. Equal texts go behind those
    // present, and the index passed in is ignored.
    if (sorted)
        index = static_cast<int>(std::upper_bound(m_items.begin(), m_items.end(), item,
                                                  [](const Item& a, const Item& b) { return LessIgnoringCase(a.text, b.text); }) -
                                 m_items.begin());
    else if (index < 0)
        index = Count();
    if (index > Count())
        return -1;
    m_items.insert(m_items.begin() + index, std::move(item));
    return index;
}

bool ItemList::Erase(int index)
{
    if (!Valid(index))
        return false;
    m_items.erase(m_items.begin() + index);
    return true;
}

int ItemList::FindExact(int after, const char* text) const
{
    if (!text)
        return -1;
    for (int i = 0; i < Count(); ++i) {
        // Starts behind the given row and wraps round, so that row comes last: with 3 rows and
        // after = 1 the order is 2, 0, 1. Passing -1 starts at row 0.
        int index = (after + 1 + i) % Count();
        const std::string& candidate = At(index).text;
        if (candidate.size() == std::strlen(text) && !LessIgnoringCase(candidate, text) && !LessIgnoringCase(text, candidate))
            return index;
    }
    return -1;
}

LRESULT ItemList::CopyText(int index, LPARAM buffer) const
{
    if (!Valid(index) || !buffer)
        return -1;
    const std::string& text = At(index).text;
    std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

}  // namespace Platform::Detail
