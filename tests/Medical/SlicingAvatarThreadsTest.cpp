#include "BoxVolume.h"
#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "Medical/Viewing/SectionedSlicingAvatarBehavior.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

using namespace Tessarin;
using Medical::ISlicingAvatarBehavior;
using Tools::Box3D;
using Tools::Point3D;

namespace {

namespace Planes = ::SelectionSet_ISlicingAvatarBehavior;

using namespace std::chrono_literals;

// Longer than any avatar call takes on a busy machine: a reader still waiting then is taken for a deadlock.
constexpr auto kReaderLimit = 10s;

// A volume that a thread can hold for writing, as a load holds a scan: the reads of every other thread wait until
// it is given back. A reader that waits past the limit gives up and reads anyway, so that a deadlock ends as a
// failure instead of hanging the run.
class HeldVolume : public MedicalTest::BoxVolume {
public:
    void HoldForWriting()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_writer = std::this_thread::get_id();
        m_held = true;
    }
    void GiveBack()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    bool WaitUntilAReaderWaits()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kReaderLimit, [&] { return m_readersWaiting > 0; });
    }
    bool AReaderGaveUp()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_gaveUp;
    }

    int32_t GetNumberOfSlicingSections(Workflow::SelectionContextState& state) override
    {
        Read();
        return BoxVolume::GetNumberOfSlicingSections(state);
    }
    bool GetSectionBoundingBox(Workflow::SelectionContextState& state, int32_t index, Box3D<float>& box) override
    {
        Read();
        return BoxVolume::GetSectionBoundingBox(state, index, box);
    }
    int32_t MapIndexToHandle(Workflow::SelectionContextState& state, int32_t index) override
    {
        Read();
        return BoxVolume::MapIndexToHandle(state, index);
    }
    int32_t MapHandleToIndex(Workflow::SelectionContextState& state, int32_t handle) override
    {
        Read();
        return BoxVolume::MapHandleToIndex(state, handle);
    }

private:
    void Read()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // After one reader gave up the others read at once: the run has its failure and ends.
        if (!m_held || m_gaveUp || m_writer == std::this_thread::get_id())
            return;
        ++m_readersWaiting;
        m_changed.notify_all();
        if (!m_changed.wait_for(lock, kReaderLimit, [&] { return !m_held; }))
            m_gaveUp = true;
        --m_readersWaiting;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread::id m_writer;
    bool m_held = false;
    int m_readersWaiting = 0;
    bool m_gaveUp = false;
};

// An avatar of either kind on a HeldVolume whose stored origin both threads may move.
template <typename Kind>
class HeldAvatar : public Kind {
public:
    GL::ISlicing3D* GetActiveVolume() override { return &volume; }
    bool OnGetInternal(Tools::Frame3D<float>& f, Point3D<float>& s) override
    {
        const std::lock_guard<std::mutex> lock(m_frameMutex);
        f = m_frame;
        s = Point3D<float>(1, 1, 1);
        return true;
    }
    int32_t OnSetInternal(const Point3D<float>* origin, const Point3D<float>* x, const Point3D<float>* y,
                          const Point3D<float>* z, const Point3D<float>* s) override
    {
        if (origin != nullptr) {
            const std::lock_guard<std::mutex> lock(m_frameMutex);
            m_frame.origin = *origin;
        }
        return Kind::OnSetInternal(origin, x, y, z, s);
    }

    HeldVolume volume;

private:
    std::mutex m_frameMutex;
    Tools::Frame3D<float> m_frame;
};

// Two sections one above the other, 100 slices each along Z; the origin starts in the first.
template <typename Kind>
void Prepare(HeldAvatar<Kind>& avatar, Workflow::SelectionContext& context)
{
    avatar.volume.boxes = {Box3D<float>(0, 0, 0, 99, 99, 99), Box3D<float>(0, 0, 100, 99, 99, 99)};
    ASSERT_TRUE(context.AttachBehavior(&avatar).IsTrue());
    ASSERT_TRUE(avatar.SetAvatarPoint(Point3D<float>(20, 30, 40)));
}

using WorkerStep = std::function<void(ISlicingAvatarBehavior&, Workflow::SelectionContext&)>;

struct WorkerCase {
    const char* name;
    WorkerStep step;
};

const WorkerCase kWorkerCases[] = {
    {"a recount", [](ISlicingAvatarBehavior& a, Workflow::SelectionContext&) { a.UpdateSliceCount(); }},
    {"a new origin",
     [](ISlicingAvatarBehavior& a, Workflow::SelectionContext&) { a.SetAvatarPoint(Point3D<float>(60, 60, 150)); }},
    {"a selected plane",
     [](ISlicingAvatarBehavior&, Workflow::SelectionContext& c) { c.Select(Planes::ZYSlicePlane(), 70, true); }},
    {"a selected section",
     [](ISlicingAvatarBehavior&, Workflow::SelectionContext& c) {
         c.Select(SelectionSet_ISlicing3D::SelectedSection(), 11, true);
     }},
};

// While this thread holds the volume for writing, a worker's step waits for the volume; meanwhile this thread
// moves the planes, as a landmark selected during a load centres them. The worker may hold no lock of the
// avatar while it waits, or the move waits for the worker and the worker for this thread.
template <typename Kind>
void ExpectTheWriterMovesThePlanesWhileAWorkerWaits(const char* kind, const WorkerCase& c)
{
    SCOPED_TRACE(std::string(kind) + ", " + c.name);
    Workflow::SelectionContext context;
    HeldAvatar<Kind> avatar;
    Prepare(avatar, context);
    if (testing::Test::HasFatalFailure())
        return;

    avatar.volume.HoldForWriting();
    std::future<void> worker = std::async(std::launch::async, [&] { c.step(avatar, context); });
    struct GiveBackAtEnd {
        HeldVolume& volume;
        ~GiveBackAtEnd() { volume.GiveBack(); }
    } giveBack{avatar.volume};
    ASSERT_TRUE(avatar.volume.WaitUntilAReaderWaits()) << "the worker's step never read the volume";

    EXPECT_TRUE(avatar.SetAvatarPoint(Point3D<float>(10, 10, 10)));
    EXPECT_FALSE(avatar.volume.AReaderGaveUp())
        << "the move waited for the worker, which held the avatar's lock while it waited for the volume";
    avatar.volume.GiveBack();
    worker.get();
    int32_t xy = -1, xz = -1, zy = -1;
    EXPECT_TRUE(avatar.ToAvatar(Point3D<float>(10, 10, 10), xy, xz, zy)) << "the counts are there after both";
}

}  // namespace

TEST(SlicingAvatarThreads, AWorkerWaitingForTheVolumeHoldsNoLockThePlanesOfTheWriterNeed)
{
    for (const WorkerCase& c : kWorkerCases) {
        ExpectTheWriterMovesThePlanesWhileAWorkerWaits<ISlicingAvatarBehavior>("one section list", c);
        ExpectTheWriterMovesThePlanesWhileAWorkerWaits<Medical::SectionedSlicingAvatarBehavior>("sectioned", c);
    }
}
