#pragma once

#include "Type/BaseID.h"
#include "Type/Result.h"
#include "Type/Selection.h"

#include <map>
#include <set>

namespace Tessarin::Workflow {

// The selection sets of a screen, read without any lock: for each set its selection, hover and focus parts and
// its relations to other sets. A selection context overrides the queries to run under its lock.
class SelectionContextState {
public:
    // One selection set: the selection with its hover and focus parts, the sets it depends on (parents) and the
    // sets that depend on it (dependants).
    class SelectionData : public Type::Selection {
    public:
        SelectionData() = default;
        SelectionData(const SelectionData& other) = default;
        SelectionData& operator=(const SelectionData& other) = default;
        ~SelectionData() override = default;

        std::set<Type::SelectionSet> parents;
        std::set<Type::SelectionSet> dependants;
    };

    using SelectionMap = std::map<Type::SelectionSet, SelectionData>;

    SelectionContextState() = default;
    SelectionContextState(const SelectionContextState& other) = default;
    SelectionContextState& operator=(const SelectionContextState& other) = default;
    virtual ~SelectionContextState() = default;

    virtual Type::Result GetSelectionSetRange(const Type::SelectionSet& set, int& minimum, int& maximum);
    virtual Type::Result IsSelected(const Type::SelectionSet& set, int item);
    virtual Type::Result IsInFocus(const Type::SelectionSet& set, int item);
    virtual Type::Result IsHovering(const Type::SelectionSet& set, int item);
    virtual Type::Result GetSelection(const Type::SelectionSet& set, int* item);
    virtual Type::Result GetSelection(const Type::SelectionSet& set, Type::Selection& selection);
    virtual int GetSelection(const Type::SelectionSet& set);
    virtual Type::Result GetFocusSelection(const Type::SelectionSet& set, int* item);
    virtual Type::Result GetFocusSelection(const Type::SelectionSet& set, Type::SelectionBase& selection);
    virtual int GetFocusSelection(const Type::SelectionSet& set);
    virtual Type::Result GetHoverSelection(const Type::SelectionSet& set, int* item);
    virtual Type::Result GetHoverSelection(const Type::SelectionSet& set, Type::SelectionBase& selection);
    virtual int GetHoverSelection(const Type::SelectionSet& set);
    virtual int GetNumberOfSelectedItems(const Type::SelectionSet& set);
    virtual bool IsParentSelectionStateValid(const Type::SelectionSet& set);
    virtual bool IsSingleSelection(const Type::SelectionSet& set);
    virtual int GetDefaultSelection(const Type::SelectionSet& set);
    virtual bool IsAnyParentSelectionStateValid(const std::set<Type::SelectionSet>& sets);

    // Whether the map holds the set (the selection context asks its connection points instead).
    bool HasRecord(const Type::SelectionSet& set) const;
    void GetSetNames(std::set<Type::SelectionSet>& sets) const;
    // The parents of a set; false (and none) when the set is missing.
    bool GetParents(const Type::SelectionSet& set, std::set<Type::SelectionSet>& parents) const;

    static bool IsInvalid(const Type::SelectionSet& set) { return set.GetName().empty(); }

protected:
    SelectionData* Find(const Type::SelectionSet& set);
    const SelectionData* Find(const Type::SelectionSet& set) const;
    SelectionMap& GetMap() { return m_sets; }
    const SelectionMap& GetMap() const { return m_sets; }

private:
    enum class Part { Main, Hover, Focus };
    static const Type::SelectionBase& PartOf(const SelectionData& data, Part part);

    Type::Result TestPart(const Type::SelectionSet& set, int item, const char* function, Part part);
    Type::Result ReadItem(const Type::SelectionSet& set, int* item, const char* function, Part part);
    Type::Result CopyPart(const Type::SelectionSet& set, Type::SelectionBase& selection, const char* function,
                          Part part);

    SelectionMap m_sets;
};

}  // namespace Tessarin::Workflow
