#include "WindowTable.h"

#include <new>

namespace Platform::Detail {

namespace {

constexpr uintptr_t IndexBits = 16;
constexpr uintptr_t IndexMask = (uintptr_t{1} << IndexBits) - 1;
constexpr uint32_t GenerationLimit = 0x7FFF;  // handles stay positive 32-bit values

HWND MakeHandle(uint32_t index, uint32_t generation)
{
    return reinterpret_cast<HWND>((static_cast<uintptr_t>(generation) << IndexBits) | index);
}

}  // namespace

WindowRecord* WindowTable::Find(HWND handle) const
{
    auto value = reinterpret_cast<uintptr_t>(handle);
    uintptr_t index = value & IndexMask;
    uintptr_t generation = value >> IndexBits;
    if (index == 0 || index >= m_slots.size() || generation == 0 || generation > GenerationLimit)
        return nullptr;
    const Slot& slot = m_slots[index];
    if (!slot.record || slot.generation != generation)
        return nullptr;
    return slot.record.get();
}

WindowRecord& WindowTable::Add()
{
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.front();
        m_free.pop_front();
    } else {
        if (m_slots.size() > IndexMask)
            throw std::bad_alloc();
        index = static_cast<uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    Slot& slot = m_slots[index];
    slot.generation = slot.generation % GenerationLimit + 1;
    slot.record = std::make_unique<WindowRecord>();
    slot.record->handle = MakeHandle(index, slot.generation);
    return *slot.record;
}

void WindowTable::Remove(HWND handle)
{
    if (!Find(handle))
        return;
    uint32_t index = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) & IndexMask);
    m_slots[index].record.reset();
    m_free.push_back(index);
}

std::vector<WindowRecord*> WindowTable::All() const
{
    std::vector<WindowRecord*> records;
    for (const Slot& slot : m_slots)
        if (slot.record)
            records.push_back(slot.record.get());
    return records;
}

}  // namespace Platform::Detail
