#pragma once

#include "Tools/ProgressManager.h"
#include "Tools/ProtectWithMutex.h"
#include "Tools/ReaderWriter.h"
#include "Type/BaseID.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataAccess.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

TESSARIN_DATUM(ProgressLink, StatusText)

namespace Tessarin::Workflow {

class SelectionContext;

// Shows progress in a workflow: a top-level progress manager that publishes its position as the selected item
// (0 to 1000) of a selection set of the workflow, and its status lines, with the time left, as the data item
// Datum_ProgressLink::StatusText of its own data context. Workers that run beside it report through thread
// managers of their own; the published position is the mean of the link's and of every unfinished thread
// manager's, the text that of whichever reported last.
class ProgressLink : public Tools::ProgressManager, public DataContext, public IDataAccess<std::string> {
public:
    // The manager one worker thread reports through. Its position counts in the link's mean from its creation
    // (as complete) until Finish takes it out.
    class ThreadManager : public Tools::ProgressManager {
    public:
        ThreadManager(ProgressLink* link, int32_t id, int32_t depth, bool removeWhenFinished);

        void OnStatusText(const std::vector<std::string>& lines) override;
        bool SetPosition(int32_t position) override;
        // With remove-when-finished the manager is deleted here: nothing may use it afterwards.
        void Finish() override;
        Tools::ProgressManager* GetThreadManager(int32_t depth, bool removeWhenFinished) override;
        Tools::ProgressManager* GetThreadManager(int32_t depth) override;
        void DoneWithThread() override;
        void Cancel() override;

        int32_t GetID() const { return m_id; }
        // Read by the link's mean on other threads.
        int32_t GetPosition() const { return m_position.load(); }

    private:
        std::atomic<int32_t> m_position;
        ProgressLink* m_link;
        int32_t m_id;
        bool m_removeWhenFinished;
    };

    // timeLeftMode: 0 no time shown, 2 the time after the text, any other value the time before it.
    ProgressLink(int32_t depth, bool clearWhenFinished, std::string separator, int32_t timeLeftMode);
    ~ProgressLink() override;

    // Binds the link to the workflow (any workflow is a selection context) and its progress set, which gets the
    // range 0 to 1000; the status text starts empty. A null workflow unbinds.
    void SetWorkflow(SelectionContext* workflow, const Type::SelectionSet& progressSet);
    // The set the position is published in.
    const Type::SelectionSet& GetProgressSet() const { return m_progressSet; }

    void OnStatusText(const std::vector<std::string>& lines) override;
    bool SetPosition(int32_t position) override;
    bool IsInProgress() override;
    Tools::ProgressManager* GetThreadManager(int32_t depth, bool removeWhenFinished) override;
    Tools::ProgressManager* GetThreadManager(int32_t depth) override;
    void DoneWithThread() override {}
    void Cancel() override;

    virtual void PublishStatusText(const std::string& text);
    virtual void PublishProgress();

    // The text shown for the lines one manager (the link or one of its thread managers) delivered, with that
    // manager's own estimate of the time left.
    std::string ComposeStatusText(const std::vector<std::string>& lines, Tools::ProgressManager* manager) const;
    // The same from an estimate in milliseconds (hasEstimate false: none): the joined lines, with the time text
    // before or after them as the mode says once more than a second is left.
    std::string ComposeStatusText(const std::vector<std::string>& lines, bool hasEstimate,
                                  uint32_t milliseconds) const;

    // Deletes the thread manager with this id, if it is still there.
    void DoneWithThread(int32_t id);
    void DeleteThreadManagers();
    // The ids of the thread managers in the map, in order.
    std::vector<int32_t> GetThreadManagerIDs();

    // Only Datum_ProgressLink::StatusText is served; the state is not looked at.
    bool Get(SelectionContextState& state, const Type::BaseID& id, std::string& text) override;
    // Stores the text and, once the lock is released and only when it changed, announces the data item, so that a
    // listener reading it back with Get does not block.
    bool Set(SelectionContextState& state, const Type::BaseID& id, const std::string& text) override;

private:
    std::atomic<int32_t> m_nextID{1};
    Tools::ProtectWithMutex<std::map<int32_t, ThreadManager*>> m_threadManagers;
    // Written by the link's reporting thread, read by every thread that publishes.
    std::atomic<int32_t> m_ownPosition;
    // The clock reading of the last position shown, and whether any was.
    std::atomic<int32_t> m_publishedAt{0};
    std::atomic<bool> m_published{false};
    SelectionContext* m_workflow = nullptr;
    Type::SelectionSet m_progressSet;
    std::string m_separator;
    int32_t m_timeLeftMode;
    Tools::ReaderWriter m_statusLock{4};
    std::string m_statusText;
};

}  // namespace Tessarin::Workflow
