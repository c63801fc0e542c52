/*
 * Checks which scan devices are offered for selection, that one registry serves all threads, and
 * what a plain IScan answers by default. The listing tests swap the process-wide availability
 * query for a fixed answer, so they do not depend on a connected device, and then ask an IScan for
 * its selection items. The registry is a singleton that outlives a single test, which is why the
 * thread test destroys it before it starts.
 */
#include "Tools/SingletonRegistry.h"
#include "ToolsGL/TriangleMesh.h"
#include "VR/IScan.h"
#include "VR/Tessarin_Internal_IScanSingleton.h"
#include "VR/VRIdentifiers.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionContextState.h"

#include "Gate.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace Tessarin::VR;
using Tessarin::Workflow::SelectionContext;
using Tessarin::Workflow::SelectionContextState;

namespace {

using DeviceItems = std::vector<std::pair<int, std::string>>;

// Puts the availability query in place for one test and restores the real one after it.
class ScanAvailability {
public:
    explicit ScanAvailability(bool available)
    {
        // SetAvailabilityQuery hands back the query it replaces, and the destructor puts that one
        // back. The flag is captured by value because the lambda is called after this constructor
        // has returned.
        m_previous = Tessarin_Internal_IScanSingleton::SetAvailabilityQuery([available] { return available; });
    }
    ~ScanAvailability() { Tessarin_Internal_IScanSingleton::SetAvailabilityQuery(m_previous); }

private:
    Tessarin_Internal_IScanSingleton::AvailabilityQuery m_previous;
};

// Starts from an empty list and a fresh state on each call, so an entry that shows up twice comes
// from the registry and not from an earlier call.
DeviceItems ListScanDevices(IScan& scan, const Tessarin::Type::SelectionSet& set, bool* answered = nullptr)
{
    SelectionContextState state;
    DeviceItems items;
    const bool answer = scan.GetSelectionItems(state, set, items);
    if (answered != nullptr)
        *answered = answer;
    return items;
}

}  // namespace

TEST(ScanDeviceRegistry, WithoutOpenNIOnlyNoneIsListed)
{
    ScanAvailability none(false);
    IScan scan(nullptr);
    bool answered = false;
    // The entry with id -1 is there even without a device, and the set still counts as answered.
    EXPECT_EQ(ListScanDevices(scan, SelectionSet_IScan::ScanDevice(), &answered), (DeviceItems{{-1, "none"}}));
    EXPECT_TRUE(answered);
    // The old text shows that a failed lookup empties the string and does not leave the caller
    // with a previous device's name.
    std::string text = "stale";
    EXPECT_FALSE(IScan::GetDeviceMaker(1, text));
    EXPECT_EQ(text, "");
}

TEST(ScanDeviceRegistry, TheKinectIsListedOnceHoweverOftenTheListIsAskedFor)
{
    ScanAvailability present(true);
    IScan scan(nullptr);
    // The label is maker and model joined by a space, and the item's id, 1, is the number the
    // maker and model lookups take.
    const DeviceItems expected{{-1, "none"}, {1, "Microsoft Kinect Sensor"}};
    EXPECT_EQ(ListScanDevices(scan, SelectionSet_IScan::ScanDevice()), expected);
    EXPECT_EQ(ListScanDevices(scan, SelectionSet_IScan::ScanDevice()), expected);

    std::string maker = "stale", model = "stale";
    EXPECT_TRUE(IScan::GetDeviceMaker(1, maker));
    EXPECT_TRUE(IScan::GetDeviceModel(1, model));
    EXPECT_EQ(maker, "Microsoft");
    EXPECT_EQ(model, "Kinect Sensor");
    // The variable still holds "Kinect Sensor" from the lookup above, so the empty result proves
    // that an unknown id clears it.
    EXPECT_FALSE(IScan::GetDeviceModel(2, model));
    EXPECT_EQ(model, "");
}

TEST(ScanDeviceRegistry, AnotherSetIsNotAnsweredAndItsListStaysAlone)
{
    ScanAvailability present(true);
    IScan scan(nullptr);
    SelectionContextState state;
    DeviceItems items{{7, "kept"}};
    EXPECT_FALSE(scan.GetSelectionItems(state, SelectionSet_IScan::CaptureMode(), items));
    EXPECT_EQ(items, (DeviceItems{{7, "kept"}}));
}

TEST(ScanDeviceRegistry, EightThreadsAtOnceGetOneRegistry)
{
    // An existing registry would simply be returned to all threads. Destroying it first makes them
    // compete to create it.
    Tessarin::Tools::DestroyAllSingletons();
    LumivaneTest::Gate start;
    std::vector<Tessarin_Internal_IScanSingleton*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The vector has its full size before the first thread starts and each thread writes its own
    // element, so no lock is needed. The index is captured by value because the loop goes on
    // changing it.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            start.Wait();
            seen[i] = Tessarin_Internal_IScanSingleton::Get();
        });
    // The threads wait at the gate until all eight exist, so that their calls overlap as far as
    // possible. The results are read after the joins.
    start.Open();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_NE(seen[0], nullptr);
    // Equal pointers collapse in a set, so size 1 means that all eight threads got the same
    // object.
    EXPECT_EQ(std::set<Tessarin_Internal_IScanSingleton*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(Tessarin::Tools::FindSingleton(ClassID_Tessarin_Internal_IScanSingleton()), seen[0]);
}

TEST(ScanDevicePlainScan, AnswersNothingAndTheUnitBox)
{
    IScan scan(nullptr);
    Tessarin::Tools::TriangleMesh mesh;
    EXPECT_FALSE(scan.IsConnecting());
    EXPECT_FALSE(scan.BuildMesh(mesh));
    EXPECT_FALSE(scan.StartStreams());
    EXPECT_FALSE(scan.StopStreams());
    EXPECT_EQ(scan.GetMaxDepth(), 0);
    EXPECT_EQ(scan.GetMinDepth(), 0);
    // Two different marks show that a plain scan leaves the caller's clip values alone instead of
    // writing zeros.
    uint16_t minimum = 17, maximum = 18;
    scan.GetDepthClip(minimum, maximum);
    EXPECT_EQ(minimum, 17);
    EXPECT_EQ(maximum, 18);
    const Tessarin::Tools::Box3D<float> bounds = scan.GetDataBounds();
    EXPECT_EQ(bounds.position, Tessarin::Tools::Point3D<float>(0, 0, 0));
    EXPECT_EQ(bounds.size, Tessarin::Tools::Point3D<float>(1, 1, 1));
    EXPECT_FALSE(scan.IsConnectionFailed());
}

TEST(ScanDevicePlainScan, TheSelectionSetsStartWithCaptureModeOneAndNoClip)
{
    SelectionContext selection;
    IScan::CreateSelectionSets(selection, Tessarin::Type::SelectionSet());
    for (const Tessarin::Type::SelectionSet& set :
         {SelectionSet_IScan::MaxDepthClip(), SelectionSet_IScan::MinDepthClip(), SelectionSet_IScan::CaptureMode()})
        EXPECT_TRUE(selection.HasSelectionSet(set)) << set.GetName();
    EXPECT_EQ(selection.GetSelection(SelectionSet_IScan::CaptureMode()), 1);
    // A selection of -1 means that no clip is set at this end.
    EXPECT_EQ(selection.GetSelection(SelectionSet_IScan::MaxDepthClip()), -1);
    EXPECT_EQ(selection.GetSelection(SelectionSet_IScan::MinDepthClip()), -1);
}
