#pragma once

#include "WindowRecord.h"

#include <memory>
#include <deque>
#include <vector>

namespace Platform::Detail {

// Window records by handle. A handle carries its slot and the slot's generation, so a handle of a destroyed
// window, or a made-up value, finds nothing even after its slot is used again.
class WindowTable {
public:
    WindowRecord* Find(HWND handle) const;
    WindowRecord& Add();
    void Remove(HWND handle);
    // Every live record, in slot order.
    std::vector<WindowRecord*> All() const;

private:
    struct Slot {
        uint32_t generation = 0;
        std::unique_ptr<WindowRecord> record;
    };
    std::vector<Slot> m_slots{1};  // slot 0 is never used, so no live handle is small
    std::deque<uint32_t> m_free;  // the slot freed longest ago is used first
};

}  // namespace Platform::Detail
