#include "Type/SelectionBase.h"

#include "Tools/IFile.h"

#include <algorithm>

namespace Tessarin::Type {

namespace {

using Range = SelectionBase::Range;

bool Overlap(const Range& a, const Range& b)
{
    if (a.minimum == SelectionBase::kAll || a.maximum == SelectionBase::kAll || b.minimum == SelectionBase::kAll ||
        b.maximum == SelectionBase::kAll)
        return true;
    bool aBelow = a.minimum < b.minimum && a.maximum < b.minimum;
    bool bBelow = b.minimum < a.minimum && b.maximum < a.minimum;
    return !aBelow && !bBelow;
}

// A list of indices as ascending runs of consecutive indices; the none and all markers are set aside as flags.
struct Runs {
    std::vector<Range> ranges;
    bool hasNone = false;
    bool hasAll = false;
};

Runs ToRuns(const std::vector<int32_t>& indices)
{
    Runs runs;
    std::vector<int32_t> sorted;
    sorted.reserve(indices.size());
    for (int32_t index : indices) {
        if (index == SelectionBase::kNone)
            runs.hasNone = true;
        else if (index == SelectionBase::kAll)
            runs.hasAll = true;
        else
            sorted.push_back(index);
    }
    std::sort(sorted.begin(), sorted.end());
    for (int32_t index : sorted) {
        if (!runs.ranges.empty() && int64_t{index} == int64_t{runs.ranges.back().maximum} + 1)
            runs.ranges.back().maximum = index;
        else
            runs.ranges.push_back({index, index});
    }
    return runs;
}

// A range of real indices, minimum to maximum, or the all marker alone. What is left of a range given in reverse,
// or of one bounded by a marker, is no such range and is dropped.
bool IsWholeRange(const Range& range)
{
    if (range.minimum == SelectionBase::kAll || range.maximum == SelectionBase::kAll)
        return range.minimum == range.maximum;
    return range.minimum != SelectionBase::kNone && range.maximum != SelectionBase::kNone &&
           range.minimum <= range.maximum;
}

// A stored range must be one index range in ascending order after the ones before it, or the all marker alone.
bool IsValidStoredRange(const Range& range, const std::vector<Range>& before)
{
    if (!IsWholeRange(range))
        return false;
    if (range.minimum == SelectionBase::kAll)
        return before.empty();
    return before.empty() || (before.back().maximum != SelectionBase::kAll && range.minimum > before.back().maximum);
}

}  // namespace

SelectionBase::SelectionBase(const SelectionBase& other)
{
    CopyFrom(other);
}

SelectionBase& SelectionBase::operator=(const SelectionBase& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void SelectionBase::CopyFrom(const SelectionBase& other)
{
    m_single = other.m_single;
    m_default = other.m_default;
    m_rangeMinimum = other.m_rangeMinimum;
    m_rangeMaximum = other.m_rangeMaximum;
    m_ranges = other.m_ranges;
    RecomputeCache();
}

bool SelectionBase::operator==(const SelectionBase& other) const
{
    return m_single == other.m_single && m_default == other.m_default && m_rangeMinimum == other.m_rangeMinimum &&
           m_rangeMaximum == other.m_rangeMaximum && m_ranges == other.m_ranges;
}

void SelectionBase::DropRanges()
{
    m_ranges.clear();
    m_cacheValid = false;
    m_cache = kNone;
}

// An empty selection falls back to its default, so the default is put into the ranges here.
void SelectionBase::RecomputeCache()
{
    m_cacheValid = false;
    m_cache = kNone;
    if (m_ranges.size() > 1)
        return;
    if (m_ranges.size() == 1) {
        if (m_ranges.front().minimum == m_ranges.front().maximum) {
            m_cacheValid = true;
            m_cache = m_ranges.front().minimum;
        }
        return;
    }
    m_cacheValid = true;
    m_cache = m_default;
    if (m_default != kNone)
        m_ranges.push_back({m_default, m_default});
}

// Every stored range that overlaps an added one, or another stored range joined by it, becomes one hull, so the
// ranges never overlap afterwards. Ranges that only touch stay apart.
bool SelectionBase::Union(const std::vector<Range>& added)
{
    std::vector<Range> all;
    all.reserve(m_ranges.size() + added.size());
    std::merge(m_ranges.begin(), m_ranges.end(), added.begin(), added.end(), std::back_inserter(all),
               [](const Range& a, const Range& b) { return a.minimum < b.minimum; });
    std::vector<Range> result;
    for (const Range& range : all) {
        if (!result.empty() && Overlap(result.back(), range)) {
            result.back().minimum = std::min(result.back().minimum, range.minimum);
            result.back().maximum = std::max(result.back().maximum, range.maximum);
        } else {
            result.push_back(range);
        }
    }
    if (result == m_ranges)
        return false;
    m_ranges = std::move(result);
    m_cacheValid = false;
    RecomputeCache();
    return true;
}

// Every removed range is taken out of every stored range it overlaps. The all marker is first replaced by the
// declared range; with no declared range nothing of it remains.
bool SelectionBase::Difference(const std::vector<Range>& removed)
{
    std::vector<Range> result;
    auto keep = [&result](const Range& piece) {
        if (IsWholeRange(piece))
            result.push_back(piece);
    };
    bool changed = false;
    for (const Range& stored : m_ranges) {
        Range current = stored;
        bool remains = true;
        for (const Range& cut : removed) {
            if (!Overlap(current, cut))
                continue;
            changed = true;
            // The all marker stands for the declared range; a declared bound that is itself a marker is none.
            if (current.minimum == kAll)
                current.minimum = m_rangeMinimum == kAll ? kNone : m_rangeMinimum;
            if (current.maximum == kAll)
                current.maximum = m_rangeMaximum == kAll ? kNone : m_rangeMaximum;
            if (current.minimum != kNone && current.minimum < cut.minimum) {
                int32_t below = cut.minimum - 1;
                keep({current.minimum, current.maximum == kNone ? below : std::min(current.maximum, below)});
            }
            if (current.maximum == kNone || cut.maximum >= current.maximum) {
                remains = false;
                break;
            }
            current.minimum = current.minimum == kNone ? cut.maximum + 1 : std::max(current.minimum, cut.maximum + 1);
        }
        if (remains)
            keep(current);
    }
    if (!changed)
        return false;
    m_ranges = std::move(result);
    m_cacheValid = false;
    if (m_ranges.empty() && m_default != kNone)
        Select(m_default);
    RecomputeCache();
    return true;
}

void SelectionBase::Init(bool single, int32_t defaultSelection)
{
    m_single = single;
    m_default = kNone;
    if (m_ranges.empty() && defaultSelection != kNone)
        Select(defaultSelection);
    m_default = defaultSelection;
}

bool SelectionBase::SelectRange(int32_t first, int32_t last)
{
    bool none = first == kNone || last == kNone;
    bool all = first == kAll || last == kAll;
    if (none && all)
        return false;
    if (none)
        return UnSelectAll();
    Range range{std::min(first, last), std::max(first, last)};
    if (all) {
        DropRanges();
        range = {kAll, kAll};
    }
    return Add({range});
}

// In single-selection mode only the smallest index of a request is taken, and it replaces what was selected.
bool SelectionBase::Add(std::vector<Range> ranges)
{
    if (IsAllSelected())
        return false;
    if (m_single) {
        int32_t smallest = ranges.front().minimum;
        if (IsSelected(smallest))
            return false;
        DropRanges();
        ranges = {{smallest, smallest}};
    }
    return Union(ranges);
}

bool SelectionBase::Select(const std::vector<int32_t>& indices)
{
    Runs runs = ToRuns(indices);
    if (runs.ranges.empty()) {
        if (runs.hasAll && !runs.hasNone && !m_single)
            return SelectAll();
        if (runs.hasNone && !runs.hasAll)
            return UnSelectAll();
        return false;
    }
    return Add(std::move(runs.ranges));
}

bool SelectionBase::SelectAll()
{
    if (m_single || IsAllSelected())
        return false;
    DropRanges();
    SelectRange(kAll, kAll);
    return true;
}

bool SelectionBase::UnSelectRange(int32_t first, int32_t last)
{
    bool none = first == kNone || last == kNone;
    bool all = first == kAll || last == kAll;
    if (none && all)
        return false;
    if (all)
        return UnSelectAll();
    if (none)
        return SelectAll();
    if (IsNoneSelected())
        return false;
    return Difference({{std::min(first, last), std::max(first, last)}});
}

bool SelectionBase::UnSelect(const std::vector<int32_t>& indices)
{
    Runs runs = ToRuns(indices);
    if (runs.ranges.empty()) {
        if (runs.hasAll && !runs.hasNone)
            return UnSelectAll();
        if (runs.hasNone && !runs.hasAll)
            return SelectAll();
        return false;
    }
    if (IsNoneSelected())
        return false;
    return Difference(runs.ranges);
}

bool SelectionBase::UnSelectAll()
{
    if (!m_ranges.empty()) {
        DropRanges();
        if (m_default != kNone)
            Select(m_default);
        RecomputeCache();
        return true;
    }
    if (m_default == kNone)
        return false;
    Select(m_default);
    return true;
}

bool SelectionBase::UnSelectAllExcept(int32_t index)
{
    if (m_ranges.empty())
        return index != kNone ? Select(index) : false;
    if (m_ranges.front().minimum == index && m_ranges.back().maximum == index)
        return false;
    DropRanges();
    if (index != kNone && !Select(index) && m_default != kNone)
        Select(m_default);
    RecomputeCache();
    return true;
}

bool SelectionBase::ToggleSelection(int32_t index)
{
    return IsSelected(index) ? UnSelect(index) : Select(index);
}

bool SelectionBase::IsAllSelected() const
{
    if (m_single || m_ranges.size() != 1)
        return false;
    const Range& only = m_ranges.front();
    if (only.minimum == kAll || only.maximum == kAll)
        return true;
    bool declared = m_rangeMinimum != kNone && m_rangeMaximum != kNone;
    return declared && only == Range{m_rangeMinimum, m_rangeMaximum};
}

bool SelectionBase::IsSelected(int32_t index) const
{
    if (m_cacheValid)
        return index != kNone && (index == m_cache || m_cache == kAll);
    if (IsAllSelected())
        return true;
    if (IsNoneSelected())
        return false;
    if (index < m_ranges.front().minimum || index > m_ranges.back().maximum)
        return false;
    auto found = std::find_if(m_ranges.begin(), m_ranges.end(),
                              [index](const Range& range) { return range.maximum >= index; });
    return found != m_ranges.end() && index >= found->minimum;
}

int32_t SelectionBase::GetFirstSelection() const
{
    if (m_cacheValid)
        return m_cache;
    return m_ranges.empty() ? kNone : m_ranges.front().minimum;
}

int32_t SelectionBase::GetLastSelection() const
{
    if (m_cacheValid)
        return m_cache;
    return m_ranges.empty() ? kNone : m_ranges.back().maximum;
}

void SelectionBase::SetRange(int32_t minimum, int32_t maximum)
{
    m_rangeMinimum = minimum;
    m_rangeMaximum = maximum;
}

void SelectionBase::GetRange(int32_t& minimum, int32_t& maximum) const
{
    minimum = m_rangeMinimum;
    maximum = m_rangeMaximum;
}

int64_t SelectionBase::GetNumberOfSelectedItems() const
{
    if (m_cacheValid)
        return m_cache != kNone ? 1 : 0;
    int64_t count = 0;
    for (const Range& range : m_ranges)
        count += int64_t{range.maximum} - range.minimum + 1;
    return count;
}

void SelectionBase::GetSelectedItems(std::vector<int32_t>& items) const
{
    items.clear();
    for (const Range& range : m_ranges) {
        for (int64_t index = range.minimum; index <= range.maximum; ++index)
            items.push_back(static_cast<int32_t>(index));
    }
}

bool SelectionBase::Read(Tools::IFile& file)
{
    int32_t version = 0;
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    DropRanges();
    bool single = m_single;
    int32_t count = 0;
    bool ok = file.ReadBool(single);
    if (ok)
        m_single = single;
    for (int32_t* field : {&m_default, &m_rangeMinimum, &m_rangeMaximum, &count}) {
        int32_t value = 0;
        ok = ok && file.ReadInt(value);
        if (ok)
            *field = value;
    }
    for (int32_t i = 0; ok && i < count; ++i) {
        Range range{};
        ok = file.ReadInt(range.minimum) && file.ReadInt(range.maximum) && IsValidStoredRange(range, m_ranges);
        if (ok)
            m_ranges.push_back(range);
    }
    RecomputeCache();
    return ok;
}

bool SelectionBase::Write(Tools::IFile& file) const
{
    int32_t id = 0;
    file.BeginObject("Type::SelectionBase", &id);
    bool ok = file.WriteInt(kVersion, "Type::SelectionBase::VERSION") && file.WriteBool(m_single, "Single selection") &&
              file.WriteInt(m_default, "Default selection") && file.WriteInt(m_rangeMinimum, "Range minimum") &&
              file.WriteInt(m_rangeMaximum, "Range maximum") &&
              file.WriteInt(static_cast<int32_t>(m_ranges.size()), "Number of selection items");
    for (const Range& range : m_ranges) {
        ok = ok && file.WriteInt(range.minimum, "Selection minimum") &&
             file.WriteInt(range.maximum, "Selection maximum");
    }
    file.EndObject(id);
    return ok;
}

}  // namespace Tessarin::Type
