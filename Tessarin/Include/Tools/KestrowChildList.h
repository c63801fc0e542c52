#pragma once

#include "Tools/Kestrow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarin::Tools {

// The numbered children of one group item of a block store, "0_<group>", "1_<group>", ...: the items under which
// an object keeps the members of a list, one item per member, in the order of their numbers. A list prepared for
// writing deletes, when it is emptied, resized or destroyed, the children that nobody took.
class KestrowChildList {
public:
    struct Entry {
        Kestrow::Handle handle = 0;
        bool taken = false;
        // The number in the child's name; the entries are kept in its order.
        int32_t number = 0;
    };

    KestrowChildList() = default;
    // The copy holds the same entries but is not prepared for writing: only the list that prepared the children
    // deletes the untaken ones, so they are never deleted twice.
    KestrowChildList(const KestrowChildList& other);
    KestrowChildList& operator=(const KestrowChildList& other);
    ~KestrowChildList();

    // Reads the children of the first item called name under parent. False, with the list empty, when there is
    // no such item.
    bool Open(Kestrow& store, Kestrow::Handle parent, const std::string& name);
    // Opens the group, creating it when missing, and makes the list hold count children: the surplus at the end
    // is deleted at once, missing ones are created (a creation error stops the filling).
    bool Prepare(Kestrow& store, Kestrow::Handle parent, const std::string& name, int32_t count);

    int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
    // Marks entry i taken and answers its handle; 0 for an index outside the list.
    Kestrow::Handle TakeHandle(int32_t i);
    void SetEntry(int32_t i, Kestrow::Handle handle);
    // Deletes the untaken children first, then holds n entries (new ones without a handle).
    void Resize(int32_t n);
    void DeleteUntaken();

    void SetGroup(Kestrow::Handle group) { m_group = group; }
    Kestrow::Handle GetGroup() const { return m_group; }
    bool IsPrepared() const { return m_prepared; }
    const std::vector<Entry>& GetEntries() const { return m_entries; }

    // The number of a child called label in group name, or -1 when the label is not exactly "%d_%s" of a
    // non-negative number and the name.
    static int32_t ParseChildNumber(const std::string& label, const std::string& name);

private:
    Kestrow* m_store = nullptr;
    Kestrow::Handle m_group = 0;
    std::vector<Entry> m_entries;
    bool m_prepared = false;
};

}  // namespace Tessarin::Tools
