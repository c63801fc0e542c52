/*
 * Feeds KinectScanRecording from a fake sensor whose frames carry their own number, so that the
 * content of a slot tells which read filled it. Frames enter through RecordFrame on the test's
 * thread; pairs of slot numbers come out through OnFramePair, which the recording's worker calls,
 * and are kept under a mutex. One case calls the worker's step directly to reach the wrap at slot
 * 0, and the last uses the ring that a sensor owns itself.
 */
#include "VR/KinectScanRecording.h"
#include "VR/KinectSensor.h"

#include "KinectFixtures.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

using namespace Tessarin::VR;
using namespace LumivaneTest;

namespace {

// A sensor whose frames are made by the test: the depth at (0, 0) carries the frame's number, a few pixels lie
// around the clip, and a read can be made to fail.
class StampingKinect : public KinectSensor {
public:
    StampingKinect() : KinectSensor(nullptr) {}
    bool GetColourAndDepth(KinectColour& colour, KinectDepth& depth) override
    {
        if (failNext) {
            failNext = false;
            return false;
        }
        if (!colour.Allocate(640, 480) || !depth.Allocate(640, 480))
            return false;
        // Counted only once the read is sure to succeed, so the first good frame is number 1 and
        // carries the stamp 1001.
        ++frames;
        depth.Fill(5000);
        colour.Fill({1, 2, 3});
        // The stamp has to stay inside the default clip of 300 to 10000, or the recording would
        // turn it into 0.
        depth.GetRow(0)[0] = uint16_t(1000 + frames);
        // 250 and 12000 lie beyond the default clip, while 300 and 10000 lie exactly on its ends
        // and must be kept.
        depth.GetRow(1)[0] = 250;
        depth.GetRow(1)[1] = 12000;
        depth.GetRow(1)[2] = 0;
        depth.GetRow(1)[3] = 300;
        depth.GetRow(1)[4] = 10000;
        return true;
    }
    bool failNext = false;
    int frames = 0;
};

// A recording that writes down the pairs its worker is handed.
class PairRecording : public KinectScanRecording {
public:
    // Started once built, as the sensor starts its own.
    static std::unique_ptr<Tessarin::Tools::SafeThreadDestroy<PairRecording>> Started()
    {
        auto recording = std::make_unique<Tessarin::Tools::SafeThreadDestroy<PairRecording>>();
        // The worker calls the virtual OnFramePair, so it may start only when the whole object,
        // with its mutex and list, is built.
        recording->Start(nullptr).IsTrue();
        return recording;
    }
    std::vector<std::pair<int, int>> Pairs()
    {
        // The list is copied under the lock, because the worker may append while the caller
        // compares.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pairs;
    }

protected:
    void OnFramePair(int32_t previous, int32_t current) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pairs.emplace_back(previous, current);
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int, int>> m_pairs;
};

using Pairs = std::vector<std::pair<int, int>>;

}  // namespace

TEST(KinectScanRecording, TheFirstFrameAllocatesTheRingAndTheNinetyFirstWritesSlotZeroAgain)
{
    StampingKinect sensor;
    auto started = PairRecording::Started();
    auto& recording = *started;
    EXPECT_EQ(recording.GetFrames().GetSize(), 0);
    recording.RecordFrame(sensor);
    const auto& frames = recording.GetFrames();
    ASSERT_EQ(frames.GetSize(), 90);
    for (int32_t i = 0; i < frames.GetSize(); ++i) {
        EXPECT_EQ(frames[i].depth.GetWidth(), 640);
        EXPECT_EQ(frames[i].colour.GetHeight(), 480);
    }
    EXPECT_EQ(frames.GetFrame(0).depth.GetRow(0)[0], 1001);
    EXPECT_EQ(recording.GetNextSlot(), 1);
    // Frames 2 to 90 fill slots 1 to 89 and frame 91 lands in slot 0 again, so slot 89 keeps 1090
    // while slot 0 changes from 1001 to 1091.
    for (int i = 0; i < 90; ++i)
        recording.RecordFrame(sensor);
    EXPECT_EQ(frames.GetFrame(0).depth.GetRow(0)[0], 1091);
    EXPECT_EQ(frames.GetFrame(89).depth.GetRow(0)[0], 1090);
    EXPECT_EQ(recording.GetNextSlot(), 1);
    EXPECT_EQ(frames.GetFrame(90).depth.GetRow(0)[0], 1091) << "slots are taken modulo the ring's size";
}

TEST(KinectScanRecording, DepthsOutsideTheClipBecomeZero)
{
    StampingKinect sensor;
    auto started = PairRecording::Started();
    auto& recording = *started;
    recording.RecordFrame(sensor);
    const uint16_t* row = recording.GetFrames().GetFrame(0).depth.GetRow(1);
    EXPECT_EQ(std::vector<uint16_t>(row, row + 6), (std::vector<uint16_t>{0, 0, 0, 300, 10000, 5000}));
    EXPECT_EQ(recording.GetFrames().GetFrame(0).colour.GetRow(1)[0].green, 2);

    // A new clip counts for the frames recorded after it: the fill of 5000 is below 6000, so slot
    // 1 holds 0 there.
    sensor.SetDepthClip(6000, 9000);
    recording.RecordFrame(sensor);
    EXPECT_EQ(recording.GetFrames().GetFrame(1).depth.GetRow(5)[5], 0);
}

TEST(KinectScanRecording, PairsAreQueuedFromTheSecondFrameAndAFailedReadAdvancesNothing)
{
    StampingKinect sensor;
    auto started = PairRecording::Started();
    auto& recording = *started;
    recording.RecordFrame(sensor);
    // The flag clears itself in the failing read, so the two later calls fill slots 1 and 2.
    sensor.failNext = true;
    recording.RecordFrame(sensor);
    EXPECT_EQ(recording.GetNextSlot(), 1);
    EXPECT_EQ(recording.GetRecordedCount(), 1);
    recording.RecordFrame(sensor);
    recording.RecordFrame(sensor);
    ASSERT_TRUE(WaitUntil([&] { return recording.Pairs().size() >= 2; }));
    EXPECT_EQ(recording.Pairs(), (Pairs{{0, 1}, {1, 2}})) << "slot 0 alone was never handed on";
}

TEST(KinectScanRecording, TheWorkerPairsSlotZeroWithTheLastSlot)
{
    StampingKinect sensor;
    auto started = PairRecording::Started();
    auto& recording = *started;
    int slot = 0;
    recording.OnWork(nullptr, slot);
    EXPECT_TRUE(recording.Pairs().empty()) << "an empty ring has no pair";
    recording.RecordFrame(sensor);
    // The pair follows from the slot number alone once the ring is allocated, so 89 comes out
    // although no frame was recorded there. The single recorded frame queues no pair, which leaves
    // this one alone in the list.
    recording.OnWork(nullptr, slot);
    EXPECT_EQ(recording.Pairs(), (Pairs{{89, 0}}));
}

TEST(KinectScanRecording, TheSensorRecordsIntoItsOwnRing)
{
    StampingKinect sensor;
    sensor.RecordFrame();
    EXPECT_EQ(sensor.GetRecording().GetFrames().GetSize(), 90);
    EXPECT_EQ(sensor.GetRecording().GetNextSlot(), 1);
    EXPECT_EQ(sensor.frames, 1);
}
