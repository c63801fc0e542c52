/*
 * Keeps the numbered children that a store holds under one named group, so that their blocks can
 * be reused. Open reads the children that exist; Prepare also creates or deletes some to reach a
 * wanted count. After Prepare, a child whose handle was not taken is deleted when the list is
 * resized, assigned over or destroyed. The store is held by plain pointer, so it must outlive a
 * prepared list.
 */
#include "Tools/KestrowChildList.h"

#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"

#include <algorithm>
#include <charconv>

namespace Tessarin::Tools {

KestrowChildList::KestrowChildList(const KestrowChildList& other)
    : m_store(other.m_store), m_group(other.m_group), m_entries(other.m_entries)
{
}

KestrowChildList& KestrowChildList::operator=(const KestrowChildList& other)
{
    // Without this check, assigning a prepared list to itself would delete its own untaken
    // children.
    if (this == &other)
        return *this;
    DeleteUntaken();
    m_store = other.m_store;
    m_group = other.m_group;
    m_entries = other.m_entries;
    // The copy now holds the same handles as the source; if it counted as prepared too, both lists
    // would delete the same blocks.
    m_prepared = false;
    return *this;
}

KestrowChildList::~KestrowChildList()
{
    DeleteUntaken();
}

int32_t KestrowChildList::ParseChildNumber(const std::string& label, const std::string& name)
{
    int32_t number = -1;
    const char* begin = label.data();
    const char* end = begin + label.size();
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || number < 0 || stop == begin)
        return -1;
    // Building the label again from the number refuses other spellings: for the name "Slice",
    // "12_Slice" gives 12, while "012_Slice" and "12_Slice2" give -1.
    return label == FormatToString("%d_%s", number, name.c_str()) ? number : -1;
}

bool KestrowChildList::Open(Kestrow& store, Kestrow::Handle parent, const std::string& name)
{
    m_store = &store;
    m_prepared = false;
    m_entries.clear();
    m_group = 0;
    const Kestrow::HandleSet groups = store.Find(name, parent, false, true);
    if (groups.empty())
        return false;
    m_group = *groups.begin();
    for (Kestrow::Handle child : store.GetChildren(m_group)) {
        Kestrow::FileInfo info;
        if (!store.GetFileInfo(child, info))
            continue;
        if (const int32_t number = ParseChildNumber(info.label, name); number >= 0)
            m_entries.push_back(Entry{child, false, number});
    }
    // The store lists children by handle, and a child made in a reused block may have a lower handle than older
    // ones: the numbers give the order in which the children were made.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.number < b.number; });
    return true;
}

bool KestrowChildList::Prepare(Kestrow& store, Kestrow::Handle parent, const std::string& name, int32_t count)
{
    if (store.Find(name, parent, false, true).empty()) {
        Kestrow::Handle created = 0;
        store.CreateGroup(parent, name, created, &NullProgressManager::GetInstance());
    }
    if (!Open(store, parent, name))
        return false;
    count = std::max(count, 0);
    while (GetCount() > count) {
        // Handle 0 must not reach DeleteBlock, which takes it as the root and deletes the children
        // of the whole store.
        if (m_entries.back().handle != 0)
            store.DeleteBlock(m_entries.back().handle);
        m_entries.pop_back();
    }
    // Kept numbers 0, 2 and 5 make the next one 6; three children that all carry 0 make it 3. If a
    // creation fails the loop stops early and Prepare still returns true, so the count has to be
    // read from the list.
    while (GetCount() < count) {
        // Past the highest number kept, so that a gap left by a deleted child never makes two children of one
        // number.
        const int32_t number = m_entries.empty() ? 0 : std::max(GetCount(), m_entries.back().number + 1);
        Kestrow::Handle created = 0;
        if (store.CreateEmptyFile(m_group, FormatToString("%d_%s", number, name.c_str()), created) !=
                Kestrow::Success ||
            created == 0)
            break;
        m_entries.push_back(Entry{created, false, number});
    }
    m_prepared = true;
    return true;
}

Kestrow::Handle KestrowChildList::TakeHandle(int32_t i)
{
    if (i < 0 || i >= GetCount())
        return 0;
    m_entries[size_t(i)].taken = true;
    return m_entries[size_t(i)].handle;
}

void KestrowChildList::SetEntry(int32_t i, Kestrow::Handle handle)
{
    if (i < 0 || i >= GetCount())
        return;
    m_entries[size_t(i)].handle = handle;
    m_entries[size_t(i)].taken = false;
}

void KestrowChildList::Resize(int32_t n)
{
    // In a prepared list this covers the entries that stay as well: those not taken keep their
    // place but end with handle 0, to be filled through SetEntry.
    DeleteUntaken();
    m_entries.resize(size_t(std::max(n, 0)));
}

void KestrowChildList::DeleteUntaken()
{
    if (!m_prepared || !m_store)
        return;
    for (Entry& entry : m_entries) {
        if (entry.taken || entry.handle == 0)
            continue;
        m_store->DeleteBlock(entry.handle);
        entry.handle = 0;
    }
}

}  // namespace Tessarin::Tools
