#pragma once

#include "Tools/Mutex.h"
#include "Workflow/DataContext.h"
#include "Workflow/OperationInformation.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarin::Tools {
class IFile;
}

namespace Tessarin::Zephrin {

// The undo and redo history of a data context. Work that changes state runs inside steps (BeginAction ...
// EndAction); the outermost step of a nest records one action, into which the contexts that change add their
// operation records. Undo and Do hand the records of whole actions back to the contexts. The history's lock is
// held by the thread inside a step from its outermost BeginAction to the matching EndAction, so steps of
// different threads run one after the other. Lock order: the history's lock first, then a data context's lock
// (Undo and Do take them so, as a step that changes data does).
class Script : public Workflow::DataContext {
public:
    class Action {
    public:
        struct Entry {
            Workflow::OperationInformation operation;
            int32_t sequence = 0;
        };

        Action() = default;
        explicit Action(const std::string& name) : m_name(name) {}
        Action(const Action& other) = default;
        Action& operator=(const Action& other) = default;
        virtual ~Action() = default;

        virtual bool Read(Tools::IFile& file);
        virtual bool Write(Tools::IFile& file);
        virtual Type::Result Do(Workflow::SelectionContext* selection, Workflow::DataContext* data);
        virtual Type::Result Undo(Workflow::SelectionContext* selection, Workflow::DataContext* data);
    // Drops the last actions of the non-empty group from the undo list without replaying them: work that came to
    // nothing, which its own code has taken back, leaves no step behind. Takes the lists' guard alone, so a
    // caller may hold a data context's lock. False when the last action is of another group.
    bool Forget(const std::string& group);

        void AddOperation(const Workflow::OperationInformation& operation, const std::string& description,
                          int32_t sequence);
        void RemoveOperations(int32_t sequence);
        // Empties the name and the records; the group stays.
        void Clear();
        const std::string& GetName() const { return m_name; }
        const std::string& GetGroup() const { return m_group; }
        void SetGroup(const std::string& group) { m_group = group; }
        int GetNumberOfOperations() const { return static_cast<int>(m_entries.size()); }
        bool GetOperationList(std::vector<std::string>& lines) const;
        // "name (group)", or the name alone without a group.
        std::string GetLabel() const;

    private:
        Type::Result Replay(Workflow::SelectionContext* selection, Workflow::DataContext* data, int type,
                            bool backwards);

        std::string m_group;
        std::string m_name;
        std::vector<Entry> m_entries;
    };

    struct Step {
        int32_t sequence = 0;
        std::string name;
        bool aborted = false;
    };

    Script();
    Script(const Script& other);
    Script& operator=(const Script& other);
    ~Script() override;

    virtual bool CanDo();
    virtual bool CanUndo();
    virtual Type::Result Do(Workflow::SelectionContext* selection, Workflow::DataContext* data);
    virtual Type::Result Undo(Workflow::SelectionContext* selection, Workflow::DataContext* data);
    // Drops the last actions of the non-empty group from the undo list without replaying them: work that came to
    // nothing, which its own code has taken back, leaves no step behind. Takes the lists' guard alone, so a
    // caller may hold a data context's lock. False when the last action is of another group.
    bool Forget(const std::string& group);
    virtual bool Read(Tools::IFile* file);
    virtual bool Write(Tools::IFile* file);

    bool BeginAction(const std::string& name);
    bool AddOperation(const Workflow::OperationInformation& operation);
    void EndAction();
    void DiscardAction();
    void AbortStep();
    void PushActive();
    void PopActive();
    bool IsSuspended() const;
    void FreeMemory();
    void SetGroup(const std::string& group);
    std::string GetGroup() const;
    bool IsDiscarded() const;

    bool GetActionList(std::vector<std::string>& lines);
    bool GetOperationList(int index, std::vector<std::string>& lines);

private:
    enum class Direction { Undo, Redo };

    Type::Result Replay(Direction direction, Workflow::SelectionContext* selection, Workflow::DataContext* data);
    void CopyHistoryFrom(const Script& other);
    bool TakeLast(std::vector<Action>& list, const std::string* group, Action& taken);

    mutable Tools::Mutex m_lock;
    // Guards the two lists alone, so that readers need not wait for a thread that is inside a step.
    mutable Tools::Mutex m_listsMutex;
    std::vector<Action> m_undo;
    Action m_open;
    std::vector<Action> m_redo;
    int32_t m_nesting = 0;
    bool m_discard = false;
    std::vector<Step> m_steps;
    int32_t m_nextSequence = 1;
    std::atomic<int32_t> m_suspension{0};
};

}  // namespace Tessarin::Zephrin
