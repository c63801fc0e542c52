#pragma once

// Managers and primitive kinds that record what the landmark manager does to them, a selection context with the
// manager's three sets, and a listener that counts the manager's announcements.

#include "CorluneTestSupport.h"
#include "MessagePump.h"

#include "Corlune/Landmark/LandmarkManager3D.h"
#include "Tools/MutexLock.h"
#include "Workflow/DataContextListener.h"
#include "Workflow/SelectionContext.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CorluneTest {

// What every copy of one counting primitive was asked to do, shared by its clones.
struct UpdateLog {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::atomic<int> updates3D{0};
    std::atomic<int> updates2D{0};

    void Add(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

// A primitive over a list of marks whose updates are logged under its identifier.
class CountingPrimitive : public TestPrimitive {
public:
    explicit CountingPrimitive(std::vector<int> marks = {}, std::shared_ptr<UpdateLog> log = nullptr)
        : TestPrimitive(std::move(marks)), m_log(log ? std::move(log) : std::make_shared<UpdateLog>())
    {
    }
    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<CountingPrimitive>(*this); }
    void Update2D(LandmarkManager&, Tessarin::Workflow::SelectionContextState*) override
    {
        ++m_log->updates2D;
        m_log->Add("2D " + std::to_string(GetIdentifier()));
    }
    void Update3D(LandmarkManager&, Tessarin::Workflow::SelectionContextState*) override
    {
        ++m_log->updates3D;
        m_log->Add("3D " + std::to_string(GetIdentifier()));
        if (onUpdate3D)
            onUpdate3D();
    }
    UpdateLog& Log() const { return *m_log; }

    std::function<void()> onUpdate3D;

private:
    std::shared_ptr<UpdateLog> m_log;
};

// A kind that never calls another primitive the same, though others may call it the same as them.
class StubbornPrimitive : public TestPrimitive {
public:
    using TestPrimitive::TestPrimitive;
    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<StubbornPrimitive>(*this); }
    Tessarin::Type::ClassID GetClassID() const override { return Tessarin::Type::ClassID("ClassID_Stubborn", "", 0); }
    bool IsSame(const LandmarkPrimitive&) const override { return false; }
};

// A second kind over a list of marks.
class OtherKind : public TestPrimitive {
public:
    using TestPrimitive::TestPrimitive;
    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<OtherKind>(*this); }
    Tessarin::Type::ClassID GetClassID() const override { return Tessarin::Type::ClassID("ClassID_Other", "", 0); }
};

// The manager's hooks recorded; the test kinds known to its factory.
template <typename Base>
class RecordingManager : public Base {
public:
    RecordingManager() = default;
    // Copies the manager and shares the log; the hooks and records start empty.
    RecordingManager(const RecordingManager& other) : Base(other), log(other.log) {}
    RecordingManager& operator=(const RecordingManager& other)
    {
        Base::operator=(other);
        log = other.log;
        return *this;
    }
    // A batch calls into this class: it ends before the class goes.
    ~RecordingManager() override { this->Stop(); }

    std::unique_ptr<LandmarkPrimitive> CreatePrimitive(const Tessarin::Type::ClassID& classId) override
    {
        if (classId.GetName() == "ClassID_TestPrimitive")
            return std::make_unique<CountingPrimitive>(std::vector<int>{}, log);
        if (classId.GetName() == "ClassID_Other")
            return std::make_unique<OtherKind>();
        return Base::CreatePrimitive(classId);
    }
    void OnChanged(int32_t landmark, int32_t primitive) override
    {
        changes.push_back(std::to_string(landmark) + " " + std::to_string(primitive));
        if (onChanged)
            onChanged();
    }
    void OnBeginEdit(const std::string& name, Tessarin::Workflow::SelectionContext*) override
    {
        edits.push_back("begin " + name);
    }
    void OnEndEdit(Tessarin::Workflow::SelectionContext*) override { edits.push_back("end"); }
    void OnTimer() override
    {
        ++ticks;
        if (onTick)
            onTick();
        Base::OnTimer();
    }
    bool Read(Tessarin::Tools::IFile& file) override
    {
        const bool ok = Base::Read(file);
        if (onRead)
            onRead();
        return ok;
    }

    std::shared_ptr<UpdateLog> log = std::make_shared<UpdateLog>();
    std::vector<std::string> changes;
    std::vector<std::string> edits;
    std::function<void()> onChanged;
    std::function<void()> onRead;
    std::function<void()> onTick;
    std::atomic<int> ticks{0};
};

// The abstract manager completed as little as it needs: 3-D landmarks, batches that only take the pending sets.
class PlainManager : public LandmarkManager {
public:
    std::unique_ptr<Landmark> CreateLandmark(const Tessarin::Type::ClassID&) override
    {
        return std::make_unique<Landmark3D>();
    }
    void ProcessPending(Tessarin::Workflow::SelectionContextState*) override
    {
        std::set<int32_t> landmarks, primitives;
        TakePending(landmarks, primitives, "PlainManager::ProcessPending");
    }
    ~PlainManager() override { Stop(); }
};

using TestManager = RecordingManager<LandmarkManager3D>;

// Counts the announcements of the manager's primitive item; they come on the timer thread too.
class Announcements : public Tessarin::Workflow::DataContextListener {
public:
    explicit Announcements(LandmarkManager& manager)
    {
        SetContext(&manager);
        ListenTo(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
    }
    void OnDataChange(const Tessarin::Type::BaseID&) override { ++count; }
    std::atomic<int> count{0};
};

// The three sets of the landmarks, created by the manager.
struct LandmarkSelection {
    explicit LandmarkSelection(LandmarkManager& manager) { manager.CreateSelectionSets(context, std::set<Tessarin::Type::SelectionSet>{}); }
    Tessarin::Workflow::SelectionContext context;
};

inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(3000))
{
    return LumivaneTest::PumpMessagesUntil(condition, limit);
}

// Lets the manager's timer deliver whatever it was armed for.
inline void Settle(LandmarkManager& manager)
{
    WaitFor([&] { return !manager.IsRunning(); });
    LumivaneTest::PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(40));
}

inline int32_t AddPoint(LandmarkManager& manager, float x, float y, float z, bool temporary = false)
{
    Landmark3D landmark(temporary, false);
    landmark.AssignRay(Tessarin::Tools::Ray3D<float>({x, y, z}, {0, 0, 1}));
    return manager.AddLandmark(landmark);
}

}  // namespace CorluneTest
