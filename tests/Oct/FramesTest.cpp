/*
 * Drives a ring of frame buffers through its whole life: allocation, writing, reading, lookup,
 * copying and release. A writer takes a buffer with GetNextFrameForWrite, fills it and hands it
 * over with FrameWriteComplete; a reader collects it with GetNextFrameForRead, and
 * WaitForFreeBuffer holds the writer back when it is called first. Several tests skip that path
 * and set numbers, line counts or timestamps directly in the frame array, which gives exact
 * control over the state. Two tests use a second thread, and their waits are bounded.
 */
#include "Oct/FrameAllocationError.h"
#include "Oct/Frames.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A ring of that many buffers of 4 lines of 8 two-byte samples, without signaller.
std::unique_ptr<Frames> SmallRing(int32_t buffers, bool signaller = false)
{
    // Init takes samples before lines, the reverse of the Frame constructor. With a signaller,
    // Init also leaves it running and its events in place.
    auto ring = std::make_unique<Frames>(signaller);
    ring->Init(8, 4, 2, false, buffers);
    return ring;
}

// Puts a frame into the complete state without the write path: -1 acquired lines is what
// IsComplete looks for, so lookup and frame rate can be tested with chosen numbers.
void MarkComplete(Frame& frame, int32_t number)
{
    frame.SetNumber(number);
    frame.SetLinesAcquired(-1);
}

std::string ValidateText(Frames& ring)
{
    try {
        ring.Validate(true);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(OctFrames, PixelFormatSetsTheBytesPerSample)
{
    // Format 7 is not recognised and leaves the current width alone, which is 2 in a new ring.
    const std::pair<int32_t, int32_t> cases[] = {{3, 2}, {2, 2}, {1, 1}, {0, 1}, {7, 2}};
    for (auto [format, bytes] : cases) {
        Frames ring(false);
        ring.Init(8, 4, format, false, 2);
        EXPECT_EQ(ring.GetBytesPerPixel(), bytes) << format;
        EXPECT_EQ(ring.GetFrame(0)->GetBytesPerPixel(), bytes) << format;
    }
    Frames ring(false);
    ring.Init(8, 4, 1, false, 2);
    // The same unknown format after a one-byte Init keeps 1, so the width comes from the earlier
    // call and not from a fixed fallback.
    ring.Init(8, 4, 7, false, 2);
    EXPECT_EQ(ring.GetBytesPerPixel(), 1);
}

TEST(OctFrames, BuffersAreHandedOutInTurn)
{
    auto ring = SmallRing(4);
    // Indices outside the ring are limited to its ends: -1 gives buffer 0 and 9 gives buffer 3.
    EXPECT_EQ(ring->GetFrame(-1), &ring->GetFrameArray()[0]);
    EXPECT_EQ(ring->GetFrame(9), &ring->GetFrameArray()[3]);
    // The fifth request returns to buffer 0 but gets number 4, since numbers go on counting while
    // buffers wrap. No reader takes part, so asking for a buffer does not wait for one to be free.
    for (int32_t i = 0; i < 5; ++i) {
        Frame* frame = ring->GetNextFrameForWrite();
        EXPECT_EQ(frame, &ring->GetFrameArray()[i % 4]);
        EXPECT_EQ(frame->GetNumber(), i);
        EXPECT_EQ(frame->GetLinesAcquired(), 0);
    }
}

TEST(OctFrames, TheFirstFrameSetsOnlyTheFirstFrameEvent)
{
    auto ring = SmallRing(4);
    auto first = std::make_shared<AutoResetEvent>(), last = std::make_shared<AutoResetEvent>();
    auto every = std::make_shared<AutoResetEvent>();
    ring->SetFirstFrameEvent(first);
    ring->SetLastFrameEvent(last);
    ring->SetFrameEvent(every);
    ring->GetNextFrameForWrite();
    // This frame is both first and last. Only the first-frame event and the per-frame event are
    // set, yet the frame itself still carries its last-frame mark.
    ring->FrameWriteComplete(true);
    // Waiting with 0 polls, and a successful wait resets the event. That is why the later check on
    // the same event can show that the second frame did not set it again.
    EXPECT_TRUE(first->Wait(0));
    EXPECT_FALSE(last->Wait(0));
    EXPECT_TRUE(every->Wait(0));
    EXPECT_TRUE(ring->GetFrame(0)->IsComplete());
    EXPECT_TRUE(ring->GetFrame(0)->IsLastFrame());
    EXPECT_EQ(ring->GetFramesPosted(), 1);

    ring->GetNextFrameForWrite();
    ring->FrameWriteComplete(true);
    EXPECT_FALSE(first->Wait(0));
    EXPECT_TRUE(last->Wait(0));
}

TEST(OctFrames, FindFrameOrdersTheCompleteFramesByNumber)
{
    auto ring = SmallRing(4);
    MarkComplete(ring->GetFrameArray()[0], 7);
    MarkComplete(ring->GetFrameArray()[1], 3);
    MarkComplete(ring->GetFrameArray()[2], 5);
    ring->GetFrameArray()[3].SetNumber(9);
    // Complete frames sorted by number are 3, 5 and 7, in buffers 1, 2 and 0, so an n of 0, 1 or 2
    // gives those buffers and 3 gives -1. Negative values follow a different rule: -3 yields
    // buffer 3, which is not complete.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, -1}, {-2, 0}, {-3, 3}, {-4, -1}};
    for (auto [n, buffer] : cases)
        EXPECT_EQ(ring->FindFrame(n), buffer) << n;
    EXPECT_EQ(ring->CountCompleteFrames(), 3);

    // Number 3 now occurs in buffers 1 and 3. The lower buffer is returned, and the repeated
    // number takes no place of its own, so an n of 3 still finds nothing with four complete
    // buffers.
    MarkComplete(ring->GetFrameArray()[3], 3);
    EXPECT_EQ(ring->FindFrame(0), 1);
    EXPECT_EQ(ring->FindFrame(3), -1);

    ring->Release();
    EXPECT_EQ(ring->FindFrame(0), -1);
    EXPECT_EQ(ring->CountCompleteFrames(), 0);
}

TEST(OctFrames, FrameRateComesFromTheFirstAndLastTimestamps)
{
    auto ring = SmallRing(3);
    // 0.1 is the fallback when no rate can be computed: with no complete frames, with complete
    // frames whose timestamps are not set yet, and after Release.
    EXPECT_DOUBLE_EQ(ring->GetFrameRate(), 0.1);
    for (int32_t i = 0; i < 3; ++i)
        MarkComplete(ring->GetFrameArray()[i], i);
    EXPECT_DOUBLE_EQ(ring->GetFrameRate(), 0.1);
    ring->GetFrameArray()[0].SetTimestamp(1.0);
    ring->GetFrameArray()[2].SetTimestamp(5.0);
    // Three frames span two intervals, so the rate is 2 / (5.0 - 1.0) = 0.5. The middle timestamp
    // plays no part.
    EXPECT_DOUBLE_EQ(ring->GetFrameRate(), 0.5);
    ring->Release();
    EXPECT_DOUBLE_EQ(ring->GetFrameRate(), 0.1);
}

TEST(OctFrames, ValidateChecksTheLayoutAgainstTheBuffers)
{
    for (auto [buffers, text, scans] :
         {std::tuple{20, " volumes x scans x frames > buffers. ", 5}, {30, "", 5}, {31, "", 5}}) {
        Frames ring(false);
        ring.Init(8, 4, 2, false, buffers);
        ring.SetVolumes(2);
        ring.SetScans(5);
        ring.SetFrames(3);
        EXPECT_EQ(ValidateText(ring), text) << buffers;
        EXPECT_EQ(ring.GetScans(), scans) << buffers;
    }
    Frames ring(false);
    ring.Init(8, 4, 2, false, 1);
    // The setter stores widths outside 1 to 2 as given, so the error appears only when Validate
    // runs.
    ring.SetBytesPerPixel(0);
    EXPECT_EQ(ValidateText(ring), "bytes per pixel < 1");
    ring.SetBytesPerPixel(3);
    EXPECT_EQ(ValidateText(ring), "bytes per pixel > 2");
}

TEST(OctFrames, LongerFramesOfScanPatternSix)
{
    auto ring = SmallRing(6);
    ring->SetScanPattern(6);
    // Buffers 2 and 4 get 4 valid lines and the rest 2, which makes them the longer frames counted
    // below.
    for (int32_t i = 0; i < 6; ++i)
        ring->GetFrameArray()[i].SetValidLines(i == 2 || i == 4 ? 4 : 2);
    EXPECT_EQ(ring->CountLongerFrames(), 2);
    EXPECT_EQ(ring->GetMiddleFrameLines(), 2);
    // From 1 the next longer buffer is 2 and the result is one past it, 3. After 4 there is no
    // further longer buffer, and the result is 0.
    EXPECT_EQ(ring->GetLongerFrameIndex(1), 3);
    EXPECT_EQ(ring->GetLongerFrameIndex(4), 0);
    // Validate rewrites the scan count for this pattern: 6 buffers with 2 longer ones give 5
    // scans.
    ring->Validate(false);
    EXPECT_EQ(ring->GetScans(), 6 - 2 + 1);
}

TEST(OctFrames, SettersKeepTheirLimits)
{
    Frames ring(false);
    // The pattern must be set before the frame count, because pattern 6 holds the count at 1 while
    // pattern 1 lets 4 through.
    ring.SetScanPattern(6);
    ring.SetFrames(4);
    EXPECT_EQ(ring.GetFrames(), 1);
    ring.SetScanPattern(1);
    ring.SetFrames(4);
    EXPECT_EQ(ring.GetFrames(), 4);
    ring.SetFrames(0);
    EXPECT_EQ(ring.GetFrames(), 1);
    // Samples per line are limited to 0 through 4096, whereas scans, volumes and frames have a
    // lower limit of 1.
    for (auto [value, stored] : {std::pair{5000, 4096}, {-1, 0}, {1024, 1024}}) {
        ring.SetSamplesPerLine(value);
        EXPECT_EQ(ring.GetSamplesPerLine(), stored);
    }
    ring.SetScans(-4);
    ring.SetVolumes(0);
    EXPECT_EQ(ring.GetScans(), 1);
    EXPECT_EQ(ring.GetVolumes(), 1);
}

TEST(OctFrames, ToStringListsTheState)
{
    Frames ring(false);
    ring.SetXMax(12.5);
    const std::string text = ring.ToString();
    // Searching backwards from position 0 can only match at the start, so this tests a prefix.
    // Both indices are -1 until a frame has been written or read.
    EXPECT_EQ(text.rfind("Frames: \nvalid: 0\nm_writeIndex: -1\nm_readIndex: -1\nm_framesPosted: 0\n", 0), 0u);
    EXPECT_NE(text.find("\nxmax: 12.5\n"), std::string::npos);
    // 15 is the length of the expected ending including its newline, so the configuration must be
    // the last entry.
    EXPECT_EQ(text.substr(text.size() - 15), "ConfigString: \n");
}

TEST(OctFrames, AWritersFramesReachTheReaderInOrder)
{
    auto ring = SmallRing(4);
    // 40 frames through 4 buffers reuse every buffer ten times, so a writer overtaking the reader
    // would show up as wrong bytes or numbers.
    constexpr int32_t kFrames = 40;
    std::thread writer([&] {
        for (int32_t i = 0; i < kFrames; ++i) {
            // This wait has to come before the request for a buffer, because GetNextFrameForWrite
            // does not check whether the reader is done with it.
            ASSERT_TRUE(ring->WaitForFreeBuffer(20000));
            Frame* frame = ring->GetNextFrameForWrite();
            // The byte is written before FrameWriteComplete, which makes the frame available to
            // the reader.
            frame->GetBScanData()[0] = uint8_t(i);
            ring->FrameWriteComplete(i == kFrames - 1);
        }
    });
    std::vector<int32_t> numbers;
    while (numbers.size() < size_t(kFrames)) {
        Frame* frame = ring->GetNextFrameForRead();
        // Null means that no finished frame is waiting yet, so the reader polls again.
        if (frame == nullptr)
            continue;
        EXPECT_EQ(frame->GetBScanData()[0], uint8_t(frame->GetNumber()));
        numbers.push_back(frame->GetNumber());
        // Stopping at the last frame ends the loop even if some were lost; the size check after
        // the join then reports the gap.
        if (frame->IsLastFrame())
            break;
    }
    // The join comes before the fatal assertion, since returning early with a joinable std::thread
    // would terminate the program.
    writer.join();
    ASSERT_EQ(numbers.size(), size_t(kFrames));
    for (int32_t i = 0; i < kFrames; ++i)
        EXPECT_EQ(numbers[size_t(i)], i);
    // The read index counts frames since the start and is not a buffer position: 39 here, although
    // that frame lies in buffer 3.
    EXPECT_EQ(ring->GetReadIndex(), kFrames - 1);
}

TEST(OctFrames, TheSignallerTurnsFramesIntoEvents)
{
    auto ring = SmallRing(4, true);
    ASSERT_TRUE(ring->GetSignaller().IsRunning());
    // The handles are fetched before the writer starts, so the test waits on the events the
    // signaller will set.
    EventHandle first = ring->GetFirstFrameEvent(), last = ring->GetLastFrameEvent();
    ASSERT_TRUE(first && last);
    std::thread writer([&] {
        // Three frames fit into four buffers, so this writer needs no wait for a free one.
        for (int32_t i = 0; i < 3; ++i) {
            ring->GetNextFrameForWrite();
            ring->FrameWriteComplete(i == 2);
        }
    });
    EXPECT_TRUE(first->Wait(20000));
    EXPECT_TRUE(last->Wait(20000));
    writer.join();
    // Release stops the signaller, and it comes after the join because the writer uses the ring
    // until then.
    ring->Release();
    EXPECT_FALSE(ring->GetSignaller().IsRunning());
}

TEST(OctFrames, AReadOfAnEmptyRingReturnsNone)
{
    auto ring = SmallRing(2);
    EXPECT_EQ(ring->GetNextFrameForRead(), nullptr);
    // A ring that never had Init called must answer a read the same way as one with empty buffers.
    Frames never(false);
    EXPECT_EQ(never.GetNextFrameForRead(), nullptr);
}

TEST(OctFrames, RingsOfNoneOrOneBufferAreSafe)
{
    // Init accepts zero buffers. Requests then return null, completing a write posts nothing, and
    // a reset must simply return.
    auto none = SmallRing(0);
    EXPECT_EQ(none->GetFrame(0), nullptr);
    EXPECT_EQ(none->GetNextFrameForWrite(), nullptr);
    none->FrameWriteComplete(true);
    EXPECT_EQ(none->GetFramesPosted(), 0);
    EXPECT_FALSE(none->WaitForFreeBuffer(0));
    none->ResetRing();

    auto one = SmallRing(1);
    // With a single buffer the wait reports none free even before the first write, yet writing
    // without waiting works and the frame can be read.
    EXPECT_FALSE(one->WaitForFreeBuffer(0));
    one->GetNextFrameForWrite();
    one->FrameWriteComplete(true);
    EXPECT_EQ(one->GetNextFrameForRead(), one->GetFrame(0));
    one->ResetRing();
    EXPECT_EQ(one->GetReadIndex(), -1);
}

TEST(OctFrames, ImpossibleSizesLeaveTheRingReleased)
{
    // The first case asks for roughly 2 to the power of 44 bytes per buffer, the others have a
    // negative buffer count or sample count. All must end in the same exception type and text.
    for (auto [samples, lines, buffers] : {std::tuple{4096, INT_MAX, INT_MAX}, {8, 4, -1}, {-8, 4, 2}}) {
        Frames ring(false);
        try {
            ring.Init(samples, lines, 2, true, buffers);
            ADD_FAILURE() << buffers;
        } catch (const std::bad_alloc& error) {
            EXPECT_STREQ(error.what(), "Allocation failed during frame initialization.");
        }
        // After the throw the ring must look released, with no partly built frame array left
        // behind.
        EXPECT_FALSE(ring.IsValid());
        EXPECT_EQ(ring.GetFrameArray(), nullptr);
    }
}

TEST(OctFrames, ObserversAreListedOnceAndToldOfInitAndRelease)
{
    // The ring stores plain pointers to its observers. Declaring them first means they are
    // destroyed after it, so the pointers stay valid for its lifetime.
    FramesObserver a, b;
    Frames ring(false);
    ring.AddObserver(&a);
    ring.AddObserver(&b);
    // Adding an observer again moves it to the end instead of listing it twice, and null is
    // ignored, which leaves b before a.
    ring.AddObserver(&a);
    ring.AddObserver(nullptr);
    EXPECT_EQ(ring.GetObservers(), (std::vector<FramesObserver*>{&b, &a}));
    testing::internal::CaptureStdout();
    ring.Init(8, 4, 2, false, 2);
    ring.Release();
    const std::string trace = testing::internal::GetCapturedStdout();
    const size_t init = trace.find("): NotifyInit\n");
    const size_t release = trace.find("): NotifyRelease\n");
    ASSERT_NE(init, std::string::npos);
    // Two observers mean two notifications, so a second match must follow the first.
    EXPECT_NE(trace.find("): NotifyInit\n", init + 1), std::string::npos);
    EXPECT_LT(init, release);
    ring.RemoveObserver(&b);
    EXPECT_EQ(ring.GetObservers(), (std::vector<FramesObserver*>{&a}));
}

TEST(OctFrames, SwapTakesOverTheOtherRingsBuffers)
{
    auto ring = SmallRing(2);
    testing::internal::CaptureStdout();
    // A null argument is only traced, and the ring keeps its buffers.
    ring->SwapFrameData(nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("SwapFrameData: new dataset is null.\n"),
              std::string::npos);
    EXPECT_TRUE(ring->IsValid());

    Frames other(false);
    other.Init(16, 3, 1, false, 5);
    other.SetDescription("swap");
    Frame* theirs = other.GetFrameArray();
    ring->SwapFrameData(&other);
    // The same address shows that the frame array is handed over and not copied. It is not an
    // exchange either: the other ring ends up empty instead of receiving the old buffers.
    EXPECT_EQ(ring->GetFrameArray(), theirs);
    EXPECT_EQ(ring->GetFrameBuffers(), 5);
    EXPECT_EQ(ring->GetDescription(), "swap");
    // The index limit follows the new count of 5, so 9 now means buffer 4.
    EXPECT_EQ(ring->GetFrame(9), &theirs[4]);
    EXPECT_FALSE(other.IsValid());
    EXPECT_EQ(other.GetFrameArray(), nullptr);
    EXPECT_EQ(other.GetFrame(0), nullptr);
}

TEST(OctFrames, ACopyHasTheValuesAndFramesButNoOrientationsOrSignaller)
{
    Frames ring(true);
    ring.SetDescription("knee");
    ring.SetPatientOrientation("HFS");
    ring.SetScanOrientation("axial");
    ring.SetScanDepth(2.5);
    ring.SetConfig("cfg");
    ring.Init(8, 4, 2, true, 3);
    MarkComplete(ring.GetFrameArray()[1], 1);
    ring.GetFrameArray()[1].GetBScanData()[3] = 0x5A;

    Frames copy(ring);
    Frames assigned(false);
    assigned = ring;
    // Copy construction and assignment are held to the same expectations, so a field added to one
    // must be added to the other.
    for (Frames* target : {&copy, &assigned}) {
        EXPECT_TRUE(target->IsValid());
        EXPECT_EQ(target->GetDescription(), "knee");
        EXPECT_EQ(target->GetPatientOrientation(), "");
        EXPECT_EQ(target->GetScanOrientation(), "");
        EXPECT_DOUBLE_EQ(target->GetScanDepth(), 2.5);
        EXPECT_EQ(target->GetConfig(), "cfg");
        EXPECT_EQ(target->GetFrameBuffers(), 3);
        EXPECT_TRUE(target->GetDoppler());
        EXPECT_TRUE(target->GetFrame(1)->IsComplete());
        EXPECT_EQ(target->GetFrame(1)->GetBScanData()[3], 0x5A);
        // Equal bytes at different addresses prove a deep copy, so releasing one ring cannot take
        // the image data from the other.
        EXPECT_NE(target->GetFrame(1)->GetBScanData(), ring.GetFrame(1)->GetBScanData());
        // The source was built with a signaller, but neither copy enables or starts one, and they
        // have no first-frame event to wait on.
        EXPECT_FALSE(target->GetSignaller().IsEnabled());
        EXPECT_FALSE(target->GetSignaller().IsRunning());
        EXPECT_EQ(target->GetFirstFrameEvent(), nullptr);
    }
}
