// Arbitrary bytes as a settings file: reading must fail cleanly, every selection read must keep its ranges
// ascending and apart through later edits, and whatever was read must be written and read back unchanged.
#include "Tools/MemoryFile.h"
#include "Type/Tessarin_Internal_ClassIDString.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Tessarin::Tools;
using namespace Tessarin::Type;

namespace {

// A range holding kAll is accepted only alone and with both ends equal. Other ranges must ascend
// without sharing a value: 1-3 followed by 3-5 aborts because 3 <= 3, while 1-3 followed by 4-5
// passes, so direct neighbours need not be merged.
void CheckRanges(const SelectionBase& selection)
{
    const auto& ranges = selection.GetRanges();
    for (size_t i = 0; i < ranges.size(); ++i) {
        const SelectionBase::Range& range = ranges[i];
        if (range.minimum == SelectionBase::kAll || range.maximum == SelectionBase::kAll) {
            if (ranges.size() != 1 || range.minimum != range.maximum)
                std::abort();
            continue;
        }
        if (range.minimum > range.maximum || (i > 0 && range.minimum <= ranges[i - 1].maximum))
            std::abort();
    }
}

// The sum is formed in 64 bits and then clamped, since INT32_MIN - 3 would overflow a 32-bit int;
// here it gives INT32_MIN.
int32_t Offset(int32_t index, int64_t offset)
{
    int64_t moved = int64_t{index} + offset;
    return static_cast<int32_t>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
}

// Works on a copy, so the edits never reach the store that is later written and compared.
void Edit(Selection selection)
{
    // Both ends are read once, so the later steps keep using them even after they have been
    // unselected.
    int32_t first = selection.GetFirstSelection();
    int32_t last = selection.GetLastSelection();
    // With first and last both 10 this asks for 7 to 5, so reversed bounds are tried too.
    selection.SelectRange(Offset(first, -3), last / 2);
    CheckRanges(selection);
    // The list is unsorted and holds a duplicate when first equals last.
    selection.UnSelect(std::vector<int32_t>{first, last, Offset(first, 1)});
    CheckRanges(selection);
    selection.Select(std::vector<int32_t>{last, first, selection.GetRangeMaximum()});
    CheckRanges(selection);
    selection.UnSelectRange(selection.GetRangeMinimum(), Offset(first, 2));
    CheckRanges(selection);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file;
    if (!file.OpenForReadWrite("fuzz") || (size > 0 && !file.WriteRaw(data, size)) || !file.Rewind())
        return 0;
    SettingsStore store;
    // A failed read does not end the run: whatever the store holds by then is still checked,
    // edited and written.
    if (ReadStringStore(file, store.texts))
        ReadDefaultSelections(file, store.defaultSelections);
    for (const auto& [set, saved] : store.defaultSelections) {
        CheckRanges(saved.selection);
        Edit(saved.selection);
    }

    MemoryFile copy;
    if (!copy.OpenForReadWrite("copy") || !WriteStringStore(copy, store.texts) ||
        !WriteDefaultSelections(copy, store.defaultSelections) || !copy.Rewind())
        return 0;
    SettingsStore back;
    // What was just written has to be readable, so a failure here aborts, unlike a failed write
    // above.
    if (!ReadStringStore(copy, back.texts) || !ReadDefaultSelections(copy, back.defaultSelections))
        std::abort();
    // With equal sizes, finding each key of one map in the other proves that the key sets match.
    if (back.texts != store.texts || back.defaultSelections.size() != store.defaultSelections.size())
        std::abort();
    for (const auto& [set, saved] : store.defaultSelections) {
        const DefaultSelection& other = back.defaultSelections.at(set);
        if (other.selection != saved.selection || other.first != saved.first || other.extent != saved.extent)
            std::abort();
    }
    return 0;
}
