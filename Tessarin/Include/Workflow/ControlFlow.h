#pragma once

#include "Type/BaseID.h"
#include "Workflow/IDataAccess.h"
#include "Workflow/IDataSelectionAccess.h"
#include "Workflow/IWorkflow.h"

#include <utility>
#include <vector>

namespace Tessarin::Workflow {

class DataContext;

// What one control shows, changes and submits: its workflow, the data context whose announcements it follows,
// the data item it shows with the source that reads and writes it, the source that lists its items, the set
// whose changes make it read again (refresh set), the set that holds its state (state set) and its command.
// A binding is a value: controls copy it in. The pointers are not owned.
template <typename T>
class ControlFlow {
public:
    using Item = std::pair<int, T>;

    ControlFlow() = default;
    ControlFlow(IWorkflow* workflow, DataContext* dataContext)
    {
        Clear();
        SetWorkflow(workflow, dataContext);
    }
    ControlFlow(const ControlFlow&) = default;
    ControlFlow& operator=(const ControlFlow&) = default;
    virtual ~ControlFlow() { Clear(); }

    virtual void SetWorkflow(IWorkflow* workflow, DataContext* dataContext)
    {
        m_workflow = workflow;
        m_dataContext = dataContext;
    }
    virtual void SetCommand(const Type::CommandID& command, IDataAccess<T>* dataSource, const Type::BaseID& datum,
                            const Type::SelectionSet& refreshSet)
    {
        m_command = command;
        m_dataSource = dataSource;
        m_datum = datum;
        m_refreshSet = refreshSet;
    }
    virtual void SetCommand(const Type::CommandID& command, const Type::SelectionSet& refreshSet)
    {
        m_command = command;
        m_refreshSet = refreshSet;
    }
    virtual void SetStateDatum(const Type::SelectionSet& stateSet) { m_stateSet = stateSet; }
    // The second forms take their sets as plain identifiers.
    virtual void SetStateDatum(const Type::BaseID& stateSet) { SetStateDatum(AsSet(stateSet)); }
    virtual void SetSelection(IDataSelectionAccess<T>* selectionSource, const Type::SelectionSet& stateSet,
                              const Type::SelectionSet& refreshSet, const Type::BaseID& datum)
    {
        m_selectionSource = selectionSource;
        m_stateSet = stateSet;
        m_refreshSet = refreshSet;
        m_datum = datum;
    }
    virtual void SetSelection(IDataSelectionAccess<T>* selectionSource, const Type::BaseID& stateSet,
                              const Type::BaseID& refreshSet, const Type::BaseID& datum)
    {
        SetSelection(selectionSource, AsSet(stateSet), AsSet(refreshSet), datum);
    }
    virtual void SetData(IDataAccess<T>* dataSource, const Type::BaseID& datum, const Type::SelectionSet& refreshSet)
    {
        m_dataSource = dataSource;
        m_datum = datum;
        m_refreshSet = refreshSet;
    }
    virtual void SetData(IDataAccess<T>* dataSource, const Type::BaseID& datum, const Type::BaseID& refreshSet)
    {
        SetData(dataSource, datum, AsSet(refreshSet));
    }
    virtual void SetSelectionSource(IDataSelectionAccess<T>* selectionSource, const Type::BaseID& datum)
    {
        m_selectionSource = selectionSource;
        m_datum = datum;
    }
    virtual void SetSelectionSource(IDataSelectionAccess<T>* selectionSource, const Type::SelectionSet& refreshSet)
    {
        m_selectionSource = selectionSource;
        m_refreshSet = refreshSet;
    }
    virtual void Clear()
    {
        m_workflow = nullptr;
        m_dataContext = nullptr;
        m_dataSource = nullptr;
        m_selectionSource = nullptr;
        m_datum = Type::BaseID();
        m_refreshSet = Type::SelectionSet();
        m_stateSet = Type::SelectionSet();
        m_command = Type::CommandID();
    }

    // The data item's value under the workflow's current selections; false, with out untouched, without a data
    // source or a workflow, or when the source does not serve the item.
    bool GetValue(T& out) const
    {
        if (m_dataSource == nullptr || m_workflow == nullptr)
            return false;
        return m_dataSource->Get(*m_workflow, m_datum, out);
    }
    bool SetValue(const T& value) const
    {
        if (m_dataSource == nullptr || m_workflow == nullptr)
            return false;
        return m_dataSource->Set(*m_workflow, m_datum, value);
    }
    // The items of the state set, in display order.
    bool GetSelectionItems(std::vector<Item>& items) const
    {
        if (m_selectionSource == nullptr || m_workflow == nullptr)
            return false;
        return m_selectionSource->GetSelectionItems(*m_workflow, m_stateSet, items);
    }

    IWorkflow* GetWorkflow() const { return m_workflow; }
    DataContext* GetDataContext() const { return m_dataContext; }
    const Type::BaseID& GetDatum() const { return m_datum; }
    IDataAccess<T>* GetDataSource() const { return m_dataSource; }
    IDataSelectionAccess<T>* GetSelectionSource() const { return m_selectionSource; }
    const Type::SelectionSet& GetRefreshSet() const { return m_refreshSet; }
    const Type::SelectionSet& GetStateSet() const { return m_stateSet; }
    const Type::CommandID& GetCommand() const { return m_command; }

private:
    static Type::SelectionSet AsSet(const Type::BaseID& id)
    {
        return Type::SelectionSet(id.GetName(), id.GetSourceFile(), id.GetLine(), id.GetCaller());
    }

    IWorkflow* m_workflow = nullptr;
    DataContext* m_dataContext = nullptr;
    Type::BaseID m_datum;
    IDataAccess<T>* m_dataSource = nullptr;
    IDataSelectionAccess<T>* m_selectionSource = nullptr;
    Type::SelectionSet m_refreshSet;
    Type::SelectionSet m_stateSet;
    Type::CommandID m_command;
};

}  // namespace Tessarin::Workflow
