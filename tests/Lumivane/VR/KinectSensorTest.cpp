/*
 * Checks KinectSensor from its depth clip through playback of recordings and failed connections to
 * the driver batch files. A connection attempt runs on its own thread, so tests wait for
 * IsConnecting to turn false before they judge the outcome. The recording path and the queued
 * message box answers are shared by the whole process: both must be set before the sensor is
 * created, and they are reset afterwards. For the tests of pending questions, a fixture makes the
 * test's thread the main thread, so that a question stays open until that thread serves it.
 */
#include "App/IApp.h"
#include "App/IWindow.h"
#include "App/Tessarin_Internal_MainThreadIDSingleton.h"
#include "Platform/Testing.h"
#include "Tools/Folder.h"
#include "Tools/Process.h"
#include "Tools/ThreadIdentity.h"
#include "ToolsGL/TriangleMesh.h"
#include "VR/KinectSensor.h"
#include "VR/VRIdentifiers.h"
#include "Workflow/SelectionContext.h"

#include "Gate.h"
#include "KinectFixtures.h"
#include "MessagePump.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

using namespace Tessarin::VR;
using namespace LumivaneTest;

namespace {

// The state of a full connection. Tests compare it for equality, so a flag too many fails them as
// well as a missing one.
constexpr uint32_t kAllKinectFlags = KinectSensor::kContextGenerating | KinectSensor::kDepthReady |
                                     KinectSensor::kImageReady;

// A sensor whose connection attempt has ended.
std::unique_ptr<KinectSensor> ConnectedKinect(Tessarin::Workflow::IWorkflow* owner = nullptr)
{
    // The factory returns a raw pointer that the caller has to delete, with the attempt already
    // under way.
    std::unique_ptr<KinectSensor> sensor(CreateKinectSensor(1, owner));
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a sensor.
    EXPECT_TRUE(WaitUntil([&] { return !sensor->IsConnecting(); }));
    return sensor;
}

// A sensor whose attempt has ended on the recording the writer made in the folder.
std::unique_ptr<KinectSensor> PlayingKinect(const TempFolder& folder, const std::string& name,
                                            const OniRecordingWriter& writer)
{
    EXPECT_TRUE(writer.Write(folder.File(name)));
    // The path must stay set until the attempt has ended. ConnectedKinect waits for that before
    // this object's destructor empties the path again.
    KinectSource source(folder.File(name));
    return ConnectedKinect();
}

// A sensor whose attempt first runs the test's hook. The hook belongs to the test, so that it outlives the sensor
// whose destruction waits for it.
class HookedKinect : public KinectSensor {
public:
    explicit HookedKinect(const std::function<void()>& hook) : KinectSensor(nullptr), m_hook(hook) {}
    // The thread calls into this class until it has ended.
    ~HookedKinect() override { Stop(); }
    // Runs inside the attempt, so a hook that blocks keeps IsConnecting true until it returns.
    bool Connect() override
    {
        if (m_hook)
            m_hook();
        return KinectSensor::Connect();
    }

private:
    // A reference, so that a test can change the hook between two attempts. Pass a named
    // std::function: a bare lambda would become a temporary that is gone before the attempt runs.
    const std::function<void()>& m_hook;
};

// Throws away the posted messages of the calling thread without dispatching them, so it has to run
// on the thread whose queue is to be emptied.
void DrainKinectQueue()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace

TEST(KinectSensorClip, StartsAtTheDeviceRangeAndBoundsEachSideAlone)
{
    KinectSensor sensor(nullptr);
    uint16_t minimum = 0, maximum = 0;
    sensor.GetDepthClip(minimum, maximum);
    EXPECT_EQ(minimum, 300);
    EXPECT_EQ(maximum, 10000);
    // The minimum is bounded only from below and the maximum only from above, and neither is
    // compared with the other: {0, 65535} becomes {300, 10000}, but {20000, 100} is stored as
    // given.
    const struct {
        uint16_t min, max, storedMin, storedMax;
    } cases[] = {{0, 65535, 300, 10000}, {5000, 1000, 5000, 1000}, {20000, 100, 20000, 100}, {400, 9000, 400, 9000}};
    for (const auto& c : cases) {
        sensor.SetDepthClip(c.min, c.max);
        sensor.GetDepthClip(minimum, maximum);
        EXPECT_EQ(minimum, c.storedMin) << c.min << " " << c.max;
        EXPECT_EQ(maximum, c.storedMax) << c.min << " " << c.max;
    }
}

TEST(KinectSensorClip, TheDefaultClipIsSelectedMaximumFirst)
{
    Tessarin::Workflow::SelectionContext selection;
    IScan::CreateSelectionSets(selection, Tessarin::Type::SelectionSet());
    KinectSensor sensor(nullptr);
    sensor.SelectDefaultDepthClip(selection);
    EXPECT_EQ(selection.GetSelection(SelectionSet_IScan::MaxDepthClip()), 10000);
    EXPECT_EQ(selection.GetSelection(SelectionSet_IScan::MinDepthClip()), 300);
}

TEST(KinectSensorPlayback, ConnectsWithTheIntrinsicsOfTheFieldOfViewAndCopiesTheFrames)
{
    TempFolder folder;
    auto sensor = PlayingKinect(folder, "pattern.oni", PatternRecording(640, 480, 640, 480, 3));
    EXPECT_EQ(sensor->GetStateFlags(), kAllKinectFlags);
    EXPECT_FALSE(sensor->IsConnectionFailed());
    EXPECT_TRUE(sensor->AreGeneratorsValid());
    EXPECT_EQ(sensor->GetDeviceIndex(), 1);
    const auto scale = sensor->GetScaleFactors();
    // The pixels are square, so the two scales differ only by the frame's shape and the sign:
    // 1.7994 * 640 and 2.3992 * 480 both come to about 1151.6.
    EXPECT_NEAR(scale.x, 1.7994, 1e-3);
    EXPECT_NEAR(scale.y, -2.3992, 1e-3);
    EXPECT_EQ(scale.z, 0.0f);

    KinectColour colour;
    KinectDepth depth;
    ASSERT_TRUE(sensor->GetColourAndDepth(colour, depth));
    ASSERT_EQ(depth.GetWidth(), 640);
    ASSERT_EQ(depth.GetHeight(), 480);
    ASSERT_EQ(colour.GetWidth(), 640);
    // Mismatches are counted and checked once, since a check for each pixel could print 307200
    // failures.
    int wrong = 0;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            // The channels wrap at 256: at (300, 2) red is 44, green 2 and blue 46.
            const auto expected = PatternColour(x, y);
            const auto& got = colour.GetRow(y)[x];
            wrong += depth.GetRow(y)[x] != PatternDepth(x, y) || got.red != expected.red ||
                     got.green != expected.green || got.blue != expected.blue;
        }
    EXPECT_EQ(wrong, 0);

    KinectDepth single;
    KinectColour singleColour;
    EXPECT_TRUE(sensor->GetDepthFrame(single));
    // The pattern gives 200 + 4473 + 6227 = 10900 here, beyond the clip's maximum of 10000, so
    // this also shows that a direct read is not clipped.
    EXPECT_EQ(single.GetRow(479)[639], PatternDepth(639, 479));
    EXPECT_TRUE(sensor->GetColourFrame(singleColour));
    // GetRow takes y first and PatternColour x first, so both sides mean column 3 of row 2, where
    // blue is 3 ^ 2 = 1.
    EXPECT_EQ(singleColour.GetRow(2)[3].blue, PatternColour(3, 2).blue);
    EXPECT_TRUE(sensor->StartStreams()) << "generating already";

    Tessarin::Tools::TriangleMesh mesh;
    ASSERT_TRUE(sensor->BuildMesh(mesh));
    // The mesh has one vertex for each pixel within the clip, ends included. The pattern runs from
    // 200 at (0, 0) to 10900 at (639, 479), so pixels drop out at both ends.
    int inside = 0;
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x)
            inside += PatternDepth(x, y) >= 300 && PatternDepth(x, y) <= 10000;
    EXPECT_EQ(mesh.GetNumberOfVertices(), inside);
    EXPECT_GT(mesh.GetNumberOfTriangles(), 0);
}

TEST(KinectSensorPlayback, BeforeTheConnectionReadsAnswerFalseAndTouchNothing)
{
    KinectSensor sensor(nullptr);
    KinectColour colour;
    KinectDepth depth;
    // Small odd sizes and a fill of 77, so that a read which reallocates or writes before it finds
    // no connection would show.
    ASSERT_TRUE(colour.Allocate(2, 1));
    ASSERT_TRUE(depth.Allocate(1, 2));
    depth.Fill(77);
    EXPECT_FALSE(sensor.GetColourAndDepth(colour, depth));
    EXPECT_FALSE(sensor.GetDepthFrame(depth));
    EXPECT_FALSE(sensor.GetColourFrame(colour));
    EXPECT_EQ(colour.GetWidth(), 2);
    EXPECT_EQ(depth.GetHeight(), 2);
    EXPECT_EQ(depth.GetRow(1)[0], 77);
    EXPECT_FALSE(sensor.IsConnected());
    EXPECT_TRUE(sensor.StopStreams()) << "generators never created count as stopped";
    EXPECT_EQ(sensor.GetScaleFactors().x, 0.0f);
    Tessarin::Tools::TriangleMesh mesh;
    EXPECT_FALSE(sensor.BuildMesh(mesh));
    // There is no result to check; the call only has to return without a connection.
    sensor.RenderLive();
    EXPECT_EQ(sensor.GetDataBounds().size, Tessarin::Tools::Point3D<float>());
}

TEST(KinectSensorPlayback, FramesOfTwoSizesAreRefusedWithoutAWait)
{
    TempFolder folder;
    auto sensor = PlayingKinect(folder, "mixed.oni", PatternRecording(640, 480, 320, 240, 2));
    // The connection accepts the two sizes; it is the combined read that refuses them, leaving
    // both arrays unallocated.
    ASSERT_EQ(sensor->GetStateFlags(), kAllKinectFlags);
    KinectColour colour;
    KinectDepth depth;
    EXPECT_FALSE(sensor->GetColourAndDepth(colour, depth));
    EXPECT_EQ(depth.GetWidth(), 0);
    EXPECT_EQ(colour.GetWidth(), 0);
}

TEST(KinectSensorPlayback, ADamagedOrMissingRecordingFailsTheConnectionOrTheReadWithoutAQuestion)
{
    TempFolder folder;
    std::string whole;
    {
        ASSERT_TRUE(PatternRecording(64, 48, 64, 48, 2).Write(folder.File("whole.oni")));
        whole = folder.Read("whole.oni");
    }
    folder.Write("header.oni", whole.substr(0, 300));
    // Both cuts depend on the bytes OniRecordingWriter produces for frames of 64 by 48: 300 bytes
    // are too few to connect, 1500 end inside the first frame. A change to the writer can move
    // these places.
    folder.Write("cut.oni", whole.substr(0, 1500));
    folder.Write("garbage.oni", std::string(4096, 'x'));
    folder.Write("empty.oni", "");
    Platform::Testing::ClearAnswers();
    // Meant to be left over: a message box would use it up, so the count of 1 at the end shows
    // that none appeared.
    Platform::Testing::QueueButtonAnswer(IDNO);
    for (const char* name : {"header.oni", "garbage.oni", "empty.oni", "missing.oni"}) {
        KinectSource source(folder.File(name));
        auto sensor = ConnectedKinect();
        EXPECT_TRUE(sensor->IsConnectionFailed()) << name;
        EXPECT_FALSE(sensor->AreGeneratorsValid()) << name;
    }
    {
        // Cut inside its first frame: the player announces the nodes, then every read of a frame fails.
        KinectSource source(folder.File("cut.oni"));
        auto sensor = ConnectedKinect();
        KinectColour colour;
        KinectDepth depth;
        EXPECT_FALSE(sensor->GetColourAndDepth(colour, depth));
        EXPECT_FALSE(sensor->GetDepthFrame(depth));
        EXPECT_EQ(depth.GetWidth(), 0);
    }
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u) << "a sensor without owner asks nothing";
    Platform::Testing::ClearAnswers();
}

TEST(KinectSensorPlayback, FrameReadsFromTwoThreadsBesideTheRecordingAreSerialised)
{
    TempFolder folder;
    auto sensor = PlayingKinect(folder, "small.oni", PatternRecording(64, 48, 64, 48, 4));
    ASSERT_EQ(sensor->GetStateFlags(), kAllKinectFlags);
    std::atomic<int> good{0};
    // Each reader has arrays of its own, so the threads share just the sensor and the atomic
    // counter.
    auto reader = [&] {
        KinectColour colour;
        KinectDepth depth;
        for (int i = 0; i < 20; ++i)
            good += sensor->GetColourAndDepth(colour, depth) && depth.GetRow(47)[63] == PatternDepth(63, 47);
    };
    // The preview's thread records while two others read.
    std::thread first(reader), second(reader), recorder([&] {
        for (int i = 0; i < 20; ++i)
            sensor->RecordFrame();
    });
    first.join();
    second.join();
    recorder.join();
    // Two readers with 20 reads each. Together with the recorder's 20, all 60 reads must succeed
    // although the recording holds only 4 frames.
    EXPECT_EQ(good.load(), 40);
    EXPECT_EQ(sensor->GetRecording().GetRecordedCount(), 20);
    // Twenty frames fill slots 0 to 19, so this is the last one recorded. Its corner pixel is 200
    // + 441 + 611 = 1252, inside the clip, and is therefore kept.
    const uint16_t* row = sensor->GetRecording().GetFrames().GetFrame(19).depth.GetRow(47);
    EXPECT_EQ(row[63], PatternDepth(63, 47) <= 10000 ? PatternDepth(63, 47) : 0);
    EXPECT_EQ(sensor->GetRecording().GetScaleFactors(), sensor->GetScaleFactors());
}

TEST(KinectSensorNoCamera, AnOwnedSensorAsksOnceAndYesSubmitsTheDriverInstall)
{
    // These cases need a machine with no camera plugged in, since a successful attempt would ask
    // nothing.
    KinectSource camera("");
    KinectOwner owner;
    Platform::Testing::ClearAnswers();
    // Queued before the sensor exists, because the attempt asks from its own thread as soon as it
    // has failed.
    Platform::Testing::QueueButtonAnswer(IDYES);
    auto sensor = ConnectedKinect(&owner);
    EXPECT_TRUE(sensor->IsConnectionFailed());
    EXPECT_FALSE(sensor->IsConnecting());
    EXPECT_EQ(sensor->GetStateFlags() & (KinectSensor::kDepthReady | KinectSensor::kImageReady), 0u);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
    const Platform::Testing::MessageBoxRecord box = Platform::Testing::LastMessageBox();
    // Compared with the constant to see which text is shown, then with the wording itself, so that
    // an edit of the constant fails here.
    EXPECT_EQ(box.text, KinectSensor::kConnectionFailedText);
    EXPECT_EQ(box.text, "Device Connection Failed.\r\n\r\nPlease make sure the Kinect sensor is plugged into your "
                        "computer properly.\r\n\r\nWould you like to re-install the Kinect drivers?");
    // The mask drops the icon and default button bits and leaves the set of buttons.
    EXPECT_EQ(box.type & MB_TYPEMASK, UINT(MB_YESNO));
    EXPECT_EQ(owner.Commands(),
              (std::vector<std::string>{"Command_AcquisitionWorkflowInternal::InstallScanDeviceDrivers"}));

    Platform::Testing::QueueButtonAnswer(IDNO);
    // IsConnecting has to be true by the time Reconnect returns, or the wait below would end at
    // once on the state of the first attempt.
    sensor->Reconnect();
    ASSERT_TRUE(WaitUntil([&] { return !sensor->IsConnecting(); }));
    EXPECT_TRUE(sensor->IsConnectionFailed());
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u) << "asked again";
    EXPECT_EQ(owner.Commands().size(), 1u) << "No submits nothing";
    Platform::Testing::ClearAnswers();
}

TEST(KinectSensorNoCamera, ReconnectClearsTheFailureWhileItTriesAgain)
{
    KinectSource camera("");
    // Empty for the first attempt, which therefore goes straight to the real Connect.
    std::function<void()> hook;
    HookedKinect sensor(hook);
    sensor.StartConnecting();
    ASSERT_TRUE(WaitUntil([&] { return !sensor.IsConnecting(); }));
    ASSERT_TRUE(sensor.IsConnectionFailed());

    Gate gate;
    std::atomic<bool> entered{false};
    // Assigned only after the first attempt has ended, because the attempt's thread reads this
    // same object.
    hook = [&] {
        entered.store(true);
        gate.Wait();
    };
    sensor.Reconnect();
    // Once the hook is entered, the attempt stands at the gate, so both flags can be read without
    // racing against its end.
    ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
    EXPECT_FALSE(sensor.IsConnectionFailed());
    EXPECT_TRUE(sensor.IsConnecting());
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return !sensor.IsConnecting(); }));
    EXPECT_TRUE(sensor.IsConnectionFailed());
}

namespace {

// The test's thread is the main thread, which shows the questions of connection attempts; it serves them only
// when it pumps its messages.
class KinectSensorQuestion : public testing::Test {
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put it back, since the main thread's ID is shared by the whole
        // process.
        m_previousMain = Tessarin::App::IWindow::GetMainThreadID();
        Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
        Platform::Testing::ClearAnswers();
    }
    void TearDown() override
    {
        // Empties this thread's queue while it still counts as the main thread, so that no message
        // is left over for a later test.
        DrainKinectQueue();
        Tessarin::App::IWindow::SetMainThread(m_previousMain);
        Platform::Testing::ClearAnswers();
    }
    // A sensor whose attempt failed without a camera and now waits for its question to be shown.
    KinectSensor* AskingKinect(int answer)
    {
        using MainThread = Tessarin::Tessarin_Internal_MainThreadIDSingleton;
        Platform::Testing::QueueButtonAnswer(answer);
        // Left as a raw pointer because the tests delete it themselves: the destruction is what
        // they examine.
        KinectSensor* sensor = CreateKinectSensor(1, &owner);
        // A pending request means that the attempt has failed and now waits for this thread.
        // Nothing is pumped here, so the question stays unshown.
        EXPECT_TRUE(WaitUntil([] { return MainThread::GetInstance()->GetNumberOfPendingRequests() == 1; }));
        return sensor;
    }

    // As members, the source and the owner are destroyed after the test body, so they outlive the
    // sensor deleted there.
    KinectSource camera{""};
    KinectOwner owner;

private:
    uint32_t m_previousMain = 0;
};

}  // namespace

TEST_F(KinectSensorQuestion, DestroyingASensorWaitsForItsAttempt)
{
    KinectSensor* sensor = AskingKinect(IDNO);
    std::atomic<uint32_t> deleter{0};
    std::atomic<bool> deleted{false};
    std::thread destroy([&] {
        deleter.store(ThreadSystemId());
        delete sensor;
        deleted.store(true);
    });
    // The thread must be seen asleep, since "not deleted yet" would also hold for one that had not
    // begun. The ID stays 0 until it runs.
    ASSERT_TRUE(WaitUntilAsleep(deleter));
    EXPECT_FALSE(deleted.load()) << "the destructor waits while the attempt asks";
    // Pumping shows the question, which takes the queued No; the attempt then ends and lets the
    // destructor finish.
    EXPECT_TRUE(PumpMessagesUntil([&] { return deleted.load(); }));
    destroy.join();
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
    EXPECT_TRUE(owner.Commands().empty());
}

TEST_F(KinectSensorQuestion, ASensorDestroyedOnTheMainThreadWhileItAsksEndsWithoutSubmitting)
{
    // The thread that waits in the destructor is also the one that must show the question, so a
    // plain wait would never end. The answer is Yes, yet nothing is submitted, unlike for a sensor
    // that stays alive.
    delete AskingKinect(IDYES);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u) << "the question was served while the sensor waited";
    EXPECT_TRUE(owner.Commands().empty());
}

TEST(KinectSensorDrivers, TheBatchFilesRunFromTheDriverFolderWhileOurFolderStays)
{
    const Tessarin::Tools::Folder driverFolder(Tessarin::App::IApp::GetExecutableFolder(), "Kinect Driver");
    std::filesystem::create_directories(driverFolder.GetFullPath());
    // The opener is replaced below, so these files are never run; their content is a mere remark.
    for (const char* name : {"Kinect Driver Install 64.bat", "Kinect Driver Uninstall 64.bat"})
        std::ofstream(driverFolder.GetFullPath() + name) << "rem\r\n";
    // Taken before the calls and compared during each of them and at the end, so that even a
    // passing change of the current folder is noticed.
    const Tessarin::Tools::Folder before;
    struct Call {
        std::vector<std::string> arguments;
        bool wait;
        std::string folder;
        bool sameCurrent;
    };
    std::vector<Call> calls;
    auto previous = Tessarin::Tools::SetShellOpenerInFolder(
        [&](const std::vector<std::string>& arguments, bool wait, const std::string& folder) {
            calls.push_back({arguments, wait, folder, Tessarin::Tools::Folder() == before});
            return true;
        });
    KinectSensor sensor(nullptr);
    sensor.InstallDriver();
    sensor.UninstallDriver();
    // Put back before an ASSERT can leave the test, because the lambda refers to locals that end
    // with it.
    Tessarin::Tools::SetShellOpenerInFolder(previous);
    std::filesystem::remove_all(driverFolder.GetFullPath());

    ASSERT_EQ(calls.size(), 2u);
    const char* names[] = {"Kinect Driver Install 64.bat", "Kinect Driver Uninstall 64.bat"};
    for (size_t i = 0; i < calls.size(); ++i) {
        ASSERT_EQ(calls[i].arguments.size(), 2u);
        // The batch file is the second argument. Its name is appended directly, so GetFullPath has
        // to end with a separator.
        EXPECT_EQ(calls[i].arguments[1], driverFolder.GetFullPath() + names[i]);
        EXPECT_TRUE(calls[i].wait);
        EXPECT_EQ(calls[i].folder, driverFolder.GetFullPath());
        EXPECT_TRUE(calls[i].sameCurrent);
    }
    EXPECT_EQ(Tessarin::Tools::Folder(), before);
}
