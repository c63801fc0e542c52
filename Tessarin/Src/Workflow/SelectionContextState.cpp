#include "Workflow/SelectionContextState.h"

#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"

#include <string>

namespace Tessarin::Workflow {

using Type::FatalError;
using Type::Result;
using Type::SelectionBase;
using Type::SelectionSet;
using Type::True;

namespace {

const char* const kStateClass = "Workflow::SelectionContextState";
const char* const kStateNotCreated = "Selection set [%s] has not been created.\r\n";
const char* const kNotFound = "Could not find selection set, perhaps it has not yet been created";

Result Missing(const char* function, const char* format, const SelectionSet& set)
{
    return FatalError().Set(kStateClass, function, Tools::FormatToString(format, set.GetName().c_str()), -4);
}

// The sets whose parent chain the calling thread is testing right now: meeting one of them again means the
// parents form a cycle, which ends the test instead of recursing for ever.
thread_local std::set<std::string> t_parentTests;

class ParentTestGuard {
public:
    explicit ParentTestGuard(const SelectionSet& set) : m_name(set.GetName())
    {
        m_entered = t_parentTests.insert(m_name).second;
    }
    ~ParentTestGuard()
    {
        if (m_entered)
            t_parentTests.erase(m_name);
    }
    ParentTestGuard(const ParentTestGuard&) = delete;
    ParentTestGuard& operator=(const ParentTestGuard&) = delete;
    bool Entered() const { return m_entered; }

private:
    std::string m_name;
    bool m_entered = false;
};

}  // namespace

const SelectionBase& SelectionContextState::PartOf(const SelectionData& data, Part part)
{
    if (part == Part::Hover)
        return data.GetHoverSelection();
    if (part == Part::Focus)
        return data.GetFocusSelection();
    return data;
}

SelectionContextState::SelectionData* SelectionContextState::Find(const SelectionSet& set)
{
    auto found = m_sets.find(set);
    return found == m_sets.end() ? nullptr : &found->second;
}

const SelectionContextState::SelectionData* SelectionContextState::Find(const SelectionSet& set) const
{
    auto found = m_sets.find(set);
    return found == m_sets.end() ? nullptr : &found->second;
}

bool SelectionContextState::HasRecord(const SelectionSet& set) const
{
    return Find(set) != nullptr;
}

void SelectionContextState::GetSetNames(std::set<SelectionSet>& sets) const
{
    sets.clear();
    for (const auto& [set, data] : m_sets)
        sets.insert(set);
}

bool SelectionContextState::GetParents(const SelectionSet& set, std::set<SelectionSet>& parents) const
{
    parents.clear();
    const SelectionData* data = Find(set);
    if (data != nullptr)
        parents = data->parents;
    return data != nullptr;
}

Result SelectionContextState::GetSelectionSetRange(const SelectionSet& set, int& minimum, int& maximum)
{
    const SelectionData* data = Find(set);
    if (data == nullptr)
        return Missing("GetSelectionSetRange", "Selection set [%s] is not yet created\r\n", set);
    data->GetRange(minimum, maximum);
    return True();
}

Result SelectionContextState::TestPart(const SelectionSet& set, int item, const char* function, Part part)
{
    const SelectionData* data = Find(set);
    if (data == nullptr)
        return Missing(function, kStateNotCreated, set);
    if (PartOf(*data, part).IsSelected(item))
        return True();
    return Type::False();
}

Result SelectionContextState::ReadItem(const SelectionSet& set, int* item, const char* function, Part part)
{
    const SelectionData* data = Find(set);
    if (data == nullptr)
        return Missing(function, kStateNotCreated, set);
    if (item != nullptr)
        *item = PartOf(*data, part).GetSelection();
    return True();
}

Result SelectionContextState::CopyPart(const SelectionSet& set, SelectionBase& selection, const char* function,
                                       Part part)
{
    const SelectionData* data = Find(set);
    if (data == nullptr)
        return Missing(function, kNotFound, set);
    selection = PartOf(*data, part);
    return True();
}

Result SelectionContextState::IsSelected(const SelectionSet& set, int item)
{
    return TestPart(set, item, "IsSelected", Part::Main);
}

Result SelectionContextState::IsInFocus(const SelectionSet& set, int item)
{
    return TestPart(set, item, "IsInFocus", Part::Focus);
}

Result SelectionContextState::IsHovering(const SelectionSet& set, int item)
{
    return TestPart(set, item, "IsHovering", Part::Hover);
}

Result SelectionContextState::GetSelection(const SelectionSet& set, int* item)
{
    return ReadItem(set, item, "GetSelection", Part::Main);
}

Result SelectionContextState::GetSelection(const SelectionSet& set, Type::Selection& selection)
{
    const SelectionData* data = Find(set);
    if (data == nullptr)
        return Missing("GetSelection", kNotFound, set);
    selection = *data;
    return True();
}

int SelectionContextState::GetSelection(const SelectionSet& set)
{
    int item = -1;
    GetSelection(set, &item).IsTrue();
    return item;
}

Result SelectionContextState::GetFocusSelection(const SelectionSet& set, int* item)
{
    return ReadItem(set, item, "GetFocusSelection", Part::Focus);
}

Result SelectionContextState::GetFocusSelection(const SelectionSet& set, SelectionBase& selection)
{
    return CopyPart(set, selection, "GetFocusSelection", Part::Focus);
}

int SelectionContextState::GetFocusSelection(const SelectionSet& set)
{
    int item = -1;
    GetFocusSelection(set, &item).IsTrue();
    return item;
}

Result SelectionContextState::GetHoverSelection(const SelectionSet& set, int* item)
{
    return ReadItem(set, item, "GetHoverSelection", Part::Hover);
}

Result SelectionContextState::GetHoverSelection(const SelectionSet& set, SelectionBase& selection)
{
    return CopyPart(set, selection, "GetHoverSelection", Part::Hover);
}

int SelectionContextState::GetHoverSelection(const SelectionSet& set)
{
    int item = -1;
    GetHoverSelection(set, &item).IsTrue();
    return item;
}

int SelectionContextState::GetNumberOfSelectedItems(const SelectionSet& set)
{
    const SelectionData* data = Find(set);
    if (data == nullptr) {
        Tools::Trace("when using GetNumberOfSelectedItems(), selection set [%s] has not been created.\r\n",
                     set.GetName().c_str());
        return 0;
    }
    return static_cast<int>(data->GetNumberOfSelectedItems());
}

bool SelectionContextState::IsParentSelectionStateValid(const SelectionSet& set)
{
    if (IsInvalid(set))
        return true;
    const SelectionData* data = Find(set);
    if (data == nullptr) {
        Tools::Trace("when using IsParentSelectionStateValid(), selection set [%s] is not yet created\r\n",
                     set.GetName().c_str());
        return false;
    }
    std::set<SelectionSet> parents = data->parents;
    if (parents.empty())
        return true;
    ParentTestGuard guard(set);
    if (!guard.Entered())
        return false;
    return IsAnyParentSelectionStateValid(parents);
}

bool SelectionContextState::IsSingleSelection(const SelectionSet& set)
{
    const SelectionData* data = Find(set);
    return data == nullptr || data->IsSingleSelection();
}

int SelectionContextState::GetDefaultSelection(const SelectionSet& set)
{
    const SelectionData* data = Find(set);
    return data == nullptr ? -1 : data->GetDefaultSelection();
}

bool SelectionContextState::IsAnyParentSelectionStateValid(const std::set<SelectionSet>& sets)
{
    if (sets.empty())
        return true;
    for (const SelectionSet& set : sets) {
        if (GetNumberOfSelectedItems(set) > 0 && IsParentSelectionStateValid(set))
            return true;
    }
    return false;
}

}  // namespace Tessarin::Workflow
