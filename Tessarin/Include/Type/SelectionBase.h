#pragma once

#include <cstdint>
#include <vector>

namespace Tessarin::Tools {
class IFile;
}

namespace Tessarin::Type {

// Which items of an indexed collection are selected: ascending ranges of indices, a single-selection mode, a
// default index that takes over whenever nothing else is selected, and the declared range of valid indices.
// -1 is no index and -2 stands for all; the one range (-2, -2) means everything is selected.
class SelectionBase {
public:
    struct Range {
        int32_t minimum;
        int32_t maximum;
        bool operator==(const Range& other) const = default;
    };

    static constexpr int32_t kNone = -1;
    static constexpr int32_t kAll = -2;
    static constexpr int32_t kVersion = 256;

    SelectionBase() = default;
    SelectionBase(const SelectionBase& other);
    SelectionBase& operator=(const SelectionBase& other);
    virtual ~SelectionBase() = default;

    // The changing operations answer whether they changed the selected ranges.
    virtual void Init(bool single, int32_t defaultSelection);
    virtual bool IsSingleSelection() const { return m_single; }
    virtual int32_t GetDefaultSelection() const { return m_default; }
    virtual bool SelectRange(int32_t first, int32_t last);
    virtual bool Select(const std::vector<int32_t>& indices);
    virtual bool Select(int32_t index) { return SelectRange(index, index); }
    virtual bool SelectAll();
    virtual bool UnSelectRange(int32_t first, int32_t last);
    virtual bool UnSelect(const std::vector<int32_t>& indices);
    virtual bool UnSelect(int32_t index) { return UnSelectRange(index, index); }
    virtual bool UnSelectAll();
    virtual bool UnSelectAllExcept(int32_t index);
    virtual bool ToggleSelection(int32_t index);
    virtual bool IsAllSelected() const;
    virtual bool IsNoneSelected() const { return m_ranges.empty(); }
    virtual bool IsSelected(int32_t index) const;
    virtual int32_t GetFirstSelection() const;
    virtual int32_t GetSelection() const { return GetFirstSelection(); }
    virtual int32_t GetLastSelection() const;
    virtual void SetRange(int32_t minimum, int32_t maximum);
    virtual void GetRange(int32_t& minimum, int32_t& maximum) const;
    virtual int32_t GetRangeMinimum() const { return m_rangeMinimum; }
    virtual int32_t GetRangeMaximum() const { return m_rangeMaximum; }
    // The all marker counts as one item.
    virtual int64_t GetNumberOfSelectedItems() const;
    // A stored form of a later version is refused and leaves the value as it was. A stream that ends early, or
    // a range that is reversed or out of order, ends the reading: the ranges read before it stay.
    virtual bool Read(Tools::IFile& file);
    virtual bool Write(Tools::IFile& file) const;

    bool operator==(const SelectionBase& other) const;
    bool operator!=(const SelectionBase& other) const { return !(*this == other); }

    void GetSelectedItems(std::vector<int32_t>& items) const;
    const std::vector<Range>& GetRanges() const { return m_ranges; }

private:
    void DropRanges();
    void RecomputeCache();
    bool Add(std::vector<Range> ranges);
    bool Union(const std::vector<Range>& added);
    bool Difference(const std::vector<Range>& removed);
    void CopyFrom(const SelectionBase& other);

    bool m_single = true;
    int32_t m_default = kNone;
    int32_t m_rangeMinimum = kNone;
    int32_t m_rangeMaximum = kNone;
    std::vector<Range> m_ranges;
    // Derived, never copied, compared or stored: the one selected index (or none, or all) when there is one.
    bool m_cacheValid = false;
    int32_t m_cache = kNone;
};

}  // namespace Tessarin::Type
